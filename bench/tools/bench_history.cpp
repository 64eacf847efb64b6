// Times the first opening of the history screen in a run, from the click on the footer's
// history button to the screen's first paint, in the app's own panel around a Session loaded
// from DATA.
//
//   bench_history DATA BANK [--search WORD | --first-key WORD | --fold]
//
// Prints "open <ns> <records>" and ends. With --search it then goes to the search field and
// types WORD a key at a time, printing "key <ns>" for each: from the key press through the
// filtering and the list's layout to its repaint. With --first-key it clicks into the field
// as soon as the screen has painted and types WORD's first key at once, printing
// "first-key <ns>": from the click, which prepares the search, to the list's paint with that
// key's matches (which wait for the folded texts). With --fold it only folds the loaded
// history's search index, on one thread and then in as many runs at once as the worker uses, and
// prints "fold-one <ns>" and "fold-runs <ns>", the fastest of five each.

#include "BenchApp.h"
#include "shell/PondlyApp.h"
#include "shell/PanelWindow.h"
#include "shell/UpdateController.h"
#include "engine/Environment.h"
#include "engine/history/HistorySearch.h"
#include "support/SessionParts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>

namespace {

constexpr int settleMs = 300;
using BenchApp::nowNs;

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const bool search = argc == 5 && std::string_view(argv[3]) == "--search";
    const bool firstKey = argc == 5 && std::string_view(argv[3]) == "--first-key";
    const bool fold = argc == 4 && std::string_view(argv[3]) == "--fold";
    if (argc != 3 && !search && !firstKey && !fold) {
        std::fputs("usage: bench_history DATA BANK [--search WORD | --first-key WORD | --fold]\n", stderr);
        return 2;
    }
    const QString word = argc == 5 ? QString::fromLocal8Bit(argv[4]) : QString();

    SessionEnvironment env = BenchApp::environment(argv[1], argv[2]);
    Session store(env);
    UpdateController updates(QUrl(), QStringLiteral("0"));
    if (fold) {
        store.history().whenComplete(&app, [&store] {
            const RecordList history = store.history().records();
            for (int chunks : {1, HistorySearch::foldRuns(history.size())}) {
                long long best = 0;
                for (int round = 0; round < 5; ++round) {
                    HistorySearch::Index index;
                    const long long t0 = nowNs();
                    index.update(history, {}, chunks);
                    const long long took = nowNs() - t0;
                    best = round == 0 ? took : std::min(best, took);
                }
                std::printf("%s %lld\n", chunks == 1 ? "fold-one" : "fold-runs", best);
            }
            std::printf("records %lld\n", static_cast<long long>(history.size()));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        return app.exec();
    }
    PondlyApp pondly(store, updates, BenchApp::windowOptions());

    PanelWindow *panel = pondly.panel();
    auto *button = panel->findChild<QAbstractButton *>(QStringLiteral("historyButton"));
    if (!button) {
        std::fputs("bench_history: no history button in the panel\n", stderr);
        return 1;
    }

    BenchApp::PaintWatch watch;
    // Built by the warm-up after the first paint, as in the app.
    QWidget *screen = nullptr;
    QLineEdit *field = nullptr;
    QWidget *list = nullptr;
    QWidget *matchCount = nullptr;
    QWidget *noMatch = nullptr;
    int typed = 0;
    // The list shows a search's outcome, not the history it showed before.
    const auto matchesShown = [&] { return matchCount->isVisible() || noMatch->isVisible(); };
    BenchApp::PaintWatch matchesPainted;
    // The key, then the list's own delayed layout as the next step, then its paint, at once;
    // when the folded texts are not there yet, the list's paint once they are and its matches
    // are in.
    const auto type = [&](QChar c, long long t0, const char *label, std::function<void()> then) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
        const auto done = [t0, label, then] {
            std::printf("%s %lld\n", label, nowNs() - t0);
            std::fflush(stdout);
            then();
        };
        QTimer::singleShot(0, [&, done] {
            if (matchesShown()) {
                list->repaint();
                done();
                return;
            }
            // The list, or in its place the text that nothing matches.
            matchesPainted.arm([&](QWidget *w) {
                return (w == list || list->isAncestorOf(w) || w == noMatch) && matchesShown();
            }, done);
        });
    };
    // Each key once the previous one's paint is out and the loop has settled.
    std::function<void()> nextKey = [&] {
        if (typed == word.size()) {
            QCoreApplication::exit(0);
            return;
        }
        type(word.at(typed++), nowNs(), "key", [&] { QTimer::singleShot(50, nextKey); });
    };
    // Going to the field prepares the search, as a user's click does; that is not a keystroke.
    std::function<void()> typeWord = [&] {
        panel->activateWindow();
        field->setFocus(Qt::MouseFocusReason);
        QTimer::singleShot(settleMs, nextKey);
    };
    auto inPanel = [panel](QWidget *w) { return w->window() == panel; };
    auto inScreen = [&screen](QWidget *w) { return w == screen || screen->isAncestorOf(w); };

    // Opens the history screen once the warm-up has built it; a busy machine may take longer
    // than the settling time.
    int waits = 0;
    std::function<void()> open = [&] {
        screen = panel->findChild<QWidget *>(QStringLiteral("historyScreen"));
        field = panel->findChild<QLineEdit *>(QStringLiteral("historySearch"));
        list = panel->findChild<QWidget *>(QStringLiteral("historyList"));
        matchCount = panel->findChild<QWidget *>(QStringLiteral("historyMatchCount"));
        noMatch = panel->findChild<QWidget *>(QStringLiteral("historyNoMatch"));
        if (!screen || !field || !list || !matchCount || !noMatch) {
            if (++waits < 200) {
                QTimer::singleShot(50, open);
                return;
            }
            std::fputs("bench_history: the warm-up built no history screen\n", stderr);
            QCoreApplication::exit(1);
            return;
        }
        const long long t0 = nowNs();
        watch.arm(inScreen, [&, t0] {
            std::printf("open %lld %lld\n", nowNs() - t0, static_cast<long long>(store.history().size()));
            std::fflush(stdout);
            if (firstKey) {
                // A user who clicks into the field and types at once.
                const long long t1 = nowNs();
                panel->activateWindow();
                field->setFocus(Qt::MouseFocusReason);
                type(word.at(0), t1, "first-key", [] { QCoreApplication::exit(0); });
                return;
            }
            if (!search) {
                QCoreApplication::exit(0);
                return;
            }
            typeWord();
        });
        button->click();
    };
    // Once the panel has painted and start-up has settled, open the history screen once.
    watch.arm(inPanel, [&] { QTimer::singleShot(settleMs, open); });
    pondly.start();
    pondly.warmUp();
    return app.exec();
}
