/*
 * Covers the exchange of history between machines through files in a shared folder: which file
 * names count, how a device file is written and read back, and how another machine's records,
 * verdicts and questions of the day are joined with this one's. Most tests are tables, with a
 * _data function giving the rows and the expected result. The helpers above the class keep those
 * tables short: record builds an answer from an id and a date, and describe turns a merged history
 * into strings that can be compared. In the merge and shared day tests deviceA is this machine and
 * deviceB the other one.
 */
#include "model/DeviceFile.h"

#include <QTest>

namespace {
// Both ids are 32 lower-case hex digits, the shape that file names and file contents are checked
// for. Two more things are relied on below: deviceB sorts after deviceA, which decides ties
// between verdicts, and their first characters differ, which is all that describe prints.
const QString deviceA = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString deviceB = QStringLiteral("fedcba9876543210fedcba9876543210");

// Subject and question are the same for all records, and the answer text follows from the id, so
// two calls with the same id and date make the same answer. A verdict of None with a date is still
// set: that is how a row expresses a verdict that was cleared at a known time.
StoredRecord record(const char *id, double date, Verdict verdict = Verdict::None, std::optional<double> verdictDate = {})
{
    StoredRecord r(AnswerRecord{QString::fromLatin1(id), "history", "Why?", QString("answer to %1").arg(id), date, Verdict::None});
    if (verdict != Verdict::None || verdictDate)
        r.setVerdict(verdict, verdictDate);
    return r;
}

// "id@date" for each record, with "=verdict" and "/device" when set.
QStringList describe(const RecordList &records)
{
    QStringList out;
    records.forEach([&out](const StoredRecord &r) {
        QString s = r.id() + QLatin1Char('@') + QString::number(r.date());
        // The verdict's date is not printed, and a cleared verdict looks like one never given.
        // Where a row turns on that difference, its "changed" column has to show it.
        if (r.verdict() != Verdict::None)
            s += QLatin1Char('=') + QString::fromLatin1(verdictName(r.verdict()).data());
        if (!r.device().isEmpty())
            s += QLatin1Char('/') + r.device().left(1);
        out.append(s);
    });
    return out;
}
}

class TestDeviceFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesInTheFolder_data();
    void namesInTheFolder();
    void roundTrip();
    void refusedFiles_data();
    void refusedFiles();
    void recordMembersOfSync();
    void merge_data();
    void merge();
    void sharedDay_data();
    void sharedDay();
    void twoDevicesWithOneId_data();
    void twoDevicesWithOneId();
};

void TestDeviceFile::namesInTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("device"); // empty: not read at all
    QTest::addColumn<bool>("conflictCopy");
    const QString id = deviceA;
    // The id in the name is the device the file belongs to, with nothing between it and the
    // ending.
    QTest::newRow("own file") << "pondly-" + id + ".json" << id << false;
    // In this row and the next three, the sync tool's addition stands between the id and .json.
    // The file still belongs to the device in its name, and is only flagged as a copy.
    QTest::newRow("Syncthing conflict") << "pondly-" + id + ".sync-conflict-20261221-101500-ABCDEFG.json" << id << true;
    QTest::newRow("Nextcloud conflict") << "pondly-" + id + " (conflicted copy 2026-12-21 101500).json" << id << true;
    QTest::newRow("Dropbox conflict") << "pondly-" + id + " (laptop's conflicted copy 2026-12-21).json" << id << true;
    QTest::newRow("Dropbox conflict, numbered") << "pondly-" + id + " (laptop's conflicted copy 2026-12-21 (1)).json" << id << true;
    // Refused because the name does not begin with pondly-, although the id inside it is well
    // formed. Such a file may be only half written.
    QTest::newRow("a sync tool's temp file") << ".pondly-" + id + ".json.tmp" << QString() << false;
    QTest::newRow("Syncthing's temp file") << ".syncthing.pondly-" + id + ".json.tmp" << QString() << false;
    QTest::newRow("upper-case id") << "pondly-" + id.toUpper() + ".json" << QString() << false;
    QTest::newRow("short id") << "pondly-0123.json" << QString() << false;
    QTest::newRow("another program's file") << "notes.json" << QString() << false;
    QTest::newRow("the state file") << "state.json" << QString() << false;
    // Only a bare file name is taken: the last part alone would match, but the folder before it
    // rules the name out.
    QTest::newRow("a path") << "../pondly-" + id + ".json" << QString() << false;
}

void TestDeviceFile::namesInTheFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, device);
    QFETCH(bool, conflictCopy);
    const std::optional<DeviceFiles::Name> parsed = DeviceFiles::parseName(name);
    // An empty device in the row means that the name must be refused, and then conflictCopy is not
    // looked at.
    QCOMPARE(parsed.has_value(), !device.isEmpty());
    if (parsed) {
        QCOMPARE(parsed->device, device);
        QCOMPARE(parsed->conflictCopy, conflictCopy);
    }
}

void TestDeviceFile::roundTrip()
{
    DeviceFile file;
    file.device = deviceA;
    file.name = QStringLiteral("laptop \"home\"");
    // The half is exact in binary, so the comparison below shows that fractions of a second
    // survive without any rounding allowance.
    file.picked = 788000000.5;
    file.state.day = QStringLiteral("2025-12-21");
    file.state.today = {{"history:1", "history", "Why?"}};
    file.state.answeredToday = {QStringLiteral("history:1")};
    file.state.history.append(record("history:1", 788000100, Verdict::Right, 788000200));
    const QByteArray bytes = DeviceFiles::encode(file);
    // Still a state file: the members a device file adds are ones a state file passes on.
    QVERIFY(StateCodec::decode(bytes));
    const std::optional<DeviceFile> back = DeviceFiles::decode(bytes, deviceA);
    QVERIFY(back);
    QCOMPARE(back->device, file.device);
    QCOMPARE(back->name, file.name);
    QCOMPARE(back->picked, file.picked);
    QCOMPARE(back->state.day, file.state.day);
    QCOMPARE(back->state.answeredToday, file.state.answeredToday);
    QCOMPARE(back->state.history, file.state.history);
    // The members that a device file adds must end up in their own fields, and not be carried
    // along as unknown ones too.
    QVERIFY(back->state.extra.isEmpty());
    // Comparing the bytes also covers what is not compared field by field above, such as the
    // questions in today.
    QCOMPARE(DeviceFiles::encode(*back), bytes);
}

void TestDeviceFile::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    DeviceFile good;
    good.device = deviceA;
    good.state.day = QStringLiteral("2025-12-21");
    // Most rows below are this file with one thing altered, so that the alteration is the only
    // ground for refusing it. The replacements match the encoder's exact spacing: if that changes,
    // they find nothing and the row hands over an unaltered file.
    const QByteArray valid = DeviceFiles::encode(good);
    // The file itself is sound, but it holds deviceA while deviceB is asked for.
    QTest::newRow("another device's id inside") << valid << deviceB;
    QTest::newRow("no device") << StateCodec::encode(State{"2025-12-21", {}, {}, {}}) << QString();
    // replace works in place, so it is given a copy: valid is needed again by the rows below.
    QTest::newRow("a device id of another shape") << QByteArray(valid).replace(deviceA.toLatin1(), "laptop") << QString();
    QTest::newRow("a record without its answer")
        << QByteArray(valid).replace("\"history\": []", "\"history\": [{\"id\": \"a:1\", \"subject\": \"a\", \"question\": \"q\", \"date\": 1}]")
        << QString();
    QTest::newRow("not JSON") << QByteArray("{\"device\": ") << QString();
    QByteArray huge = valid;
    // The padding goes in as one more member before "day", so the JSON stays well formed and only
    // the size can be at fault. The padding alone is as long as the limit, and the rest of the
    // file takes it over.
    huge.insert(huge.indexOf("\"day\""), "\"pad\": \"" + QByteArray(DeviceFiles::largestFile, 'x') + "\",\n  ");
    QTest::newRow("larger than 64 MiB") << huge << QString();
}

void TestDeviceFile::refusedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QVERIFY(!DeviceFiles::decode(bytes, expected));
}

// The two members a history takes from several machines, in the state file too.
void TestDeviceFile::recordMembersOfSync()
{
    StoredState state;
    state.day = QStringLiteral("2025-12-21");
    // A quarter is exact in binary, so the date can be looked for as text below.
    StoredRecord r = record("history:1", 788000100, Verdict::Missed, 788000300.25);
    r.setDevice(deviceB);
    state.history.append(r);
    state.history.append(record("history:2", 788000400));
    const QByteArray bytes = StateCodec::encode(state);
    QVERIFY(bytes.contains("\"device\": \"" + deviceB.toLatin1() + "\""));
    QVERIFY(bytes.contains("\"verdictDate\": 788000300.25"));
    const std::optional<StoredState> back = StateCodec::decodeStored(bytes);
    QVERIFY(back);
    QCOMPARE(back->history, state.history);
    // The second record was given neither member, and must come back without them instead of
    // picking up those of the record before it.
    QCOMPARE(back->history.at(1).device(), QString());
    QVERIFY(!back->history.at(1).verdictDate());
    // A wrong kind of value is no reason to refuse the file, and is kept as it was.
    const QByteArray odd = QByteArray(bytes).replace("\"verdictDate\": 788000300.25", "\"verdictDate\": \"soon\"");
    const std::optional<StoredState> kept = StateCodec::decodeStored(odd);
    QVERIFY(kept);
    QVERIFY(!kept->history.at(0).verdictDate());
    QCOMPARE(StateCodec::encode(*kept), odd);
}

void TestDeviceFile::merge_data()
{
    // Each row holds this device's history, the incoming one, the device that it came from, the
    // result as describe prints it, and whether merge should report a change.
    QTest::addColumn<QList<StoredRecord>>("held");
    QTest::addColumn<QList<StoredRecord>>("incoming");
    QTest::addColumn<QString>("incomingDevice");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("changed");
    using L = QList<StoredRecord>;
    QTest::newRow("both empty") << L{} << L{} << deviceB << QStringList{} << false;
    QTest::newRow("nothing held") << L{} << L{record("a:1", 10), record("a:2", 20)} << deviceB
                                  << QStringList{"a:1@10/f", "a:2@20/f"} << true;
    QTest::newRow("nothing new") << L{record("a:1", 10)} << L{} << deviceB << QStringList{"a:1@10"} << false;
    // The incoming records need not be in order: b:0 comes last in its list but goes first in the
    // result, since 5 is before 10.
    QTest::newRow("interleaved by date")
        << L{record("a:1", 10), record("a:3", 30)} << L{record("b:2", 20), record("b:4", 40), record("b:0", 5)} << deviceB
        << QStringList{"b:0@5/f", "a:1@10", "b:2@20/f", "a:3@30", "b:4@40/f"} << true;
    // The same id and date mean the same answer. The held record stays, so no "/f" is added and
    // nothing counts as changed.
    QTest::newRow("the same answer in both") << L{record("a:1", 10)} << L{record("a:1", 10)} << deviceB
                                             << QStringList{"a:1@10"} << false;
    // Duplicates are dropped within the incoming list too, not only against the held one.
    QTest::newRow("the same answer twice incoming") << L{} << L{record("a:1", 10), record("a:1", 10)} << deviceB
                                                    << QStringList{"a:1@10/f"} << true;
    // The id alone does not make two answers the same: a question answered again at another time
    // is a second record.
    QTest::newRow("same id, another date") << L{record("a:1", 10)} << L{record("a:1", 11)} << deviceB
                                           << QStringList{"a:1@10", "a:1@11/f"} << true;
    QTest::newRow("same date, held first") << L{record("a:1", 10)} << L{record("b:1", 10)} << deviceB
                                           << QStringList{"a:1@10", "b:1@10/f"} << true;
    // Only the verdict is taken over, as 200 is later than 100. The record remains this device's
    // own, so there is no "/f".
    QTest::newRow("a later verdict wins") << L{record("a:1", 10, Verdict::Missed, 100)}
                                          << L{record("a:1", 10, Verdict::Right, 200)} << deviceB
                                          << QStringList{"a:1@10=right"} << true;
    QTest::newRow("an older verdict loses") << L{record("a:1", 10, Verdict::Missed, 300)}
                                            << L{record("a:1", 10, Verdict::Right, 200)} << deviceB
                                            << QStringList{"a:1@10=missed"} << false;
    QTest::newRow("a dated verdict over none") << L{record("a:1", 10)} << L{record("a:1", 10, Verdict::Partly, 200)}
                                               << deviceB << QStringList{"a:1@10=partly"} << true;
    // Clearing counts like any other verdict: None at 200 beats Right at 100. Were None skipped, a
    // cleared verdict would come back from the other machine.
    QTest::newRow("a cleared verdict, later") << L{record("a:1", 10, Verdict::Right, 100)}
                                              << L{record("a:1", 10, Verdict::None, 200)} << deviceB
                                              << QStringList{"a:1@10"} << true;
    // With equal dates the ids decide, and deviceB is the greater. That gives the same verdict
    // whichever of the two machines does the merging.
    QTest::newRow("a tie goes to the greater device id")
        << L{record("a:1", 10, Verdict::Missed, 100)} << L{record("a:1", 10, Verdict::Right, 100)} << deviceB
        << QStringList{"a:1@10=right"} << true;
    QTest::newRow("a tie against a smaller device id")
        << L{record("a:1", 10, Verdict::Missed, 100)} << L{record("a:1", 10, Verdict::Right, 100)} << QString("00000000000000000000000000000000")
        << QStringList{"a:1@10=missed"} << false;
    // Newer than every held one: they go at the end, the held left as they are.
    QTest::newRow("newer ones after")
        << L{record("a:1", 10), record("a:2", 20)} << L{record("b:4", 40), record("b:3", 30)} << deviceB
        << QStringList{"a:1@10", "a:2@20", "b:3@30/f", "b:4@40/f"} << true;
    // The incoming a:2 has the very date of the newest held record, so it must be matched with it
    // and not added after it. Its verdict still comes over, because the held one has none.
    QTest::newRow("the newest held again, and one newer")
        << L{record("a:1", 10), record("a:2", 20)} << L{record("a:2", 20, Verdict::Right, 50), record("b:3", 30)} << deviceB
        << QStringList{"a:1@10", "a:2@20=right", "b:3@30/f"} << true;
    // A clock that went back left an older record after a newer one.
    QTest::newRow("held out of order, a newer one")
        << L{record("a:3", 30), record("a:1", 10)} << L{record("a:1", 10), record("b:4", 40)} << deviceB
        << QStringList{"a:3@30", "a:1@10", "b:4@40/f"} << true;
    // The new record goes before the first held one with a later date, here a:3 at 30, even though
    // a:1 at 10 comes after that. The held records are not sorted anew.
    QTest::newRow("held out of order, one between")
        << L{record("a:3", 30), record("a:1", 10)} << L{record("b:2", 20)} << deviceB
        << QStringList{"b:2@20/f", "a:3@30", "a:1@10"} << true;
    // A conflict copy of this device's own file: its records are this device's own.
    QTest::newRow("own records from a copy") << L{record("a:1", 10)} << L{record("a:1", 10), record("a:2", 20)} << deviceA
                                             << QStringList{"a:1@10", "a:2@20"} << true;
}

void TestDeviceFile::merge()
{
    QFETCH(QList<StoredRecord>, held);
    QFETCH(QList<StoredRecord>, incoming);
    QFETCH(QString, incomingDevice);
    QFETCH(QStringList, expected);
    QFETCH(bool, changed);
    // Both lists are filled in the order of the row, so merge also gets to see dates that run
    // backwards.
    RecordList a, b;
    for (const StoredRecord &r : held)
        a.append(r);
    for (const StoredRecord &r : incoming)
        b.append(r);
    // Starts as the opposite of what is expected, so a merge that never wrote to it would fail in
    // every row.
    bool didChange = !changed;
    const RecordList merged = HistoryMerge::merge(a, b, incomingDevice, deviceA, &didChange);
    QCOMPARE(describe(merged), expected);
    QCOMPARE(didChange, changed);
    QVERIFY(merged.size() >= a.size()); // never a record less
}

void TestDeviceFile::sharedDay_data()
{
    QTest::addColumn<bool>("answeredHere");
    QTest::addColumn<QString>("otherDay");
    QTest::addColumn<double>("otherPicked");
    QTest::addColumn<QString>("expectedFirst"); // the first question shown
    QTest::addColumn<QStringList>("expectedAnswered");
    // The earlier pick wins, 100 against 200, so the other device's questions are shown. The
    // answered ids of both are joined all the same, and a:1 stays although it is not among the
    // questions shown.
    QTest::newRow("the other picked earlier") << false << "2026-12-21" << 100.0 << "b:1" << QStringList{"a:1", "b:1"};
    QTest::newRow("this one picked earlier") << false << "2026-12-21" << 300.0 << "a:1" << QStringList{"a:1", "b:1"};
    // An answer given here outweighs the earlier pick, so the questions do not change under
    // someone who has begun.
    QTest::newRow("answered here keeps its own") << true << "2026-12-21" << 100.0 << "a:1" << QStringList{"a:1", "b:1"};
    // Nothing is taken from another day: neither its earlier pick nor its answered b:1 counts.
    QTest::newRow("the other is on another day") << false << "2026-12-20" << 100.0 << "a:1" << QStringList{"a:1"};
}

void TestDeviceFile::sharedDay()
{
    QFETCH(bool, answeredHere);
    QFETCH(QString, otherDay);
    QFETCH(double, otherPicked);
    QFETCH(QString, expectedFirst);
    QFETCH(QStringList, expectedAnswered);
    // Picked at 200, between the 100 and 300 of the rows. It has a:1 as answered in each row, even
    // where answeredHere is false, so the flag and not this list decides whether the questions are
    // kept.
    const SharedDay::Day own{"2026-12-21", {{"a:1", "a", "A?"}, {"a:2", "a", "A2?"}}, {"a:1"}, 200};
    DeviceFile other;
    other.device = deviceB;
    other.picked = otherPicked;
    other.state.day = otherDay;
    other.state.today = {{"b:1", "b", "B?"}, {"b:2", "b", "B2?"}};
    other.state.answeredToday = {"b:1"};
    const SharedDay::Day day = SharedDay::shared(own, answeredHere, {other});
    // The first id is enough to tell the sets apart: a:1 for this device's, b:1 for the other's.
    QCOMPARE(day.today.first().id, expectedFirst);
    QCOMPARE(day.answeredToday, expectedAnswered);
}

void TestDeviceFile::twoDevicesWithOneId_data()
{
    QTest::addColumn<QString>("nameOnDisk");
    QTest::addColumn<bool>("foreignRecord");
    QTest::addColumn<bool>("claimed");
    // Same name, and no answer on disk that this device lacks, so the file is taken for its own.
    QTest::newRow("its own file") << "laptop" << false << false;
    QTest::newRow("another name") << "desktop" << false << true;
    // The name fits, but a:2 on disk is missing from this device's history, so another machine
    // must have written it.
    QTest::newRow("an answer it never had") << "laptop" << true << true;
}

void TestDeviceFile::twoDevicesWithOneId()
{
    QFETCH(QString, nameOnDisk);
    QFETCH(bool, foreignRecord);
    QFETCH(bool, claimed);
    RecordList mine;
    mine.append(record("a:1", 10));
    DeviceFile onDisk;
    // The id on disk is this device's own in each row, so only the name and the history can give
    // the other machine away.
    onDisk.device = deviceA;
    onDisk.name = nameOnDisk;
    onDisk.state.history.append(record("a:1", 10));
    if (foreignRecord)
        onDisk.state.history.append(record("a:2", 20));
    QCOMPARE(claimedByAnother(onDisk, QStringLiteral("laptop"), mine), claimed);
}

// Runs the tests without a GUI application, so no display is needed. The .moc file has to be
// included after it because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestDeviceFile)
#include "tst_devicefile.moc"
