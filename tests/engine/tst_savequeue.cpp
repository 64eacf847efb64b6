// The save queue on a writer the test finishes by hand: one write at a time, the changes made
// meanwhile in the next, word of each only once its write finished, and retries while writes fail.

#include "engine/persist/SaveQueue.h"
#include "support/FakeStateWriter.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cerrno>

namespace {

// A queue whose jobs write "the state" as it was when they were handed over: the number of
// changes made so far. Each job's result is whatever `next` says when it runs.
struct Queue
{
    std::shared_ptr<FakeStateWriter> writer = std::make_shared<FakeStateWriter>();
    int changes = 0;
    QList<int> written; // the state each finished job held
    StateWriter::Result next{true, {}, 0, {}};
    SaveQueue queue{writer, [this] {
                        return [this, state = changes] {
                            written.append(state);
                            return next;
                        };
                    }};

    void change()
    {
        ++changes;
        queue.save();
    }
    // Finishes the oldest write and lets its word reach the queue as it does in the app.
    void finish(const QString &failure = {})
    {
        QVERIFY(writer->finish(failure));
        QCoreApplication::sendPostedEvents(&queue);
    }
};

// A queue that writes at once, on a disk that is full while full holds; writes counts the tries.
struct FillingDisk
{
    bool full = true;
    int writes = 0;
    SaveQueue queue{std::make_shared<InlineStateWriter>(), [this] {
                        return [this] {
                            ++writes;
                            return full ? StateWriter::Result{false, QStringLiteral("disk full"), ENOSPC, {}}
                                        : StateWriter::Result{true, {}, 0, {}};
                        };
                    }};
};

}

class TestSaveQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changesMeanwhileGoTogether();
    void whenSavedWaitsForItsChange();
    void heldUntilReleased();
    void failureIsRetriedWithBackoff();
    void reportsTheQuarantinedFile();
    void flushRetriesAFailedSave();
    void retryNowSkipsTheBackoff();
    void aWriteThatHangsIsSaid_data();
    void aWriteThatHangsIsSaid();
};

void TestSaveQueue::changesMeanwhileGoTogether()
{
    Queue q;
    q.change();
    QCOMPARE(q.writer->submitted, 1);
    q.change();
    q.change();
    QCOMPARE(q.writer->submitted, 1);
    QVERIFY(q.queue.hasUnsavedChanges());
    q.finish();
    // The two made meanwhile, in one write with the newest state.
    QCOMPARE(q.writer->submitted, 2);
    QVERIFY(q.queue.hasUnsavedChanges());
    q.finish();
    QCOMPARE(q.written, (QList<int>{1, 3}));
    QVERIFY(!q.queue.hasUnsavedChanges());
    QCOMPARE(q.writer->overlapping, 0);
    QCOMPARE(q.writer->pending(), 0);
}

void TestSaveQueue::whenSavedWaitsForItsChange()
{
    Queue q;
    QStringList log;
    q.queue.whenSaved(this, [&] { log.append("nothing pending"); });
    QCOMPARE(log, QStringList{"nothing pending"});

    q.change();
    q.queue.whenSaved(this, [&] { log.append("first"); });
    q.change();
    q.queue.whenSaved(this, [&] { log.append("second"); });
    auto *gone = new QObject;
    q.queue.whenSaved(gone, [&] { log.append("gone"); });
    delete gone;

    q.finish();
    QCOMPARE(log, (QStringList{"nothing pending", "first"}));
    // A failed write is word too: the change is not waited for any longer.
    q.finish(QStringLiteral("disk full"));
    QCOMPARE(log, (QStringList{"nothing pending", "first", "second"}));
}

void TestSaveQueue::heldUntilReleased()
{
    Queue q;
    q.queue.setHeld(true);
    q.change();
    q.change();
    QCOMPARE(q.writer->submitted, 0);
    QVERIFY(!q.queue.flush(0));
    q.queue.setHeld(false);
    QCOMPARE(q.writer->submitted, 1);
    q.finish();
    QCOMPARE(q.written, QList<int>{2});
    // Released with nothing to save: nothing is written.
    q.queue.setHeld(true);
    q.queue.setHeld(false);
    QCOMPARE(q.writer->submitted, 1);
}

void TestSaveQueue::failureIsRetriedWithBackoff()
{
    Queue q;
    q.queue.setRetryBackoff(10, 35);
    QSignalSpy status(&q.queue, &SaveQueue::statusChanged);
    QTimer *retry = q.queue.retryTimer();

    q.change();
    q.next = {false, QStringLiteral("No space left on device"), ENOSPC, {}};
    q.finish();
    QVERIFY(q.queue.failing());
    QCOMPARE(q.queue.failureReason(), QStringLiteral("No space left on device"));
    QCOMPARE(status.count(), 1);
    QVERIFY(retry->isActive());
    QCOMPARE(retry->interval(), 10);
    QVERIFY(q.queue.hasUnsavedChanges());

    // Each retry waits twice as long, up to the bound; the same failure again is no news.
    QList<int> waits;
    for (int i = 0; i < 3; ++i) {
        QTRY_COMPARE(q.writer->pending(), 1);
        waits.append(retry->interval());
        q.finish();
    }
    QCOMPARE(waits, (QList<int>{20, 35, 35}));
    QCOMPARE(status.count(), 1);

    // A failure without a reason still says something.
    QTRY_COMPARE(q.writer->pending(), 1);
    q.next = {false, {}, 0, {}};
    q.finish();
    QCOMPARE(q.queue.failureReason(), QStringLiteral("unknown error"));
    QCOMPARE(status.count(), 2);

    // The disk is back: the next write clears the failure, the timer and its pace.
    QTRY_COMPARE(q.writer->pending(), 1);
    q.next = {true, {}, 0, {}};
    q.finish();
    QVERIFY(!q.queue.failing());
    QVERIFY(q.queue.failureReason().isEmpty());
    QVERIFY(!retry->isActive());
    QCOMPARE(retry->interval(), 10);
    QVERIFY(!q.queue.hasUnsavedChanges());
    QCOMPARE(status.count(), 3);
}

void TestSaveQueue::reportsTheQuarantinedFile()
{
    Queue q;
    QSignalSpy status(&q.queue, &SaveQueue::statusChanged);
    q.next = {true, {}, 0, QStringLiteral("/data/Oxlet/state.json.corrupt-20250307-123015")};
    q.change();
    q.finish();
    QCOMPARE(q.queue.quarantinedPath(), QStringLiteral("/data/Oxlet/state.json.corrupt-20250307-123015"));
    QCOMPARE(status.count(), 1);
    // Later writes set nothing aside; the path stays until another one is.
    q.next = {true, {}, 0, {}};
    q.change();
    q.finish();
    QCOMPARE(q.queue.quarantinedPath(), QStringLiteral("/data/Oxlet/state.json.corrupt-20250307-123015"));
    QCOMPARE(status.count(), 1);
}

void TestSaveQueue::flushRetriesAFailedSave()
{
    FillingDisk disk;
    disk.queue.save();
    QVERIFY(disk.queue.failing());
    // No time to wait: not tried again.
    QVERIFY(!disk.queue.flush(0));
    QCOMPARE(disk.writes, 1);
    disk.full = false;
    QVERIFY(disk.queue.flush(1000));
    QCOMPARE(disk.writes, 2);
    QVERIFY(!disk.queue.failing());
    // Nothing left: nothing written.
    QVERIFY(disk.queue.flush(1000));
    QCOMPARE(disk.writes, 2);
}

void TestSaveQueue::retryNowSkipsTheBackoff()
{
    FillingDisk disk;
    // Nothing fails: nothing to try again.
    disk.queue.retryNow();
    QCOMPARE(disk.writes, 0);
    disk.queue.save();
    QVERIFY(disk.queue.failing());
    QCOMPARE(disk.queue.failureNumber(), ENOSPC);
    QVERIFY(disk.queue.retryTimer()->isActive());
    disk.queue.retryNow();
    QCOMPARE(disk.writes, 2);
    QVERIFY(disk.queue.failing());
    // Still failing: the backoff goes on.
    QVERIFY(disk.queue.retryTimer()->isActive());
    disk.full = false;
    disk.queue.retryNow();
    QCOMPARE(disk.writes, 3);
    QVERIFY(!disk.queue.failing());
    QCOMPARE(disk.queue.failureNumber(), 0);
    QVERIFY(!disk.queue.retryTimer()->isActive());
}

void TestSaveQueue::aWriteThatHangsIsSaid_data()
{
    QTest::addColumn<QString>("end"); // how the long write ends
    QTest::newRow("it finishes") << QString();
    QTest::newRow("it fails") << QStringLiteral("Input/output error");
}

// A frozen disk: the write does not come back. After a while the queue says so, and the end of
// that write, whichever it is, takes the word back.
void TestSaveQueue::aWriteThatHangsIsSaid()
{
    QFETCH(QString, end);
    Queue q;
    q.queue.setSlowAfter(50);
    QSignalSpy status(&q.queue, &SaveQueue::statusChanged);
    q.change();
    QVERIFY(!q.queue.slow());
    QTRY_VERIFY(q.queue.slow());
    QCOMPARE(status.count(), 1);
    // Changes while it hangs change nothing of that.
    q.change();
    QVERIFY(q.queue.slow());
    q.finish(end);
    QVERIFY(!q.queue.slow());
    QCOMPARE(q.queue.failing(), !end.isEmpty());
    QCOMPARE(status.count(), 2);
    // The next write starts its own clock.
    QVERIFY(!q.queue.slow());
    q.finish();
    QVERIFY(!q.queue.slow());
    QTest::qWait(100);
    QVERIFY(!q.queue.slow());
}

QTEST_GUILESS_MAIN(TestSaveQueue)
#include "tst_savequeue.moc"
