// Times the first opening of the history screen in a run, from the click on the footer's
// history button to the screen's first paint, in the app's own panel around a Store loaded
// from DATA.
//
//   bench_history DATA BANK
//
// Prints "open <ns> <records>" and ends.

#include "shell/PondlyApp.h"
#include "shell/PanelWindow.h"
#include "shell/UpdateController.h"
#include "engine/Environment.h"
#include "engine/Store.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int settleMs = 300;

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class NoOpener final : public UrlOpener
{
public:
    void openUrl(const QUrl &) override {}
};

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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc != 3) {
        std::fputs("usage: bench_history DATA BANK\n", stderr);
        return 2;
    }

    StoreEnvironment env;
    env.clock = std::make_shared<SystemClock>();
    env.random = std::make_shared<SystemRandomSource>();
    env.dataFolder = QString::fromLocal8Bit(argv[1]);
    env.bankFolder = QString::fromLocal8Bit(argv[2]);
    env.chatUrl = QStringLiteral("https://chat.example/");
    Store store(env);
    UpdateController updates(QUrl(), QStringLiteral("0"));
    PondlyApp pondly(store, updates, {false, std::make_unique<NoOpener>(), [] {}});

    PanelWindow *panel = pondly.panel();
    auto *button = panel->findChild<QAbstractButton *>(QStringLiteral("historyButton"));
    auto *screen = panel->findChild<QWidget *>(QStringLiteral("historyScreen"));
    if (!button || !screen) {
        std::fputs("bench_history: no history button or screen in the panel\n", stderr);
        return 1;
    }

    PaintWatch watch;
    auto inPanel = [panel](QWidget *w) { return w->window() == panel; };
    auto inScreen = [screen](QWidget *w) { return w == screen || screen->isAncestorOf(w); };

    // Once the panel has painted and start-up has settled, open the history screen once.
    watch.arm(inPanel, [&] {
        QTimer::singleShot(settleMs, [&] {
            const long long t0 = nowNs();
            watch.arm(inScreen, [&, t0] {
                std::printf("open %lld %lld\n", nowNs() - t0, static_cast<long long>(store.history().size()));
                std::fflush(stdout);
                QApplication::quit();
            });
            button->click();
        });
    });
    pondly.start();
    return app.exec();
}
