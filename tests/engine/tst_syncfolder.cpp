#include "engine/sync/SyncFolder.h"
#include "support/Files.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString own = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString other = QStringLiteral("fedcba9876543210fedcba9876543210");

SyncFolder::Options options()
{
    return {QStringLiteral("host"), {}, [] { return 250.0; }};
}

// Only the device and the date differ between files made here, so a lastChange of 200 can only
// have come from the other device's file.
DeviceFile deviceFile(const QString &device, double date)
{
    DeviceFile f;
    f.device = device;
    f.name = QStringLiteral("host");
    f.state.day = QStringLiteral("2026-12-21");
    f.state.history.append(StoredRecord(AnswerRecord{"history:1", "history", "Why?", "Because.", date, Verdict::None}));
    return f;
}
}

class TestSyncFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void publishesAndSeesOthers();
    void folderThatGoesAndComesBack();
    void folderMadeAgainIsWatchedAtOnce();
};

void TestSyncFolder::publishesAndSeesOthers()
{
    QTemporaryDir dir;
    SyncFolder sync(dir.path(), own, options());
    QSignalSpy scanned(&sync, &SyncFolder::scanned);
    sync.publish(deviceFile(own, 100));
    sync.waitForIdle();
    QVERIFY(QFileInfo::exists(dir.filePath(DeviceFiles::fileName(own))));
    // Every write is followed by a look at the folder.
    QVERIFY(!scanned.isEmpty());
    QVERIFY(scanned.last().at(0).value<FolderLedger::Scan>().own);
    QCOMPARE(sync.status().otherDevices, 0);

    // Another machine's file, arriving as a sync tool puts it: written aside, renamed in.
    writeFile(dir.filePath(".syncthing.tmp"), DeviceFiles::encode(deviceFile(other, 200)));
    QVERIFY(QFile::rename(dir.filePath(".syncthing.tmp"), dir.filePath(DeviceFiles::fileName(other))));
    QTRY_COMPARE_WITH_TIMEOUT(sync.status().otherDevices, 1, 10000);
    // Its head is of the older layout and says nothing of when it was written: its file's time does.
    QCOMPARE(sync.status().peers.recent.size(), 1);
    QCOMPARE(sync.status().peers.recent.at(0).name, QStringLiteral("host"));
    const auto scan = scanned.last().at(0).value<FolderLedger::Scan>();
    QCOMPARE(scan.others.size(), 1);
    QCOMPARE(scan.taken.size(), 1);

    // A broken one is named, and left as it is.
    writeFile(dir.filePath("pondly-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.json"), "{");
    QTRY_COMPARE_WITH_TIMEOUT(sync.status().unreadable, QStringList{"pondly-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.json"}, 10000);
    QCOMPARE(readFile(dir.filePath("pondly-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.json")), QByteArray("{"));
}

void TestSyncFolder::folderThatGoesAndComesBack()
{
    QTemporaryDir parent;
    const QString folder = parent.filePath("Sync");
    QVERIFY(QDir().mkpath(folder));
    SyncFolder sync(folder, own, options());
    sync.scanNow();
    sync.waitForIdle();
    QVERIFY(!sync.status().missing);

    QVERIFY(QDir(folder).removeRecursively());
    sync.publish(deviceFile(own, 100));
    sync.waitForIdle();
    QVERIFY(sync.status().missing);
    QVERIFY(!sync.status().writeError.isEmpty());

    QVERIFY(QDir().mkpath(folder));
    sync.publish(deviceFile(own, 100));
    sync.waitForIdle();
    QVERIFY(!sync.status().missing);
    QVERIFY(sync.status().writeError.isEmpty());
    QVERIFY(QFileInfo::exists(folder + QLatin1Char('/') + DeviceFiles::fileName(own)));
}

// Removed and made again, as a sync tool's folder is: seen by the watch of its parent, and
// watched again, without waiting for the minute's check.
void TestSyncFolder::folderMadeAgainIsWatchedAtOnce()
{
    QTemporaryDir parent;
    const QString folder = parent.filePath("Sync");
    QVERIFY(QDir().mkpath(folder));
    SyncFolder sync(folder, own, options());
    sync.scanNow();
    sync.waitForIdle();
    QVERIFY(QDir(folder).removeRecursively());
    QTRY_VERIFY_WITH_TIMEOUT(sync.status().missing, 10000);
    QVERIFY(QDir().mkpath(folder));
    QTRY_VERIFY_WITH_TIMEOUT(!sync.status().missing, 10000);
    // And the folder itself is watched again: a file arriving in it is read.
    writeFile(folder + QLatin1String("/.syncthing.tmp"), DeviceFiles::encode(deviceFile(other, 200)));
    QVERIFY(QFile::rename(folder + QLatin1String("/.syncthing.tmp"), folder + QLatin1Char('/') + DeviceFiles::fileName(other)));
    QTRY_COMPARE_WITH_TIMEOUT(sync.status().otherDevices, 1, 10000);
}

QTEST_GUILESS_MAIN(TestSyncFolder)
#include "tst_syncfolder.moc"
