// How fast a long history opens and scrolls. Measures; asserts nothing about time.

#include "popover/history/HistoryDelegate.h"
#include "popover/history/HistoryModel.h"
#include "popover/history/HistoryList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <memory>

class BenchHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void firstOpen_data();
    void firstOpen();
    void reopen();
    void scroll();

private:
    static QList<AnswerRecord> makeHistory(int count);
    static std::unique_ptr<QWidget> makeWindow(HistoryList *&screen);

    QList<AnswerRecord> m_long;
    std::unique_ptr<QWidget> m_window;
    HistoryList *m_screen = nullptr;
};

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
    QElapsedTimer clock;
    clock.start();
    m_screen->setState(RecordList(m_long), true);
    // Only the first rows are handed to the view; the rest come as it scrolls down.
    QTRY_VERIFY(m_screen->view()->verticalScrollBar()->maximum() > 0);
    qDebug("50000 records: the first rows laid out in %lld ms", qlonglong(clock.elapsed()));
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
    QScrollBar *bar = m_screen->view()->verticalScrollBar();
    int step = 0;
    // Down into the history: each step to the end hands out the next rows.
    QBENCHMARK {
        bar->setValue(step++ % 2 ? bar->maximum() : bar->maximum() / 2);
        QImage picture = m_window->grab().toImage();
        Q_UNUSED(picture);
    }
}

QTEST_MAIN(BenchHistory)
#include "bench_history.moc"
