// How fast a long history opens and scrolls. Measures; asserts nothing about time.

#include "popover/history/HistoryDelegate.h"
#include "popover/history/HistoryModel.h"
#include "popover/history/HistoryList.h"
#include "popover/history/HistoryScreen.h"
#include "model/QuestionBank.h"
#include "popover/history/HistorySearchBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <memory>

// Times a history of 50,000 records as it is opened, reopened, scrolled and searched, with a
// 10-record history beside it for the first open. initTestCase builds the long history and one
// shown window, and reopen and scroll work on that window, so they need it to have run. firstOpen
// and keystrokes build widgets of their own and share only the records. Pictures are grabbed so
// that painting falls inside the measured time. Some figures come from QBENCHMARK and the others
// are printed; the checks look at state, not speed.
class BenchHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void firstOpen_data();
    void firstOpen();
    void reopen();
    void scroll();
    void keystrokes();

private:
    static QList<AnswerRecord> makeHistory(int count);
    static std::unique_ptr<QWidget> makeWindow(HistoryList *&screen);

    QList<AnswerRecord> m_long;
    std::unique_ptr<QWidget> m_window;
    // A child of m_window, which deletes it, so it must not be used or deleted after the window
    // goes.
    HistoryList *m_screen = nullptr;
};

// Records run oldest first, an hour apart. Ids repeat every 400 records, so records 0, 400 and 800
// share "history:0". Answer lengths cycle through one to four copies, so card heights differ:
// record 3 gets four, record 4 one.
QList<AnswerRecord> BenchHistory::makeHistory(int count)
{
    QList<AnswerRecord> history;
    history.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("history:%1").arg(i % 400);
        history.append({id, QStringLiteral("history"),
                        QStringLiteral("Question number %1: why did this particular thing happen when it did?").arg(i),
                        QStringLiteral("An answer of a sentence or two, number %1. ").arg(i).repeated(1 + i % 4),
                        double(i) * 3600});
    }
    return history;
}

// The caller owns the window; the list handed out through the reference lives only as long as that
// window does.
std::unique_ptr<QWidget> BenchHistory::makeWindow(HistoryList *&screen)
{
    auto window = std::make_unique<QWidget>();
    window->resize(348, HistoryList::areaHeight);
    screen = new HistoryList(window.get());
    screen->resize(348, HistoryList::areaHeight);
    window->show();
    return window;
}

void BenchHistory::initTestCase()
{
    m_long = makeHistory(50000);
    m_window = makeWindow(m_screen);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Started only after the window is exposed, so showing it is not counted.
    QElapsedTimer clock;
    clock.start();
    m_screen->setState(RecordList(m_long), true);
    // Every row at a typical height; only the cards painted are measured.
    QTRY_VERIFY(m_screen->view()->verticalScrollBar()->maximum() > 0);
    qDebug("50000 records: laid out in %lld ms", qlonglong(clock.elapsed()));
}

void BenchHistory::firstOpen_data()
{
    QTest::addColumn<int>("records");
    QTest::newRow("10") << 10;
    QTest::newRow("50000") << 50000;
}

void BenchHistory::firstOpen()
{
    // A fresh screen each time: nothing measured yet. Until the first screenful is painted.
    QFETCH(int, records);
    // Picked or built before the benchmark loop, so that making the records is not measured.
    const QList<AnswerRecord> history = records == 50000 ? m_long : makeHistory(records);
    QBENCHMARK {
        HistoryList *screen = nullptr;
        auto window = makeWindow(screen);
        screen->setState(RecordList(history), true);
        screen->view()->doItemsLayout();
        QImage picture = window->grab().toImage();
        Q_UNUSED(picture);
    }
}

void BenchHistory::reopen()
{
    // Opening again: every height comes from the cache.
    QBENCHMARK {
        m_screen->setState(RecordList(m_long), true);
        m_screen->view()->doItemsLayout();
        QTRY_VERIFY(m_screen->view()->verticalScrollBar()->maximum() > 0);
        QImage picture = m_window->grab().toImage();
        Q_UNUSED(picture);
    }
}

void BenchHistory::scroll()
{
    // Reads the range that initTestCase laid out.
    QScrollBar *bar = m_screen->view()->verticalScrollBar();
    // Alternates between two places, so that every pass moves the bar: 0 goes to half the range, 1
    // to its end, 2 to half again.
    int step = 0;
    // Down into the history: the cards come into view unmeasured.
    QBENCHMARK {
        bar->setValue(step++ % 2 ? bar->maximum() : bar->maximum() / 2);
        QImage picture = m_window->grab().toImage();
        Q_UNUSED(picture);
    }
}

void BenchHistory::keystrokes()
{
    // The history screen opened on 50,000 records and painted; then a word typed key by key,
    // the first key at once. Each key's time on the GUI thread, and when the first matches show.
    HistoryScreen screen;
    screen.resize(380, 600);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QElapsedTimer clock;
    clock.start();
    screen.setState(RecordList(m_long), true, 1, QDate(2025, 3, 7), QuestionBank::subjects());
    QImage picture = screen.grab().toImage();
    qDebug("50000 records: the history screen's first paint after %.2f ms", clock.nsecsElapsed() / 1e6);
    Q_UNUSED(picture);
    QLineEdit *field = screen.searchBar()->field();
    HistoryList *list = screen.list();
    // A key's time: its handling and the list's next paint.
    const auto key = [&](int k) {
        QElapsedTimer keyClock;
        keyClock.start();
        QTest::keyClick(field, Qt::Key(k));
        // repaint() paints before it returns, which puts the paint inside the key's time; update()
        // would leave it for later.
        list->view()->viewport()->repaint();
        return keyClock.nsecsElapsed() / 1e6;
    };
    clock.restart();
    const double first = key(Qt::Key_4);
    // Polled, because the matches may arrive after the key has been handled.
    QTRY_VERIFY(list->shownCount() != m_long.size());
    qDebug("first key: %.2f ms on the GUI thread, its matches shown after %lld ms", first, qlonglong(clock.elapsed()));
    double longest = 0;
    for (const int k : {Qt::Key_9, Qt::Key_9, Qt::Key_9, Qt::Key_9, Qt::Key_Space, Qt::Key_N, Qt::Key_U, Qt::Key_M})
        longest = std::max(longest, key(k));
    QCOMPARE(field->text(), QStringLiteral("49999 num"));
    qDebug("the next 8 keys: at most %.2f ms each; %d matches", longest, list->shownCount());
    longest = 0;
    // Nine, one for each character of "49999 num".
    for (int i = 0; i < 9; ++i)
        longest = std::max(longest, key(Qt::Key_Backspace));
    QCOMPARE(field->text(), QString());
    qDebug("9 backspaces back to the whole history: at most %.2f ms each", longest);
    const double common = key(Qt::Key_E);
    qDebug("'e', in every record: %.2f ms; %d matches", common, list->shownCount());
}

QTEST_MAIN(BenchHistory)
#include "bench_history.moc"
