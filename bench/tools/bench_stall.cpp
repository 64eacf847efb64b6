// The GUI thread's longest stall while an answer is recorded and saved, in the app's own panel
// around a Session loaded from DATA, with the app's writer thread: a 1 ms timer on the GUI thread
// and its worst lateness from the answer until word of its write has come back, and for at
// least a fixed window, so that every mode is watched as long.
//
//   bench_stall DATA BANK ROUNDS [--inline | --nosave | --idle | --history]
//
// The references: --inline saves on the GUI thread instead (as before the writer thread);
// --nosave writes nothing, which leaves what the answer costs the panel itself; --idle answers
// nothing and watches the same window, which leaves the lateness the machine itself gives the
// timer. --history saves as the app does after the history screen was opened from the footer
// and closed again. Prints "stall <ns> <records>" per round and ends.

#include "BenchApp.h"
#include "shell/PondlyApp.h"
#include "shell/PanelWindow.h"
#include "shell/UpdateController.h"
#include "engine/Environment.h"
#include "engine/persist/StateWriter.h"
#include "support/SessionParts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr int settleMs = 300;
constexpr int afterMs = 5; // the queued word of the write and the panel's refresh after it
constexpr auto windowMin = std::chrono::milliseconds(300);

// Every save "succeeds" at once without touching the disk.
class NoWriter final : public StateWriter
{
public:
    void setNotify(Notify) override {}
    void submit(Job) override { m_done = true; }
    std::optional<Result> take(int) override
    {
        if (!std::exchange(m_done, false))
            return std::nullopt;
        Result done;
        done.ok = true;
        return done;
    }

private:
    bool m_done = false;
};

} // namespace

int main(int argc, char **argv)
{
#ifdef __GLIBC__
    // As the app sets it (src/shell/main.cpp): large blocks always mapped.
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc < 4) {
        std::fputs("usage: bench_stall DATA BANK ROUNDS [--inline | --nosave | --idle | --history]\n", stderr);
        return 2;
    }
    const char *mode = argc > 4 ? argv[4] : "";
    const int rounds = std::max(1, std::atoi(argv[3]));
    const bool idle = std::strcmp(mode, "--idle") == 0;
    const bool openHistory = std::strcmp(mode, "--history") == 0;

    SessionEnvironment env = BenchApp::environment(argv[1], argv[2]);
    if (std::strcmp(mode, "--nosave") == 0 || idle)
        env.writer = std::make_shared<NoWriter>();
    else if (std::strcmp(mode, "--inline") != 0)
        env.writer = std::make_shared<ThreadedStateWriter>();
    Session store(env);
    UpdateController updates(QUrl(), QStringLiteral("0"));
    PondlyApp pondly(store, updates, BenchApp::windowOptions());
    pondly.start();
    pondly.showPanel();
    pondly.warmUp(); // as the app does

    BenchApp::StallMeter stall(afterMs, windowMin);

    int done = 0;
    std::function<void()> round = [&] {
        if (done == rounds) {
            QCoreApplication::exit(0);
            return;
        }
        if (!store.day().current()) {
            // A question to answer first, with its own save out of the way.
            store.day().askAnother();
            store.persistence().saves().whenSaved(&store, [&] { QTimer::singleShot(settleMs, round); });
            return;
        }
        stall.begin();
        const auto report = [&] {
            stall.end([&](long long worstNs) {
                std::printf("stall %lld %lld\n", worstNs, static_cast<long long>(store.history().size()));
                std::fflush(stdout);
                ++done;
                QTimer::singleShot(settleMs, round);
            });
        };
        if (idle) {
            report();
            return;
        }
        store.day().submitAnswer(QStringLiteral("An answer for the stall benchmark, round %1.").arg(done));
        store.persistence().saves().whenSaved(&store, report);
    };
    if (!openHistory) {
        QTimer::singleShot(settleMs, round);
        return app.exec();
    }
    // The footer's button opens the history screen and closes it again, as a user does.
    auto *button = pondly.panel()->findChild<QAbstractButton *>(QStringLiteral("historyButton"));
    if (!button) {
        std::fputs("bench_stall: no history button in the panel\n", stderr);
        return 1;
    }
    const auto historyShown = [&] {
        auto *field = pondly.panel()->findChild<QLineEdit *>(QStringLiteral("historySearch"));
        return field && field->isVisible();
    };
    QTimer::singleShot(settleMs, [&] {
        button->click();
        QTimer::singleShot(settleMs, [&] {
            const bool opened = historyShown();
            button->click();
            QTimer::singleShot(settleMs, [&, opened] {
                if (!opened || historyShown()) {
                    std::fputs("bench_stall: the history button did not open and close the history screen\n", stderr);
                    QCoreApplication::exit(1);
                    return;
                }
                round();
            });
        });
    });
    return app.exec();
}
