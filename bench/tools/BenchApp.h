#pragma once

// What the panel benchmarks share: a Session on the given data and bank folders with the real
// clock, and the app around it as a window that opens nothing and quits nowhere.

#include "engine/Environment.h"
#include "shell/PondlyApp.h"

#include <QApplication>
#include <QEvent>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <functional>

namespace BenchApp {

class NoOpener final : public UrlOpener
{
public:
    void openUrl(const QUrl &) override {}
};

inline SessionEnvironment environment(const char *dataFolder, const char *bankFolder)
{
    SessionEnvironment env;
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

// The GUI thread's stall: how late a 1 ms tick comes at worst while measuring. A measurement
// lasts at least window, so that what the panel's refresh after it costs is in it, and ends at
// least after milliseconds past the call of end.
class StallMeter
{
public:
    using Steady = std::chrono::steady_clock;

    StallMeter(int afterMs, std::chrono::milliseconds window)
        : m_afterMs(afterMs)
        , m_window(window)
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const Steady::time_point now = Steady::now();
            if (m_measuring)
                m_worst = std::max(m_worst, now - m_last - std::chrono::milliseconds(1));
            m_last = now;
        });
        m_tick.start();
    }

    // Starts a measurement afresh and returns when.
    Steady::time_point begin()
    {
        m_worst = {};
        m_last = m_started = Steady::now();
        m_measuring = true;
        return m_started;
    }
    bool measuring() const { return m_measuring; }
    // Ends the measurement as said above; then done has the worst lateness in nanoseconds.
    void end(std::function<void(long long)> done)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_started + m_window - Steady::now());
        QTimer::singleShot(std::max<int>(m_afterMs, int(left.count())), &m_tick, [this, done = std::move(done)] {
            m_measuring = false;
            done(static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(m_worst).count()));
        });
    }

private:
    const int m_afterMs;
    const std::chrono::milliseconds m_window;
    QTimer m_tick;
    Steady::time_point m_last = Steady::now();
    Steady::time_point m_started;
    Steady::duration m_worst{};
    bool m_measuring = false;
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
