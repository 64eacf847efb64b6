#pragma once

// What the panel benchmarks share: a Store on the given data and bank folders with the real
// clock, and the app around it as a window that opens nothing and quits nowhere.

#include "engine/Environment.h"
#include "shell/PondlyApp.h"

#include <QApplication>
#include <QEvent>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace BenchApp {

class NoOpener final : public UrlOpener
{
public:
    void openUrl(const QUrl &) override {}
};

inline StoreEnvironment environment(const char *dataFolder, const char *bankFolder)
{
    StoreEnvironment env;
    env.clock = std::make_shared<SystemClock>();
    env.random = std::make_shared<SystemRandomSource>();
    env.dataFolder = QString::fromLocal8Bit(dataFolder);
    env.bankFolder = QString::fromLocal8Bit(bankFolder);
    env.chatUrl = QStringLiteral("https://chat.example/");
    return env;
}

inline long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Calls back once a paint of a widget that `wanted` accepts has been flushed.
class PaintWatch : public QObject
{
public:
    void arm(std::function<bool(QWidget *)> wanted, std::function<void()> done)
    {
        m_wanted = std::move(wanted);
        m_done = std::move(done);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && m_wanted(static_cast<QWidget *>(watched))) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, this, m_done);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QWidget *)> m_wanted;
    std::function<void()> m_done;
};

inline PondlyApp::Options windowOptions()
{
    PondlyApp::Options options;
    options.trayAvailable = false;
    options.opener = std::make_unique<NoOpener>();
    options.quit = [] {};
    return options;
}

}
