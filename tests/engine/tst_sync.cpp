// The Session syncing through a folder: what it merges and when, the day it takes from the other
// devices, and the files it writes, removes and leaves alone.
#include "support/SessionParts.h"
#include "model/DeviceFile.h"
#include "model/StateCodec.h"
#include "support/FakeStateWriter.h"
#include "support/SessionHistory.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
const QString laptop = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
const QString desktop = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
const QString here = QStringLiteral("cccccccccccccccccccccccccccccccc");
const QString today = QStringLiteral("2025-03-07");

double at(qint64 unixMs)
{
    return ReferenceDate::fromUnixMSecs(unixMs);
}

StoredRecord answer(const QString &id, double date, const QString &text = QStringLiteral("an answer"))
{
    return StoredRecord(AnswerRecord{id, id.section(QLatin1Char(':'), 0, 0), id + QLatin1String("?"), text, date,
                                     Verdict::None});
}

DeviceFile deviceFile(const QString &device, const QList<StoredRecord> &records, const QString &day = QStringLiteral("2025-03-06"))
{
    DeviceFile f;
    f.device = device;
    f.name = device == here ? QStringLiteral("this-host") : QStringLiteral("other-host");
    f.state.day = day;
    for (const StoredRecord &r : records)
        f.state.history.append(r);
    return f;
}

// Another machine's file, arriving as a sync tool puts it: written aside, then renamed in.
void arrive(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString temp = folder + QLatin1String("/.syncthing.") + name + QLatin1String(".tmp");
    QVERIFY(writeFile(temp, bytes));
    QCOMPARE(std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(folder + QLatin1Char('/') + name).constData()), 0);
}

struct SyncFixture : SessionFixture
{
    QString folder() const { return dir.path() + QLatin1String("/Sync"); }
    QString ownPath(const QString &device = here) const { return folder() + QLatin1Char('/') + DeviceFiles::fileName(device); }

    SyncFixture()
    {
        clock->now = march7Noon;
        writeNumberedBank({"biology", "history", "physics"}, 10);
        QDir().mkpath(folder());
    }
    // As a user or a test writes it before the start.
    void setSetting(const QString &key, const QString &value) const
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(key, value);
    }
    void syncThroughFolder(const QString &device = here) const
    {
        setSetting(QStringLiteral("sync/folder"), folder());
        if (!device.isEmpty())
            setSetting(QStringLiteral("sync/device"), device);
    }
    std::optional<DeviceFile> ownFile(const QString &device = here) const
    {
        return DeviceFiles::decode(readFile(ownPath(device)), device);
    }
    // Every record the device's parts hold, month by month, as its head lists them.
    RecordList published(const QString &device = here) const
    {
        RecordList out;
        const std::optional<DeviceFile> head = ownFile(device);
        for (const PartRef &p : head ? head->parts : QList<PartRef>{}) {
            const std::optional<DeviceFiles::Part> part = DeviceFiles::decodePart(
                readFile(folder() + QLatin1Char('/') + DeviceFiles::partName(device, p.month)), device, p.month);
            if (part)
                part->records.forEach([&out](const StoredRecord &r) { out.append(r); });
        }
        return out;
    }
    StoredState savedState() const
    {
        return StateCodec::decodeStored(readFile(statePath())).value_or(StoredState{});
    }
};

QStringList idsOf(const QList<Question> &qs)
{
    QStringList ids;
    for (const Question &q : qs)
        ids.append(q.id);
    return ids;
}

// Waits for a reading of the folder merged after now.
bool mergedAgain(Session &store)
{
    QSignalSpy synced(&store.sync(), &SyncController::synced);
    return synced.wait(10000) || !synced.isEmpty();
}
} // namespace

class TestSync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        tzset();
    }

    void startMergesTheFolderAndPublishes();
    void newDeviceIdIsMadeOnceAndKept();
    void changeInTheFolderIsMerged();
    void answerReachesTheOwnFile();
    void sameAnswerFromTwoFilesCountsOnce();
    void laterVerdictWins();
    void takesTheDayPickedEarliest_data();
    void takesTheDayPickedEarliest();
    void ownConflictCopyGoesOnlyOnceWritten();
    void othersConflictCopyIsLeftAlone();
    void badFileIsNamedAndUntouched();
    void missingFolderThenBack();
    void ownFileWrittenElsewhereGivesANewId();
    void stopSyncing();
    void verdictOnAnothersAnswerIsPublished();
    void ownOlderFileIsReplaced();
    void ownFilesHeal_data();
    void ownFilesHeal();
    void refusesTheDataFolder_data();
    void refusesTheDataFolder();
    void anAnswerWritesItsMonthOnly();
    void readingsWhileAMergeRunsAreAllMerged();
    void ownFileNeverAheadOfTheStateFile_data();
    void ownFileNeverAheadOfTheStateFile();
    void verdictRightAfterAMerge();
};

void TestSync::startMergesTheFolderAndPublishes()
{
    SyncFixture f;
    f.syncThroughFolder();
    writeFile(f.ownPath(laptop), DeviceFiles::encode(deviceFile(laptop, {answer("history:3", at(march7Noon - oneDay)),
                                                                         answer("physics:4", at(march7Noon - 2 * oneDay))})));
    Session store(f.environment());
    QSignalSpy synced(&store.sync(), &SyncController::synced);
    QVERIFY(synced.wait(10000));
    QCOMPARE(store.sync().device(), here);
    QCOMPARE(store.history().size(), 2);
    // Oldest first, each with the device it came from.
    QCOMPARE(store.history().at(0).id(), QStringLiteral("physics:4"));
    QCOMPARE(store.history().at(0).device(), laptop);
    QVERIFY(DaySessionProbe::answeredEver(store.day()).contains(QStringLiteral("history:3")));
    // The state file holds the merged history.
    QCOMPARE(f.savedState().history.size(), 2);
    QCOMPARE(f.savedState().history.at(1).device(), laptop);
    // This device's head, its day; its parts, every answer it holds, the other's too, with their author.
    QTRY_VERIFY_WITH_TIMEOUT(f.ownFile().has_value(), 10000);
    QCOMPARE(f.ownFile()->state.day, today);
    QCOMPARE(f.ownFile()->name, QStringLiteral("this-host"));
    QCOMPARE(f.ownFile()->state.history.size(), 0);
    QCOMPARE(idsOf(f.ownFile()->state.today), idsOf(store.day().today()));
    QTRY_COMPARE_WITH_TIMEOUT(f.published().size(), 2, 10000);
    QCOMPARE(f.published().at(1).device(), laptop);
    QTRY_COMPARE_WITH_TIMEOUT(store.sync().status()->otherDevices, 1, 10000);
}

void TestSync::newDeviceIdIsMadeOnceAndKept()
{
    SyncFixture f;
    f.syncThroughFolder(QString());
    f.random->queue = {};
    QString device;
    {
        Session store(f.environment());
        device = store.sync().device();
        QVERIFY(DeviceFiles::isDeviceId(device));
        QVERIFY(mergedAgain(store));
    }
    QCOMPARE(QSettings(f.settingsPath(), QSettings::IniFormat).value("sync/device").toString(), device);
    Session again(f.environment());
    QCOMPARE(again.sync().device(), device);
}

void TestSync::changeInTheFolderIsMerged()
{
    SyncFixture f;
    f.syncThroughFolder();
    Session store(f.environment());
    QVERIFY(mergedAgain(store));
    QSignalSpy reset(&store.history(), &History::reset);
    arrive(f.folder(), DeviceFiles::fileName(laptop),
           DeviceFiles::encode(deviceFile(laptop, {answer("history:3", at(march7Noon - oneDay))})));
    QTRY_COMPARE_WITH_TIMEOUT(store.history().size(), 1, 10000);
    QCOMPARE(store.history().at(0).device(), laptop);
    QVERIFY(!reset.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(f.savedState().history.size(), 1, 10000);
}

void TestSync::answerReachesTheOwnFile()
{
    SyncFixture f;
    f.syncThroughFolder();
    Session store(f.environment());
    QVERIFY(mergedAgain(store));
    const QString id = store.day().current()->id;
    QVERIFY(store.day().recordAnswer(QStringLiteral("mine")).recorded);
    QTRY_COMPARE_WITH_TIMEOUT(f.published().size(), 1, 10000);
    QCOMPARE(f.published().at(0).id(), id);
    QVERIFY(f.published().at(0).device().isEmpty());
    QVERIFY(f.ownFile()->state.answeredToday.contains(id));
    // A verdict is dated, so that another machine's verdict on it settles alike.
    QVERIFY(store.history().setVerdict(0, Verdict::Right));
    QTRY_VERIFY_WITH_TIMEOUT(f.published().at(0).verdictDate().has_value(), 10000);
    QCOMPARE(*f.published().at(0).verdictDate(), at(march7Noon));
}

void TestSync::sameAnswerFromTwoFilesCountsOnce()
{
    SyncFixture f;
    f.syncThroughFolder();
    const StoredRecord shared = answer("history:3", at(march7Noon - oneDay));
    writeFile(f.ownPath(laptop), DeviceFiles::encode(deviceFile(laptop, {shared})));
    // A copied history: the desktop holds the laptop's answer as well as its own.
    StoredRecord copied = shared;
    copied.setDevice(laptop);
    writeFile(f.ownPath(desktop), DeviceFiles::encode(deviceFile(desktop, {copied, answer("biology:2", at(march7Noon - 3 * oneDay))})));
    Session store(f.environment());
    QVERIFY(mergedAgain(store));
    QCOMPARE(store.history().size(), 2);
    QCOMPARE(store.history().at(1).id(), QStringLiteral("history:3"));
}

void TestSync::laterVerdictWins()
{
    SyncFixture f;
    f.syncThroughFolder();
    StoredRecord mine = answer("history:3", at(march7Noon - oneDay));
    mine.setVerdict(Verdict::Missed, at(march7Noon - oneDay + 60'000));
    {
        StoredState state;
        state.day = today;
        state.history.append(mine);
        writeFile(f.statePath(), StateCodec::encode(state));
    }
    StoredRecord theirs = answer("history:3", at(march7Noon - oneDay));
    theirs.setVerdict(Verdict::Right, at(march7Noon - oneDay + 120'000));
    writeFile(f.ownPath(laptop), DeviceFiles::encode(deviceFile(laptop, {theirs})));
    Session store(f.environment());
    QVERIFY(mergedAgain(store));
    QCOMPARE(store.history().size(), 1);
    QCOMPARE(store.history().at(0).verdict(), Verdict::Right);
    QCOMPARE(f.savedState().history.at(0).verdict(), Verdict::Right);
}

void TestSync::takesTheDayPickedEarliest_data()
{
    QTest::addColumn<double>("theirPick");
    QTest::addColumn<bool>("answeredHereFirst");
    QTest::addColumn<bool>("takesTheirs");
    // This device picks at noon, when it starts.
    QTest::newRow("picked earlier there") << at(march7Noon - 3600'000) << false << true;
    QTest::newRow("picked later there") << at(march7Noon + 60'000) << false << false;
    QTest::newRow("answered here already") << at(march7Noon - 3600'000) << true << false;
}

void TestSync::takesTheDayPickedEarliest()
{
    QFETCH(double, theirPick);
    QFETCH(bool, answeredHereFirst);
    QFETCH(bool, takesTheirs);
    SyncFixture f;
    const QList<Question> theirDay{{"physics:7", "physics", "physics question 7?"},
                                   {"biology:8", "biology", "biology question 8?"},
                                   {"history:9", "history", "history question 9?"}};
    QStringList mineAnswered;
    if (answeredHereFirst) {
        // Answered here before syncing began.
        Session before(f.environment());
        mineAnswered.append(before.day().current()->id);
        QVERIFY(before.day().recordAnswer(QStringLiteral("mine")).recorded);
        QVERIFY(before.flush(5000));
    }
    f.syncThroughFolder();
    Session store(f.environment());
    const QList<Question> own = store.day().today();
    QVERIFY(mergedAgain(store));

    DeviceFile laptopFile = deviceFile(laptop, {answer("physics:7", at(march7Noon - 1800'000))}, today);
    laptopFile.picked = theirPick;
    laptopFile.state.today = theirDay;
    laptopFile.state.answeredToday = {QStringLiteral("physics:7")};
    QSignalSpy current(&store.day(), &DaySession::currentChanged);
    arrive(f.folder(), DeviceFiles::fileName(laptop), DeviceFiles::encode(laptopFile));
    QTRY_COMPARE_WITH_TIMEOUT(store.history().size(), answeredHereFirst ? 2 : 1, 10000);
    if (takesTheirs) {
        QCOMPARE(idsOf(store.day().today()), idsOf(theirDay));
        // What was answered there is answered here: the current question moves on.
        QVERIFY(store.day().answeredToday().contains(QStringLiteral("physics:7")));
        QCOMPARE(store.day().current()->id, QStringLiteral("biology:8"));
        QCOMPARE(store.day().remaining().size(), 2);
        QVERIFY(!current.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(idsOf(f.savedState().today), idsOf(theirDay), 10000);
    } else {
        QCOMPARE(idsOf(store.day().today()), idsOf(own));
        QCOMPARE(QStringList(store.day().answeredToday().cbegin(), store.day().answeredToday().cend()), mineAnswered);
    }
    QVERIFY(DaySessionProbe::answeredEver(store.day()).contains(QStringLiteral("physics:7")));
}

void TestSync::ownConflictCopyGoesOnlyOnceWritten()
{
    SyncFixture f;
    f.syncThroughFolder();
    const QString copy = f.folder() + QLatin1String("/pondly-") + here + QLatin1String(".sync-conflict-20250306-101500-ABCDEFG.json");
    writeFile(copy, DeviceFiles::encode(deviceFile(here, {answer("history:3", at(march7Noon - oneDay))})));
    // This device's file cannot be written yet: its temp name is taken by a folder.
    const QString blocker = f.folder() + QLatin1String("/.") + DeviceFiles::fileName(here) + QLatin1String(".tmp");
    QVERIFY(QDir().mkpath(blocker));
    Session store(f.environment());
    QTRY_COMPARE_WITH_TIMEOUT(store.history().size(), 1, 10000);
    // Merged as this device's own answer.
    QVERIFY(store.history().at(0).device().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!store.sync().status()->writeError.isEmpty(), 10000);
    QVERIFY(QFileInfo::exists(copy));

    QVERIFY(QDir(blocker).removeRecursively());
    store.sync().syncNow();
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(copy), 10000);
    QCOMPARE(f.published().size(), 1);
    QCOMPARE(f.published().at(0).id(), QStringLiteral("history:3"));
    // The copy goes on the writer's side; the status follows once its result is back here.
    QTRY_VERIFY_WITH_TIMEOUT(store.sync().status()->writeError.isEmpty(), 10000);
}

void TestSync::othersConflictCopyIsLeftAlone()
{
    SyncFixture f;
    f.syncThroughFolder();
    const QString copy = f.folder() + QLatin1String("/pondly-") + laptop + QLatin1String(" (conflicted copy 2025-03-06 101500).json");
    const QByteArray bytes = DeviceFiles::encode(deviceFile(laptop, {answer("history:3", at(march7Noon - oneDay))}));
    writeFile(copy, bytes);
    Session store(f.environment());
    QTRY_COMPARE_WITH_TIMEOUT(store.history().size(), 1, 10000);
    QCOMPARE(store.history().at(0).device(), laptop);
    QTRY_VERIFY_WITH_TIMEOUT(f.ownFile().has_value(), 10000);
    QVERIFY(mergedAgain(store));
    QCOMPARE(readFile(copy), bytes);
}

void TestSync::badFileIsNamedAndUntouched()
{
    SyncFixture f;
    f.syncThroughFolder();
    const QString name = DeviceFiles::fileName(desktop);
    // A record with bad members: the whole file is skipped, the rest goes on.
    const QByteArray bad = R"({"day":"2025-03-06","device":")" + desktop.toLatin1()
        + R"(","history":[{"id":7,"date":"yesterday"}],"today":[],"answeredToday":[]})";
    writeFile(f.folder() + QLatin1Char('/') + name, bad);
    writeFile(f.ownPath(laptop), DeviceFiles::encode(deviceFile(laptop, {answer("history:3", at(march7Noon - oneDay))})));
    Session store(f.environment());
    QVERIFY(mergedAgain(store));
    QCOMPARE(store.history().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(store.sync().status()->unreadable, QStringList{name}, 10000);
    QCOMPARE(readFile(f.folder() + QLatin1Char('/') + name), bad);
}

void TestSync::missingFolderThenBack()
{
    SyncFixture f;
    QVERIFY(QDir(f.folder()).removeRecursively());
    f.syncThroughFolder();
    Session store(f.environment());
    QTRY_VERIFY_WITH_TIMEOUT(store.sync().status()->missing, 10000);
    // Saved here all the same, and no folder is made where the mount would be.
    QVERIFY(store.day().recordAnswer(QStringLiteral("while apart")).recorded);
    QCOMPARE(f.savedState().history.size(), 1);
    QVERIFY(!QFileInfo::exists(f.folder()));

    QVERIFY(QDir().mkpath(f.folder()));
    writeFile(f.ownPath(laptop), DeviceFiles::encode(deviceFile(laptop, {answer("history:3", at(march7Noon - oneDay))})));
    store.sync().syncNow(); // as the minute's check does
    QTRY_COMPARE_WITH_TIMEOUT(store.history().size(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(f.published().size(), 2, 10000);
    QVERIFY(!store.sync().status()->missing);
}

void TestSync::ownFileWrittenElsewhereGivesANewId()
{
    SyncFixture f;
    f.syncThroughFolder();
    // A home folder copied to another computer: that one writes this id's file.
    DeviceFile elsewhere = deviceFile(here, {answer("history:3", at(march7Noon - oneDay))});
    elsewhere.name = QStringLiteral("other-host");
    const QByteArray bytes = DeviceFiles::encode(elsewhere);
    writeFile(f.ownPath(), bytes);
    f.random->fallback = 13; // the new id: all "d"
    Session store(f.environment());
    QSignalSpy status(&store.sync(), &SyncController::statusChanged);
    QTRY_VERIFY_WITH_TIMEOUT(store.sync().idRenewed(), 10000);
    const QString renewed = store.sync().device();
    QCOMPARE(renewed, QString(32, QLatin1Char('d')));
    QCOMPARE(QSettings(f.settingsPath(), QSettings::IniFormat).value("sync/device").toString(), renewed);
    // The old file is another machine's now: merged, and never written over.
    QTRY_COMPARE_WITH_TIMEOUT(store.history().size(), 1, 10000);
    QCOMPARE(store.history().at(0).device(), here);
    QTRY_VERIFY_WITH_TIMEOUT(f.ownFile(renewed).has_value(), 10000);
    QCOMPARE(readFile(f.ownPath()), bytes);
}

void TestSync::stopSyncing()
{
    SyncFixture f;
    Session store(f.environment());
    QVERIFY(!store.sync().status());
    QSignalSpy status(&store.sync(), &SyncController::statusChanged);
    store.sync().setFolder(f.folder());
    QCOMPARE(store.sync().folder(), f.folder());
    QVERIFY(mergedAgain(store));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(f.ownPath(store.sync().device())), 10000);
    store.sync().setFolder(QString());
    QVERIFY(!store.sync().status());
    QVERIFY(!QSettings(f.settingsPath(), QSettings::IniFormat).contains("sync/folder"));
    QVERIFY(!status.isEmpty());
    // Answers stay here only.
    const QByteArray before = readFile(f.ownPath(QSettings(f.settingsPath(), QSettings::IniFormat).value("sync/device").toString()));
    QVERIFY(store.day().recordAnswer(QStringLiteral("local")).recorded);
    QTest::qWait(50);
    QCOMPARE(readFile(f.ownPath(QSettings(f.settingsPath(), QSettings::IniFormat).value("sync/device").toString())), before);
}

// A verdict given here on another machine's answer is in this machine's files, with that answer's author.
void TestSync::verdictOnAnothersAnswerIsPublished()
{
    SyncFixture f;
    f.syncThroughFolder();
    writeFile(f.ownPath(laptop), DeviceFiles::encode(deviceFile(laptop, {answer("history:3", at(march7Noon - oneDay))})));
    Session store(f.environment());
    QTRY_COMPARE_WITH_TIMEOUT(store.history().size(), 1, 10000);
    QVERIFY(store.history().setVerdict(0, Verdict::Missed));
    QTRY_COMPARE_WITH_TIMEOUT(f.published().size() == 1 ? f.published().at(0).verdict() : Verdict::None, Verdict::Missed, 10000);
    QCOMPARE(f.published().at(0).device(), laptop);
    QCOMPARE(f.published().at(0).verdictDate(), std::optional<double>(at(march7Noon)));
}

// This machine's file of the older layout: its answers merged, the file replaced by a head.
void TestSync::ownOlderFileIsReplaced()
{
    SyncFixture f;
    f.syncThroughFolder();
    const StoredRecord mine = answer("history:3", at(march7Noon - oneDay));
    {
        StoredState state;
        state.day = today;
        state.history.append(mine);
        writeFile(f.statePath(), StateCodec::encode(state));
    }
    DeviceFile older = deviceFile(here, {mine});
    writeFile(f.ownPath(), DeviceFiles::encode(older));
    Session store(f.environment());
    QVERIFY(mergedAgain(store));
    QCOMPARE(store.history().size(), 1);
    QVERIFY(store.history().at(0).device().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(f.ownFile() && f.ownFile()->state.history.isEmpty(), 10000);
    QCOMPARE(f.ownFile()->parts.size(), 1);
    QCOMPARE(f.published().size(), 1);
    QVERIFY(!store.sync().idRenewed());
}

void TestSync::ownFilesHeal_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("head");
    QTest::newRow("part deleted") << "delete" << false;
    QTest::newRow("head deleted") << "delete" << true;
    QTest::newRow("part cut short in place") << "truncate" << false;
    QTest::newRow("part replaced by an older copy") << "older" << false;
    QTest::newRow("head replaced by an older copy") << "older" << true;
}

// Gone or not as written, by a hand or a sync tool: written again within the watch's debounce,
// without waiting for the minute's check.
void TestSync::ownFilesHeal()
{
    QFETCH(QString, damage);
    QFETCH(bool, head);
    SyncFixture f;
    f.syncThroughFolder();
    Session store(f.environment());
    QVERIFY(mergedAgain(store));
    QVERIFY(store.day().recordAnswer(QStringLiteral("first")).recorded);
    QTRY_COMPARE_WITH_TIMEOUT(f.published().size(), 1, 10000);
    const QByteArray olderHead = readFile(f.ownPath());
    const QString part = f.folder() + QLatin1Char('/') + DeviceFiles::partName(here, DeviceFiles::monthOf(at(march7Noon)));
    const QByteArray olderPart = readFile(part);
    QVERIFY(store.day().recordAnswer(QStringLiteral("second")).recorded);
    QTRY_COMPARE_WITH_TIMEOUT(f.published().size(), 2, 10000);
    QVERIFY(mergedAgain(store));
    const QString path = head ? f.ownPath() : part;
    const QByteArray before = readFile(path);
    if (damage == QLatin1String("delete")) {
        QVERIFY(QFile::remove(path));
    } else if (damage == QLatin1String("truncate")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.resize(file.size() / 2));
    } else {
        arrive(f.folder(), QFileInfo(path).fileName(), head ? olderHead : olderPart);
    }
    QTRY_COMPARE_WITH_TIMEOUT(readFile(path), before, 10000);
    QCOMPARE(store.history().size(), 2);
}

void TestSync::refusesTheDataFolder_data()
{
    QTest::addColumn<QString>("where"); // under the data folder's parent
    QTest::addColumn<int>("refusal");
    QTest::newRow("the data folder") << "data/Oxlet" << int(SyncPlace::Refusal::IsDataFolder);
    QTest::newRow("inside it") << "data/Oxlet/sync" << int(SyncPlace::Refusal::InsideDataFolder);
    QTest::newRow("holding it") << "data" << int(SyncPlace::Refusal::HoldsDataFolder);
}

// A sync tool pointed there would carry the state file and its lock between machines.
void TestSync::refusesTheDataFolder()
{
    QFETCH(QString, where);
    QFETCH(int, refusal);
    SyncFixture f;
    const QString folder = f.dir.path() + QLatin1Char('/') + where;
    QVERIFY(QDir().mkpath(folder));
    {
        Session store(f.environment());
        QCOMPARE(int(store.sync().setFolder(folder)), refusal);
        QVERIFY(store.sync().folder().isEmpty());
        QVERIFY(!store.sync().status());
        QVERIFY(!QSettings(f.settingsPath(), QSettings::IniFormat).contains("sync/folder"));
        QVERIFY(store.flush(5000));
    }
    // Named in settings.ini: said on stderr, and not synced through.
    f.setSetting(QStringLiteral("sync/folder"), folder);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^pondly: the sync folder .* is not used: "));
    Session store(f.environment());
    QCOMPARE(int(store.sync().refused()), refusal);
    QVERIFY(!store.sync().status());
    QVERIFY(store.day().recordAnswer(QStringLiteral("kept here")).recorded);
    QVERIFY(store.flush(5000));
    QVERIFY(QDir(folder).entryList({"pondly-*"}, QDir::Files).isEmpty());
}

namespace {
// What this process has handed to write() so far, every thread of it, and in how many calls
// (/proc/self/io).
struct Written
{
    qint64 bytes = -1, calls = 0;
};
Written written()
{
    Written w;
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return w;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            w.bytes = line.mid(6).trimmed().toLongLong();
        else if (line.startsWith("syscw:"))
            w.calls = line.mid(6).trimmed().toLongLong();
    }
    return w;
}
}

// An answer in a long history writes the state file, this machine's head and the part of its
// month: not every record again.
void TestSync::anAnswerWritesItsMonthOnly()
{
    SyncFixture f;
    StoredState state;
    state.day = QStringLiteral("2025-03-06");
    const QString text(400, QLatin1Char('x'));
    // 20,000 answers, about 24 a day, over the years before.
    for (int i = 0; i < 20000; ++i)
        state.history.append(answer(QStringLiteral("old:%1").arg(i % 10), at(march7Noon - qint64(20000 - i) * 3600'000), text));
    QVERIFY(writeFile(f.statePath(), StateCodec::encode(state)));
    f.syncThroughFolder();
    Session store(f.environment());
    QTRY_VERIFY_WITH_TIMEOUT(store.history().isComplete(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(f.published().size(), 20000, 30000);
    QVERIFY(mergedAgain(store));
    QVERIFY(store.flush(10000));
    QTest::qWait(1500); // past the watch's reading of what was written
    const QString id = store.day().current()->id;
    const Written before = written();
    QVERIFY(before.bytes >= 0);
    QVERIFY(store.day().recordAnswer(QStringLiteral("one more")).recorded);
    QVERIFY(store.flush(10000));
    QTRY_VERIFY_WITH_TIMEOUT(f.ownFile() && f.ownFile()->state.answeredToday.contains(id), 10000);
    QVERIFY(mergedAgain(store));
    const Written after = written();
    const qint64 bytes = after.bytes - before.bytes;
    const QString part = f.folder() + QLatin1Char('/') + DeviceFiles::partName(here, DeviceFiles::monthOf(at(march7Noon)));
    // Besides the files, the threads wake each other up with writes of 8 bytes to an eventfd.
    const qint64 wakeUps = 8 * (after.calls - before.calls);
    const qint64 allowed = QFileInfo(f.statePath()).size() + QFileInfo(f.ownPath()).size() + QFileInfo(part).size();
    qInfo("one answer at 20,000 records: %lld bytes written in %lld calls; state file %lld, head %lld, its month's part %lld",
          bytes, after.calls - before.calls, QFileInfo(f.statePath()).size(), QFileInfo(f.ownPath()).size(),
          QFileInfo(part).size());
    QVERIFY2(bytes <= allowed + wakeUps,
             qPrintable(QStringLiteral("%1 bytes written, %2 allowed and %3 of wake-ups").arg(bytes).arg(allowed).arg(wakeUps)));
}

// A reading takes in only the files that changed since the one before: two that come while a
// merge runs are both merged after it, not only the last.
void TestSync::readingsWhileAMergeRunsAreAllMerged()
{
    SyncFixture f;
    f.syncThroughFolder();
    Session store(f.environment());
    QVERIFY(mergedAgain(store));
    QThreadPool *pool = QThreadPool::globalInstance();
    QSemaphore busy, gate;
    for (int i = 0; i < pool->maxThreadCount(); ++i) {
        pool->start([&] {
            busy.release();
            gate.acquire();
        });
    }
    busy.acquire(pool->maxThreadCount());
    const QString tablet = QStringLiteral("dddddddddddddddddddddddddddddddd");
    qint64 ago = oneDay;
    for (const QString &device : {laptop, desktop, tablet}) {
        arrive(f.folder(), DeviceFiles::fileName(device),
               DeviceFiles::encode(deviceFile(device, {answer(QStringLiteral("biology:%1").arg(ago / oneDay), at(march7Noon - ago))})));
        ago += oneDay;
        store.sync().syncNow();
        SyncControllerProbe::waitForIdle(store.sync());
        // The first reading's merge waits for the pool; the other two readings wait for it.
        QTRY_VERIFY_WITH_TIMEOUT(SyncControllerProbe::merging(store.sync()), 10000);
    }
    gate.release(pool->maxThreadCount());
    QTRY_COMPARE_WITH_TIMEOUT(store.history().size(), 3, 10000);
}

void TestSync::ownFileNeverAheadOfTheStateFile_data()
{
    QTest::addColumn<QString>("change");
    // Each while the state file's write waits on a slow disk.
    QTest::newRow("the first start") << "start";
    QTest::newRow("an answer, then an own conflict copy") << "answer";
    QTest::newRow("a merge of another's answers") << "merge";
}

// This device's file tells the others what is on disk here: never an answer, a day or a
// question that the state file does not hold yet.
void TestSync::ownFileNeverAheadOfTheStateFile()
{
    QFETCH(QString, change);
    SyncFixture f;
    auto writer = std::make_shared<FakeStateWriter>();
    f.writer = writer;
    f.syncThroughFolder();
    // The writes waiting, and those that follow them, each taken as the real writer's are.
    const auto finishWrites = [&] {
        do
            QCoreApplication::processEvents();
        while (writer->finish());
    };
    // Every record of the device's parts in the state file, and the same day and questions.
    const auto behind = [&]() -> QString {
        const std::optional<DeviceFile> own = f.ownFile();
        if (!own)
            return {};
        if (!QFileInfo::exists(f.statePath()))
            return QStringLiteral("a device file before any state file");
        const StoredState saved = f.savedState();
        if (own->state.day != saved.day || idsOf(own->state.today) != idsOf(saved.today)
            || QSet<QString>(own->state.answeredToday.cbegin(), own->state.answeredToday.cend())
                != QSet<QString>(saved.answeredToday.cbegin(), saved.answeredToday.cend()))
            return QStringLiteral("a day the state file does not hold");
        QSet<QString> onDisk;
        saved.history.forEach([&](const StoredRecord &r) { onDisk.insert(r.id() + QString::number(r.date())); });
        bool ahead = false;
        f.published().forEach([&](const StoredRecord &r) { ahead = ahead || !onDisk.contains(r.id() + QString::number(r.date())); });
        return ahead ? QStringLiteral("an answer the state file does not hold") : QString();
    };

    // A run before this one left today's state on disk, and the device file that follows it.
    if (change == QLatin1String("answer")) {
        f.writer = {};
        Session before(f.environment());
        QVERIFY(mergedAgain(before));
        QTRY_VERIFY_WITH_TIMEOUT(f.ownFile().has_value(), 10000);
        f.writer = writer;
    }
    if (change == QLatin1String("merge"))
        writeFile(f.ownPath(laptop), DeviceFiles::encode(deviceFile(laptop, {answer("history:3", at(march7Noon - oneDay))})));
    Session store(f.environment());
    QVERIFY(mergedAgain(store));
    SyncControllerProbe::waitForIdle(store.sync());
    QCOMPARE(behind(), QString());
    if (change == QLatin1String("answer")) {
        QVERIFY(store.day().recordAnswer(QStringLiteral("not on disk yet")).recorded);
        const QString copy = f.folder() + QLatin1String("/pondly-") + here
            + QLatin1String(".sync-conflict-20250307-101500-ABCDEFG.json");
        writeFile(copy, readFile(f.ownPath()));
        store.sync().syncNow();
        QVERIFY(mergedAgain(store));
        SyncControllerProbe::waitForIdle(store.sync());
        QCOMPARE(behind(), QString());
        QVERIFY(f.published().isEmpty());
    }
    QVERIFY(writer->pending() > 0);

    // Once the state is on disk, the device file follows.
    QSignalSpy saved(&store.persistence(), &StatePersistence::saved);
    finishWrites();
    QTRY_VERIFY_WITH_TIMEOUT(!saved.isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(f.ownFile().has_value(), 10000);
    SyncControllerProbe::waitForIdle(store.sync());
    QCOMPARE(behind(), QString());
    QCOMPARE(f.ownFile()->state.day, today);
    if (change == QLatin1String("answer"))
        QTRY_COMPARE_WITH_TIMEOUT(f.published().size(), 1, 10000);
}

// The worker that merged the folder read the history's records; a verdict given here once it is
// done, before its result is taken, must not write into a record it still shares (run under
// ThreadSanitizer, which sees the hand-over to the worker through PoolTask).
void TestSync::verdictRightAfterAMerge()
{
    SyncFixture f;
    f.syncThroughFolder();
    {
        StoredState state;
        state.day = today;
        state.history.append(answer("physics:1", at(march7Noon - 2 * oneDay)));
        state.history.append(answer("history:3", at(march7Noon - 60'000)));
        writeFile(f.statePath(), StateCodec::encode(state));
    }
    Session store(f.environment());
    QVERIFY(historyArrives(store));
    QVERIFY(mergedAgain(store));

    // The merge waits for a pool thread until the test has seen it start.
    QThreadPool *pool = QThreadPool::globalInstance();
    qsizetype merged = 0;
    for (const auto &[device, verdict] : {std::pair{laptop, Verdict::Right}, std::pair{desktop, Verdict::Missed}}) {
        // One more machine's answer, older than the newest here: merged in between.
        const DeviceFile theirs = deviceFile(device, {answer(QStringLiteral("biology:%1").arg(merged), at(march7Noon - oneDay - merged))});
        ++merged;
        QSemaphore busy, gate;
        for (int i = 0; i < pool->maxThreadCount(); ++i) {
            pool->start([&] {
                busy.release();
                gate.acquire();
            });
        }
        busy.acquire(pool->maxThreadCount());
        arrive(f.folder(), DeviceFiles::fileName(device), DeviceFiles::encode(theirs));
        store.sync().syncNow();
        QTRY_VERIFY_WITH_TIMEOUT(SyncControllerProbe::merging(store.sync()), 10000);
        gate.release(pool->maxThreadCount());
        while (!SyncControllerProbe::mergeDone(store.sync()))
            QThread::yieldCurrentThread();
        QVERIFY(store.history().setVerdict(store.history().size() - 1, verdict));
        // Taken over the verdict when read again.
        QTRY_COMPARE_WITH_TIMEOUT(store.history().size(), 2 + merged, 10000);
        QCOMPARE(store.history().last()->verdict(), verdict);
    }
}

QTEST_GUILESS_MAIN(TestSync)
#include "tst_sync.moc"
