// One machine's view of the synced folder: what a publish writes, what a reading takes in,
// how its own files heal, and the folders it refuses.
#include "model/FolderLedger.h"
#include "support/Files.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <utime.h>

namespace {
// Each id repeats one letter, so its first character is enough to name the machine: "a" is the
// laptop, "b" the desktop, "c" the tablet.
const QString laptop = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
const QString desktop = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
const QString tablet = QStringLiteral("cccccccccccccccccccccccccccccccc");

// Turns an ISO time into the number the records store. The times passed in end in Z, so results do
// not depend on the time zone of the machine running the tests.
double at(const char *iso)
{
    return ReferenceDate::fromUnixMSecs(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch());
}

// Sets no device, which is how a machine's own answers look in its own history. The text is made
// from the id, so different ids give different answers.
StoredRecord answer(const QString &id, double date)
{
    return StoredRecord(AnswerRecord{id, "history", "Why?", "Because of " + id, date, Verdict::None});
}

// A machine: its ledger, what it holds, and its head's day.
struct Machine
{
    QString folder;
    QString device;
    // Remembers what was read and written between calls. A second Machine on the same folder and
    // device therefore stands for a restart.
    FolderLedger ledger;
    // What this machine holds: its own records and those merged in from others, along with the
    // details for its head.
    DeviceFile whole;

    Machine(QString folder, const QString &device)
        : folder(std::move(folder)), device(device)
    {
        whole.device = device;
        // The laptop becomes "host-a", the name the reading test looks for in the head another
        // machine sees.
        whole.name = QStringLiteral("host-") + device.left(1);
        whole.state.day = QStringLiteral("2026-12-21");
    }
    // Returns the sorted names of the files written. A failure is only logged, so a test notices
    // it through the list it compares. The time passed is fixed, which lets a rewritten head come
    // out with the same bytes as before.
    QStringList publish(const QStringList &copies = {})
    {
        QStringList written;
        QString error;
        if (!ledger.publish(folder, whole, at("2026-12-21T10:00:00Z"), copies, &error, &written))
            qWarning("publish failed: %s", qPrintable(error));
        written.sort();
        return written;
    }
    // Reads the folder and merges what it took in, as the engine does.
    FolderLedger::Scan sync()
    {
        FolderLedger::Scan scan = ledger.read(folder, device);
        // Each file's records are merged along with the device the file belongs to and this
        // machine's own id, so that authorship comes out from this machine's point of view.
        for (const FolderLedger::Taken &t : scan.taken)
            whole.state.history = HistoryMerge::merge(whole.state.history, t.records, t.device, device);
        return scan;
    }
    QString path(const QString &name) const { return folder + QLatin1Char('/') + name; }
    // The month is written as in "2026-12" and becomes part of the file name.
    QString part(const char *month) const { return DeviceFiles::partName(device, QString::fromLatin1(month)); }
    QString head() const { return DeviceFiles::fileName(device); }
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Bare names of the files whose records were handed over, sorted because the order of reading is
// not under test.
QStringList namesTaken(const FolderLedger::Scan &scan)
{
    QStringList out;
    for (const FolderLedger::Taken &t : scan.taken)
        out.append(QFileInfo(t.path).fileName());
    return sorted(out);
}

// Writes a record as its id, followed by a slash and the author's first letter if it has one:
// "b:1/b" is the desktop's, plain "a:1" has no device set. The order is left as it is, since tests
// check the order of the history too.
QStringList answersOf(const RecordList &records)
{
    QStringList out;
    records.forEach([&out](const StoredRecord &r) { out.append(r.id() + (r.device().isEmpty() ? QString() : "/" + r.device().left(1))); });
    return out;
}

// As a sync tool puts a file: written aside and renamed in, a new inode.
void replaceWith(const QString &path, const QByteArray &bytes)
{
    // Written in the same directory, so that the rename stays within one file system and the path
    // ends up on another inode.
    const QString temp = QFileInfo(path).path() + QLatin1String("/.syncthing.tmp");
    // QVERIFY returns from the function it stands in, so this helper has to return void.
    QVERIFY(writeFile(temp, bytes));
    // QFile::rename does not overwrite. With the target present the first try fails and the second
    // removes it before renaming.
    QVERIFY(QFile::rename(temp, path) || (QFile::remove(path) && QFile::rename(temp, path)));
}

using Damage = std::function<void(Machine &)>;
} // namespace
// Lets a test row carry a Damage in a data column. The macro specialises a Qt template, so it must
// stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Damage)

class TestFolderLedger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void publishWritesWhatChanged();
    void readingTakesInWhatChanged();
    // Qt Test runs a slot ending in _data first to fill the table, then calls the slot of the same
    // name once for each row.
    void ownFilesHeal_data();
    void ownFilesHeal();
    void olderLayoutIsReadAndReplaced();
    void conflictCopiesOfParts();
    void retiredMachineAndLateJoiner();
    void unreadableFileOfAnother();
    void refusal_data();
    void refusal();
    void refusalThroughALink();
    void peers_data();
    void peers();
};

// One ledger is carried through a chain of small changes, and each publish must write just the
// files that change touches. Every step builds on what the step before left on disk, so the order
// matters.
void TestFolderLedger::publishWritesWhatChanged()
{
    QTemporaryDir dir;
    Machine m(dir.path(), laptop);
    m.whole.state.history.append(answer("a:1", at("2026-10-03T09:00:00Z")));
    m.whole.state.history.append(answer("a:2", at("2026-11-03T09:00:00Z")));
    StoredRecord theirs = answer("b:1", at("2026-12-03T09:00:00Z"));
    theirs.setDevice(desktop);
    m.whole.state.history.append(theirs);
    // Three answers in three different months give three parts, plus the head.
    QCOMPARE(m.publish(), sorted({m.head(), m.part("2026-10"), m.part("2026-11"), m.part("2026-12")}));
    // Every record held is published, another machine's too, with its author.
    const std::optional<DeviceFiles::Part> dec = DeviceFiles::decodePart(readFile(m.path(m.part("2026-12"))), laptop, "2026-12");
    QVERIFY(dec);
    QCOMPARE(answersOf(dec->records), QStringList{"b:1/b"});
    // The head lists each part with the digest of its bytes.
    const std::optional<DeviceFile> head = DeviceFiles::decode(readFile(m.path(m.head())), laptop);
    QVERIFY(head);
    // The records live in the parts; the head holds none of them.
    QVERIFY(head->state.history.isEmpty());
    QCOMPARE(head->parts.size(), 3);
    // Digests are recomputed from the bytes on disk, so a head written for other contents than the
    // parts have would fail here.
    for (const PartRef &p : head->parts)
        QCOMPARE(p.digest, DeviceFiles::digest(readFile(m.path(DeviceFiles::partName(laptop, p.month)))));
    QCOMPARE(head->written, at("2026-12-21T10:00:00Z"));

    // Neither state nor time has changed, so not even the head is written again.
    QCOMPARE(m.publish(), QStringList{});
    // An answer: the head and this month's part.
    m.whole.state.history.append(answer("a:3", at("2026-12-21T09:30:00Z")));
    // answeredToday is kept in the head, which is why clearing it further down rewrites the head
    // alone.
    m.whole.state.answeredToday = {QStringLiteral("a:3")};
    QCOMPARE(m.publish(), sorted({m.head(), m.part("2026-12")}));
    // A verdict on an old answer: that month's part, and the head that lists its digest.
    m.whole.state.history.setVerdict(0, Verdict::Right, at("2026-12-21T09:40:00Z"));
    // Index 0 is "a:1" from October. A record stays in the month of its own date: the verdict is
    // given on 21 December, yet the October part changes and the December one does not.
    QCOMPARE(m.publish(), sorted({m.head(), m.part("2026-10")}));
    // The day alone: the head.
    m.whole.state.answeredToday = {};
    QCOMPARE(m.publish(), QStringList{m.head()});
    // A restarted machine whose files are as it left them writes nothing.
    Machine again(dir.path(), laptop);
    again.whole = m.whole;
    // The new ledger knows nothing yet. This reading shows it what is on disk, so that the publish
    // after it can find nothing to do.
    again.sync();
    QCOMPARE(again.publish(), QStringList{});
}

// The laptop writes and the desktop reads, each with its own ledger. The desktop never publishes
// here, so the folder holds the laptop's files alone.
void TestFolderLedger::readingTakesInWhatChanged()
{
    QTemporaryDir dir;
    Machine a(dir.path(), laptop), b(dir.path(), desktop);
    a.whole.state.history.append(answer("a:1", at("2026-11-03T09:00:00Z")));
    a.whole.state.history.append(answer("a:2", at("2026-12-03T09:00:00Z")));
    a.publish();
    FolderLedger::Scan scan = b.sync();
    // The head is not among the files taken, as it carries no records.
    QCOMPARE(namesTaken(scan), sorted({a.part("2026-11"), a.part("2026-12")}));
    // The laptop's answers have no device in its own history; in the desktop's they carry the
    // laptop's id.
    QCOMPARE(answersOf(b.whole.state.history), (QStringList{"a:1/a", "a:2/a"}));
    QCOMPARE(scan.others.size(), 1);
    QCOMPARE(scan.others.at(0).file.name, QStringLiteral("host-a"));

    // Nothing changed: nothing taken in, and the head still known.
    scan = b.sync();
    QVERIFY(scan.taken.isEmpty());
    // An unchanged head must still be reported, or the other machine would vanish from the scan
    // whenever it had written nothing new.
    QCOMPARE(scan.others.size(), 1);
    QCOMPARE(scan.others.at(0).file.parts.size(), 2);

    // An answer there: that month's part only.
    a.whole.state.history.append(answer("a:3", at("2026-12-20T09:00:00Z")));
    a.publish();
    scan = b.sync();
    QCOMPARE(namesTaken(scan), QStringList{a.part("2026-12")});
    // The December part now holds "a:2" and "a:3", and "a:2" was held already: 2 records before, 3
    // after, not 4.
    QCOMPARE(b.whole.state.history.size(), 3);

    // The same bytes put in again by a sync tool, or a file touched: read, not taken in.
    replaceWith(a.path(a.part("2026-11")), readFile(a.path(a.part("2026-11"))));
    QVERIFY(::utime(QFile::encodeName(a.path(a.part("2026-12"))).constData(), nullptr) == 0);
    scan = b.sync();
    QVERIFY(scan.taken.isEmpty());
}

// Each row damages one of the laptop's own files in a history of three answers: "a:1" in November,
// "a:2" and "a:3" in December.
void TestFolderLedger::ownFilesHeal_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("name"); // the month of the part damaged; empty: the head
    QTest::addColumn<int>("taken");    // records of the damaged file taken in again
    // Only stores the action; it runs later, once the test has filled the folder. month is a
    // pointer captured by value, fine here because a string literal is passed.
    const auto older = [](const char *month) {
        return Damage([month](Machine &m) {
            // A part as it was before the last answer, put back by a sync tool.
            DeviceFiles::Part part{m.device, QString::fromLatin1(month), {}};
            // Index 1 is "a:2", so the replaced part is valid but lacks "a:3". One record is read
            // from it, hence the 1 in that row.
            part.records.append(m.whole.state.history.at(1));
            replaceWith(m.path(m.part(month)), DeviceFiles::encodePart(part));
        });
    };
    QTest::newRow("part deleted") << Damage([](Machine &m) { QVERIFY(QFile::remove(m.path(m.part("2026-12")))); })
                                  << "2026-12" << 0;
    // Half a file cannot be decoded, so nothing is taken from it and the count is 0, as for a
    // deleted one.
    QTest::newRow("part cut short") << Damage([](Machine &m) {
        QFile f(m.path(m.part("2026-12")));
        QVERIFY(f.open(QIODevice::ReadWrite) && f.resize(f.size() / 2));
    }) << "2026-12" << 0;
    QTest::newRow("part replaced by an older copy") << older("2026-12") << "2026-12" << 1;
    QTest::newRow("head deleted") << Damage([](Machine &m) { QVERIFY(QFile::remove(m.path(m.head()))); }) << QString() << 0;
    // Here the head itself carries a record, "a:1". It is readable, so that one record is taken
    // in, but the file still counts as damaged since it is not what this machine wrote.
    QTest::newRow("head replaced by one of the older layout") << Damage([](Machine &m) {
        DeviceFile old = m.whole;
        RecordList own;
        own.append(m.whole.state.history.at(0));
        old.state.history = own;
        replaceWith(m.path(m.head()), DeviceFiles::encode(old));
    }) << QString() << 1;
    QTest::newRow("head garbled") << Damage([](Machine &m) { replaceWith(m.path(m.head()), "{\"day\":"); }) << QString() << 0;
}

// Publishes, damages one file, then expects the next reading to name it and the next publish to
// restore it from what the machine still holds.
void TestFolderLedger::ownFilesHeal()
{
    QFETCH(Damage, damage);
    QFETCH(QString, name);
    QFETCH(int, taken);
    QTemporaryDir dir;
    Machine m(dir.path(), laptop);
    m.whole.state.history.append(answer("a:1", at("2026-11-03T09:00:00Z")));
    m.whole.state.history.append(answer("a:2", at("2026-12-03T09:00:00Z")));
    m.whole.state.history.append(answer("a:3", at("2026-12-04T09:00:00Z")));
    m.publish();
    m.sync();
    const QString file = name.isEmpty() ? m.head() : DeviceFiles::partName(laptop, name);
    const QByteArray before = readFile(m.path(file));
    damage(m);
    const FolderLedger::Scan scan = m.sync();
    QCOMPARE(scan.damaged, QStringList{file});
    // A broken file of this machine's own goes into damaged, not into unreadable.
    QCOMPARE(scan.unreadable, QStringList{});
    int records = 0;
    // Counts just what came from this machine's own files, to compare with the row's number.
    for (const FolderLedger::Taken &t : scan.taken)
        records += t.ownFile ? int(t.records.size()) : 0;
    QCOMPARE(records, taken);
    QCOMPARE(m.whole.state.history.size(), 3); // nothing lost, nothing doubled
    // A mended part does not bring the head with it: the part gets its old bytes back, so the
    // digest the head lists still holds.
    QCOMPARE(m.publish(), QStringList{file});
    QCOMPARE(readFile(m.path(file)), before);
    // The ledger must accept its own repair, or it would mend the same file at every reading.
    QVERIFY(m.sync().damaged.isEmpty());
}

// A folder of the older layout: each machine's own answers in its one file.
void TestFolderLedger::olderLayoutIsReadAndReplaced()
{
    QTemporaryDir dir;
    Machine m(dir.path(), laptop);
    // Copied while the machine's history is empty. "a:1" goes into the file but not into m.whole,
    // so it can come back only by being read.
    DeviceFile mine = m.whole;
    mine.state.history.append(answer("a:1", at("2026-12-03T09:00:00Z")));
    writeFile(m.path(m.head()), DeviceFiles::encode(mine));
    DeviceFile theirs;
    theirs.device = desktop;
    theirs.name = QStringLiteral("desktop");
    theirs.state.day = QStringLiteral("2026-12-21");
    theirs.state.history.append(answer("b:1", at("2026-12-04T09:00:00Z")));
    const QByteArray theirBytes = DeviceFiles::encode(theirs);
    writeFile(m.path(DeviceFiles::fileName(desktop)), theirBytes);

    const FolderLedger::Scan scan = m.sync();
    // The answer from its own file stays without a device, the other one gets the desktop's.
    QCOMPARE(answersOf(m.whole.state.history), (QStringList{"a:1", "b:1/b"}));
    QVERIFY(scan.own);
    QCOMPARE(scan.others.size(), 1);
    QVERIFY(scan.others.at(0).file.state.history.isEmpty()); // the head only; its records are taken
    // Both answers are from December, so one part holds them. This machine's head is replaced by
    // one without records, while the desktop's old file must keep its bytes.
    QCOMPARE(m.publish(), sorted({m.head(), m.part("2026-12")}));
    const std::optional<DeviceFile> head = DeviceFiles::decode(readFile(m.path(m.head())), laptop);
    QVERIFY(head && head->state.history.isEmpty() && head->parts.size() == 1);
    QCOMPARE(readFile(m.path(DeviceFiles::fileName(desktop))), theirBytes);
    // What the publish just wrote is known to the ledger, and the desktop's file has not changed,
    // so nothing is taken in a second time.
    QVERIFY(m.sync().taken.isEmpty());
}

// A copy of this machine's own part may be removed only once its records are held and written. The
// test offers the copy to a publish before and after the reading that merges it.
void TestFolderLedger::conflictCopiesOfParts()
{
    QTemporaryDir dir;
    Machine m(dir.path(), laptop);
    m.whole.state.history.append(answer("a:1", at("2026-12-03T09:00:00Z")));
    m.publish();
    const QString suffix = QStringLiteral(".sync-conflict-20261221-101500-ABCDEFG.json");
    const QString ownCopy = m.path("pondly-" + laptop + "-2026-12" + suffix);
    DeviceFiles::Part part{laptop, "2026-12", {}};
    // Dated a day before "a:1", so it must come first in the merged history.
    part.records.append(answer("a:0", at("2026-12-02T09:00:00Z")));
    writeFile(ownCopy, DeviceFiles::encodePart(part));
    const QString theirCopy = m.path("pondly-" + desktop + "-2026-12" + suffix);
    // The same record goes into the desktop's copy as well. The merge must keep a single "a:0",
    // without a device.
    part.device = desktop;
    writeFile(theirCopy, DeviceFiles::encodePart(part));

    // Not held yet: the copy stays.
    QVERIFY(m.publish({ownCopy}).isEmpty());
    QVERIFY(QFileInfo::exists(ownCopy));
    const FolderLedger::Scan scan = m.sync();
    QCOMPARE(scan.ownCopies, QStringList{ownCopy});
    QCOMPARE(namesTaken(scan), sorted({QFileInfo(ownCopy).fileName(), QFileInfo(theirCopy).fileName()}));
    QVERIFY(scan.unreadable.isEmpty());
    // Merged as this machine's own, then written and gone; another machine's copy is left.
    QCOMPARE(answersOf(m.whole.state.history), (QStringList{"a:0", "a:1"}));
    // With "a:0" merged, the December part changes and so does its digest in the head.
    QCOMPARE(m.publish(scan.ownCopies), sorted({m.head(), m.part("2026-12")}));
    QVERIFY(!QFileInfo::exists(ownCopy));
    QVERIFY(QFileInfo::exists(theirCopy));
}

// Any surviving machine's files are enough: one retired with all its files gone, the one who
// joins later still gets its answers.
void TestFolderLedger::retiredMachineAndLateJoiner()
{
    QTemporaryDir dir;
    Machine a(dir.path(), laptop), b(dir.path(), desktop);
    a.whole.state.history.append(answer("a:1", at("2026-11-03T09:00:00Z")));
    a.publish();
    b.sync();
    b.whole.state.history.append(answer("b:1", at("2026-12-03T09:00:00Z")));
    // A verdict the desktop gives on the laptop's answer travels in the desktop's files.
    b.whole.state.history.setVerdict(0, Verdict::Partly, at("2026-12-04T09:00:00Z"));
    b.publish();
    // The pattern matches the laptop's head and its parts.
    for (const QString &name : QDir(dir.path()).entryList({"pondly-" + laptop + "*"}))
        QVERIFY(QFile::remove(dir.filePath(name)));
    Machine c(dir.path(), tablet);
    c.sync();
    // "a:1" keeps the laptop as its author although it was read from the desktop's file.
    QCOMPARE(answersOf(c.whole.state.history), (QStringList{"a:1/a", "b:1/b"}));
    QCOMPARE(c.whole.state.history.at(0).verdict(), Verdict::Partly);
}

// A broken part of another machine is named at each reading and left alone until its bytes become
// readable.
void TestFolderLedger::unreadableFileOfAnother()
{
    QTemporaryDir dir;
    Machine m(dir.path(), laptop);
    const QString bad = DeviceFiles::partName(desktop, "2026-12");
    writeFile(m.path(bad), "{ broken");
    QCOMPARE(m.sync().unreadable, QStringList{bad});
    // Named again at every reading, and never changed.
    QCOMPARE(m.sync().unreadable, QStringList{bad});
    QCOMPARE(readFile(m.path(bad)), QByteArray("{ broken"));
    // Mended there: taken in.
    DeviceFiles::Part part{desktop, "2026-12", {}};
    part.records.append(answer("b:1", at("2026-12-03T09:00:00Z")));
    replaceWith(m.path(bad), DeviceFiles::encodePart(part));
    const FolderLedger::Scan scan = m.sync();
    QVERIFY(scan.unreadable.isEmpty());
    // The desktop has no head in this folder, so a part is taken in even when no head lists it.
    QCOMPARE(m.whole.state.history.size(), 1);
}

// The sync folder must be neither the data folder, nor inside it, nor around it. The paths are
// made up and none is created. The enum goes through the table as an int, which needs no metatype
// of its own.
void TestFolderLedger::refusal_data()
{
    QTest::addColumn<QString>("sync");
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("expected");
    using R = SyncPlace::Refusal;
    const QString data = QStringLiteral("/home/u/.local/share/Oxlet");
    QTest::newRow("elsewhere") << "/home/u/Sync/pondly" << data << int(R::None);
    QTest::newRow("the data folder") << data << data << int(R::IsDataFolder);
    // The "./" and the trailing slash must be cleaned away before comparing.
    QTest::newRow("the data folder, written otherwise") << "/home/u/.local/share/./Oxlet/" << data << int(R::IsDataFolder);
    QTest::newRow("inside it") << data + "/sync" << data << int(R::InsideDataFolder);
    QTest::newRow("deep inside it") << data + "/a/b" << data << int(R::InsideDataFolder);
    QTest::newRow("holding it") << "/home/u/.local/share" << data << int(R::HoldsDataFolder);
    QTest::newRow("the home folder") << "/home/u" << data << int(R::HoldsDataFolder);
    QTest::newRow("the root") << "/" << data << int(R::HoldsDataFolder);
    // "Oxlet-sync" begins with the same letters as the data folder but lies beside it, so whole
    // path components have to be compared, not plain prefixes.
    QTest::newRow("a name that only begins alike") << data + "-sync" << data << int(R::None);
    QTest::newRow("a sibling") << "/home/u/.local/share/Other" << data << int(R::None);
    // Reduces to "Oxlet/x" under the same parent, which is inside.
    QTest::newRow("through ..") << data + "/../Oxlet/x" << data << int(R::InsideDataFolder);
    QTest::newRow("relative") << "Sync" << data << int(R::NotAbsolute);
}

void TestFolderLedger::refusal()
{
    QFETCH(QString, sync);
    QFETCH(QString, data);
    QFETCH(int, expected);
    QCOMPARE(int(SyncPlace::refusal(sync, data)), expected);
}

// The same rule with links resolved: the shortcut points at the data folder, though its own path
// lies elsewhere.
void TestFolderLedger::refusalThroughALink()
{
    QTemporaryDir dir;
    const QString data = dir.filePath("data/Oxlet");
    QVERIFY(QDir().mkpath(data));
    QVERIFY(QFile::link(data, dir.filePath("shortcut")));
    QCOMPARE(SyncPlace::refusalOnDisk(dir.filePath("shortcut"), data), SyncPlace::Refusal::IsDataFolder);
    // "new" does not exist, so the link has to be resolved through the part of the path that does.
    QCOMPARE(SyncPlace::refusalOnDisk(dir.filePath("shortcut/new"), data), SyncPlace::Refusal::InsideDataFolder);
    QCOMPARE(SyncPlace::refusalOnDisk(dir.filePath("elsewhere"), data), SyncPlace::Refusal::None);
}

// Each row gives the heads found and the summary expected from them, as seen at 15:00 UTC on 4
// January 2027.
void TestFolderLedger::peers_data()
{
    QTest::addColumn<QList<FolderLedger::Head>>("heads");
    // Ids this machine itself used before.
    QTest::addColumn<QStringList>("ownReplaced");
    // The order counts here: the machine that wrote last comes first.
    QTest::addColumn<QStringList>("recent"); // name@day
    QTest::addColumn<int>("silent");
    QTest::addColumn<QString>("silentSince");
    // Builds a head with one of its three times set, as chosen by by, and the other two left at
    // their defaults.
    const auto head = [](const QString &device, const char *name, const char *wrote, QStringList replaces = {},
                         int by = 0) { // 0: the head's time, 1: its newest record, 2: its file's time
        FolderLedger::Head h;
        h.file.device = device;
        h.file.name = QString::fromLatin1(name);
        h.file.replaces = std::move(replaces);
        (by == 0 ? h.file.written : by == 1 ? h.newest : h.modified) = at(wrote);
        return h;
    };
    using H = QList<FolderLedger::Head>;
    QTest::newRow("none") << H{} << QStringList{} << QStringList{} << 0 << QString();
    QTest::newRow("newest first") << H{head(laptop, "laptop", "2027-01-03T10:00:00Z"), head(desktop, "desktop", "2027-01-04T14:32:00Z")}
                                  << QStringList{} << QStringList{"desktop@2027-01-04", "laptop@2027-01-03"} << 0 << QString();
    // Without a written time the newest record's date is used, and without that, as in the next
    // row, the file's own time.
    QTest::newRow("a head of the older layout, by its newest answer")
        << H{head(laptop, "laptop", "2027-01-03T10:00:00Z", {}, 1)} << QStringList{} << QStringList{"laptop@2027-01-03"}
        << 0 << QString();
    QTest::newRow("a head of the older layout without answers, by its file's time")
        << H{head(laptop, "laptop", "2027-01-03T10:00:00Z", {}, 2)} << QStringList{} << QStringList{"laptop@2027-01-03"}
        << 0 << QString();
    // The desktop last wrote 33 days before the summary and the tablet 63, so both are silent. The
    // date given is the later of the two, 2 December.
    QTest::newRow("silent for 30 days") << H{head(laptop, "laptop", "2027-01-04T10:00:00Z"), head(desktop, "desktop", "2026-12-02T09:00:00Z"),
                                             head(tablet, "tablet", "2026-11-02T09:00:00Z")}
                                        << QStringList{} << QStringList{"laptop@2027-01-04"} << 2 << "2026-12-02";
    // The second head replaces the laptop's id and bears the same name, so the older head drops
    // out and is not counted as silent either.
    QTest::newRow("an id left behind by a renewal")
        << H{head(laptop, "laptop", "2026-12-20T10:00:00Z"), head(desktop, "laptop", "2027-01-04T10:00:00Z", {laptop})}
        << QStringList{} << QStringList{"laptop@2027-01-04"} << 0 << QString();
    // The replaced id is listed again, but its head has another name and a later date than in the
    // row above. Both machines stay.
    QTest::newRow("a renewed id now another machine's")
        << H{head(laptop, "desktop", "2027-01-03T10:00:00Z"), head(desktop, "laptop", "2027-01-04T10:00:00Z", {laptop})}
        << QStringList{} << QStringList{"laptop@2027-01-04", "desktop@2027-01-03"} << 0 << QString();
    // The head bears this machine's name under an id it has given up, so it is no peer at all.
    QTest::newRow("this machine's own old id") << H{head(laptop, "this-host", "2027-01-03T10:00:00Z")} << QStringList{laptop}
                                               << QStringList{} << 0 << QString();
}

void TestFolderLedger::peers()
{
    QFETCH(QList<FolderLedger::Head>, heads);
    QFETCH(QStringList, ownReplaced);
    QFETCH(QStringList, recent);
    QFETCH(int, silent);
    QFETCH(QString, silentSince);
    // The current time is passed in rather than taken from the clock, so the rows do not age.
    const SyncPeers::Summary summary = SyncPeers::summarize(heads, QStringLiteral("this-host"), ownReplaced, at("2027-01-04T15:00:00Z"));
    QStringList got;
    for (const SyncPeers::Peer &p : summary.recent)
        got.append(p.name + "@" + QDateTime::fromMSecsSinceEpoch(ReferenceDate::toUnixMSecs(p.lastWrote), Qt::UTC).date().toString(Qt::ISODate));
    QCOMPARE(got, recent);
    QCOMPARE(summary.silent, silent);
    // The date is compared only if someone is silent; the other rows leave it empty.
    if (silent)
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(ReferenceDate::toUnixMSecs(summary.silentSince), Qt::UTC).date().toString(Qt::ISODate),
                 silentSince);
}

QTEST_GUILESS_MAIN(TestFolderLedger)
#include "tst_folderledger.moc"
