/*
 * Checks how one device's answers are named, encoded, split by month and merged with those of
 * other devices. The helpers record and by build the records; these pass through DeviceFiles or
 * StateCodec as bytes, or through HistoryMerge as lists, and describe shortens a merged list to
 * strings that can be compared. In the table tests of merging, deviceA is the machine doing the
 * merge, and a record with an empty device is its own. The last test chains splitting, encoding,
 * decoding and merging in random order and compares the outcome with a simple model.
 */
#include "model/DeviceFile.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTest>

namespace {
// The three ids start with different characters, so the single letter that describe prints is
// enough to tell the devices apart. In string order deviceA is the smallest and deviceB the
// greatest.
const QString deviceA = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString deviceB = QStringLiteral("fedcba9876543210fedcba9876543210");
const QString deviceC = QStringLiteral("99999999999999999999999999999999");

// Passing a date with Verdict::None makes a cleared verdict, which differs from one never given:
// record("a:1", 10, Verdict::None, 200) carries the date 200, while record("a:1", 10) carries
// none. That is why setVerdict is called when either argument is present.
StoredRecord record(const char *id, double date, Verdict verdict = Verdict::None, std::optional<double> verdictDate = {})
{
    StoredRecord r(AnswerRecord{QString::fromLatin1(id), "history", "Why?", QString("answer to %1").arg(id), date, Verdict::None});
    if (verdict != Verdict::None || verdictDate)
        r.setVerdict(verdict, verdictDate);
    return r;
}

// Takes its record by value, so the caller's record keeps its old device and the same one can be
// reused with several authors.
StoredRecord by(StoredRecord r, const QString &author)
{
    r.setDevice(author);
    return r;
}

// "id@date" for each record, with "=verdict" and "/device" when set.
QStringList describe(const RecordList &records)
{
    QStringList out;
    records.forEach([&out](const StoredRecord &r) {
        // QString::number keeps six significant digits here, so the tests that use describe stay
        // with small dates. A date such as 788000100 would come out as 7.88e+08 and hide small
        // differences.
        QString s = r.id() + QLatin1Char('@') + QString::number(r.date());
        // The verdict's date is not printed, and a cleared verdict looks like one never given. A
        // missed answer at 10 by deviceB gives "a:1@10=missed/f"; cleared, it gives "a:1@10/f".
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
    void headOfParts();
    void partRoundTrip();
    void refusedParts_data();
    void refusedParts();
    void months_data();
    void months();
    void fingerprintFollowsWhatAPartHolds();
    void merge_data();
    void merge();
    void sharedDay_data();
    void sharedDay();
    void twoDevicesWithOneId_data();
    void twoDevicesWithOneId();
    void everyOrderOfArrivalEndsAlike_data();
    void everyOrderOfArrivalEndsAlike();
};

void TestDeviceFile::namesInTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("device"); // empty: not read at all
    QTest::addColumn<bool>("conflictCopy");
    QTest::addColumn<QString>("month"); // empty: a head
    const QString id = deviceA;
    const QString dec = QStringLiteral("2026-12");
    // Every kind of file under every sync tool's conflict name.
    const struct
    {
        const char *tool;
        QString suffix;
    } copies[] = {
        {"Syncthing", ".sync-conflict-20261221-101500-ABCDEFG.json"},
        {"Nextcloud", " (conflicted copy 2026-12-21 101500).json"},
        {"Dropbox", " (laptop's conflicted copy 2026-12-21).json"},
        {"Dropbox, numbered", " (laptop's conflicted copy 2026-12-21 (1)).json"},
    };
    QTest::newRow("head") << "pondly-" + id + ".json" << id << false << QString();
    QTest::newRow("part") << "pondly-" + id + "-2026-12.json" << id << false << dec;
    // A sync tool puts its suffix where ".json" stood, so in a copy of a part the month comes
    // before the suffix. The copy must still be credited to its device and month. The tool's name
    // goes into the row's name to keep the eight rows distinct.
    for (const auto &copy : copies) {
        QTest::addRow("%s copy of a head", copy.tool) << "pondly-" + id + copy.suffix << id << true << QString();
        QTest::addRow("%s copy of a part", copy.tool) << "pondly-" + id + "-2026-12" + copy.suffix << id << true << dec;
    }
    // From here on the device is empty, which tells namesInTheFolder that parseName must return
    // nothing. The last two columns are not looked at in these rows.
    QTest::newRow("a sync tool's temp file") << ".pondly-" + id + ".json.tmp" << QString() << false << QString();
    QTest::newRow("a part's temp file") << ".pondly-" + id + "-2026-12.json.tmp" << QString() << false << QString();
    QTest::newRow("Syncthing's temp file") << ".syncthing.pondly-" + id + ".json.tmp" << QString() << false << QString();
    QTest::newRow("upper-case id") << "pondly-" + id.toUpper() + ".json" << QString() << false << QString();
    QTest::newRow("short id") << "pondly-0123.json" << QString() << false << QString();
    QTest::newRow("month 13") << "pondly-" + id + "-2026-13.json" << QString() << false << QString();
    QTest::newRow("month of one digit") << "pondly-" + id + "-2026-1.json" << QString() << false << QString();
    // The name begins just like a valid part's, so a parser that stopped after the month would
    // take it. What follows the month has to be checked too.
    QTest::newRow("a day, not a month") << "pondly-" + id + "-2026-12-21.json" << QString() << false << QString();
    QTest::newRow("another program's file") << "notes.json" << QString() << false << QString();
    QTest::newRow("the state file") << "state.json" << QString() << false << QString();
    // The end of this path is a valid head name, so the row is refused only if the whole string is
    // matched from its first character.
    QTest::newRow("a path") << "../pondly-" + id + ".json" << QString() << false << QString();
}

void TestDeviceFile::namesInTheFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, device);
    QFETCH(bool, conflictCopy);
    QFETCH(QString, month);
    const std::optional<DeviceFiles::Name> parsed = DeviceFiles::parseName(name);
    QCOMPARE(parsed.has_value(), !device.isEmpty());
    if (parsed) {
        QCOMPARE(parsed->device, device);
        QCOMPARE(parsed->conflictCopy, conflictCopy);
        QCOMPARE(parsed->month, month);
        // fileName and partName build names without a sync tool's suffix, so only a name that is
        // not a conflict copy can be rebuilt exactly from its parsed pieces.
        if (!conflictCopy)
            QCOMPARE(month.isEmpty() ? DeviceFiles::fileName(device) : DeviceFiles::partName(device, month), name);
    }
}

void TestDeviceFile::roundTrip()
{
    DeviceFile file;
    file.device = deviceA;
    // The quotes in the name have to be escaped on writing and restored on reading.
    file.name = QStringLiteral("laptop \"home\"");
    // A half is exact in binary, so the date can be compared for equality after its trip through
    // text.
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
    // The members that belong to the device file must be taken out on decoding, so that none is
    // left among the state's unknown members.
    QVERIFY(back->state.extra.isEmpty());
    // Encoding what was decoded gives the same bytes, so reading and rewriting a file without a
    // change does not alter it.
    QCOMPARE(DeviceFiles::encode(*back), bytes);
}

void TestDeviceFile::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    DeviceFile good;
    good.device = deviceA;
    good.state.day = QStringLiteral("2025-12-21");
    const QByteArray valid = DeviceFiles::encode(good);
    // The bytes are in order here and only the expected id differs. The other rows pass an empty
    // expected id and carry the reason for refusal in the bytes themselves.
    QTest::newRow("another device's id inside") << valid << deviceB;
    QTest::newRow("no device") << StateCodec::encode(State{"2025-12-21", {}, {}, {}}) << QString();
    // Works on a copy because replace changes the array it is called on, and later rows still need
    // valid as it was encoded.
    QTest::newRow("a device id of another shape") << QByteArray(valid).replace(deviceA.toLatin1(), "laptop") << QString();
    // The replacement looks for the exact text the encoder writes for an empty history. If that
    // layout changed, nothing would be replaced and the row would no longer hold a record without
    // an answer.
    QTest::newRow("a record without its answer")
        << QByteArray(valid).replace("\"history\": []", "\"history\": [{\"id\": \"a:1\", \"subject\": \"a\", \"question\": \"q\", \"date\": 1}]")
        << QString();
    QTest::newRow("not JSON") << QByteArray("{\"device\": ") << QString();
    QByteArray huge = valid;
    // The padding alone is as long as the limit, so the whole is over it. It is inserted as a
    // complete member, which keeps the JSON well formed and leaves size as the only reason to
    // refuse it.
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
    // A record with neither member must come back with neither, not with an invented device or a
    // date of zero.
    QCOMPARE(back->history.at(1).device(), QString());
    QVERIFY(!back->history.at(1).verdictDate());
    // A wrong kind of value is no reason to refuse the file, and is kept as it was.
    const QByteArray odd = QByteArray(bytes).replace("\"verdictDate\": 788000300.25", "\"verdictDate\": \"soon\"");
    const std::optional<StoredState> kept = StateCodec::decodeStored(odd);
    QVERIFY(kept);
    // The odd value reads as no date at all, so the record counts as undated. The comparison below
    // shows that its text is still kept for writing.
    QVERIFY(!kept->history.at(0).verdictDate());
    QCOMPARE(StateCodec::encode(*kept), odd);
}

// A head lists its parts instead of records, and is still a state file to a reader of the
// older layout: that one sees the day, and no answers.
void TestDeviceFile::headOfParts()
{
    DeviceFile head;
    head.device = deviceA;
    head.name = QStringLiteral("laptop");
    head.picked = 788000000.5;
    head.written = 788000300.25;
    head.replaces = {deviceB};
    // Each part is listed by month with 32 bytes, the length that DeviceFiles::digest returns.
    head.parts = {{"2025-11", QByteArray(32, 'a')}, {"2025-12", QByteArray(32, 'b')}};
    head.state.day = QStringLiteral("2025-12-21");
    head.state.today = {{"history:1", "history", "Why?"}};
    const QByteArray bytes = DeviceFiles::encode(head);
    // Decoded here with StateCodec, which knows nothing of parts, to stand for the older reader.
    const std::optional<State> older = StateCodec::decode(bytes);
    QVERIFY(older);
    QCOMPARE(older->day, head.state.day);
    QVERIFY(older->history.isEmpty());
    const std::optional<DeviceFile> back = DeviceFiles::decode(bytes, deviceA);
    QVERIFY(back);
    QCOMPARE(back->written, head.written);
    QCOMPARE(back->replaces, head.replaces);
    QCOMPARE(back->parts, head.parts);
    QVERIFY(back->state.extra.isEmpty());
    QCOMPARE(DeviceFiles::encode(*back), bytes);
    // A part it cannot name is left out; the head still counts.
    const QByteArray odd = QByteArray(bytes).replace("\"2025-11\":", "\"soon\":");
    const std::optional<DeviceFile> partly = DeviceFiles::decode(odd, deviceA);
    QVERIFY(partly);
    // Only the entry with the unreadable month is lost; the one for December keeps its digest.
    QCOMPARE(partly->parts, (QList<PartRef>{{"2025-12", QByteArray(32, 'b')}}));
}

void TestDeviceFile::partRoundTrip()
{
    DeviceFiles::Part part{deviceA, QStringLiteral("2025-12"), {}};
    part.records.append(record("history:1", 788000100, Verdict::Right, 788000200));
    // A part can hold answers by other devices, so the author has to survive the trip separately
    // from the device that owns the part.
    part.records.append(by(record("history:2", 788000400), deviceB));
    const QByteArray bytes = DeviceFiles::encodePart(part);
    // Its records as the state file writes them, and nothing of a day.
    QVERIFY(!bytes.contains("\"day\""));
    // Pins the exact spacing and the order of members, so a change of layout shows up here even if
    // the decoder would still accept it.
    QVERIFY(bytes.contains("\"history\": [\n    {\n      \"answer\": \"answer to history:1\""));
    const std::optional<DeviceFiles::Part> back = DeviceFiles::decodePart(bytes, deviceA, QStringLiteral("2025-12"));
    QVERIFY(back);
    QCOMPARE(back->device, deviceA);
    QCOMPARE(back->month, QStringLiteral("2025-12"));
    QCOMPARE(back->records, part.records);
    QCOMPARE(DeviceFiles::encodePart(*back), bytes);
    QCOMPARE(DeviceFiles::digest(bytes).size(), 32);
    // The added space means nothing to JSON, yet the digest changes: it covers the bytes as they
    // are, not the records they hold.
    QVERIFY(DeviceFiles::digest(bytes) != DeviceFiles::digest(bytes + ' '));
}

void TestDeviceFile::refusedParts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("month");
    DeviceFiles::Part part{deviceA, QStringLiteral("2025-12"), {}};
    part.records.append(record("history:1", 788000100));
    const QByteArray valid = DeviceFiles::encodePart(part);
    // In this row and the next the bytes are intact and only the device or month asked for
    // differs. A part must not be accepted in place of another.
    QTest::newRow("another device's part") << valid << deviceB << "2025-12";
    QTest::newRow("another month's part") << valid << deviceA << "2025-11";
    // Renaming a key leaves valid JSON, so the refusal has to come from the missing member and not
    // from a parse error.
    QTest::newRow("no month") << QByteArray(valid).replace("\"month\"", "\"moon\"") << deviceA << QString();
    QTest::newRow("no history") << QByteArray(valid).replace("\"history\"", "\"past\"") << deviceA << QString();
    // The closing quote in the pattern limits the replacement to the key. The value starts with
    // "answer to", so it is left alone.
    QTest::newRow("a record without its answer") << QByteArray(valid).replace("\"answer\"", "\"reply\"") << deviceA << QString();
    QTest::newRow("a head") << DeviceFiles::encode(DeviceFile{deviceA, {}, 0, 0, {}, {}, {}}) << deviceA << QString();
    QTest::newRow("cut short") << valid.left(valid.size() / 2) << deviceA << QString();
}

void TestDeviceFile::refusedParts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, device);
    QFETCH(QString, month);
    QVERIFY(!DeviceFiles::decodePart(bytes, device, month));
}

void TestDeviceFile::months_data()
{
    QTest::addColumn<QList<double>>("dates");
    QTest::addColumn<QStringList>("expected"); // month: the records' dates in it, in order
    // Turns an ISO time into the date unit of the records. The offset in the text counts: 00:30 on
    // 1 January at +02:00 is 22:30 UTC on 31 December, so that row expects December.
    const auto at = [](const char *iso) {
        return ReferenceDate::fromUnixMSecs(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch());
    };
    QTest::newRow("none") << QList<double>{} << QStringList{};
    QTest::newRow("the last second of a year and the first of the next")
        << QList<double>{at("2026-12-31T23:59:59Z"), at("2027-01-01T00:00:00Z")}
        << QStringList{"2026-12: 1", "2027-01: 1"};
    // By UTC, wherever the machine is: every machine splits a history alike.
    QTest::newRow("just after midnight east of Greenwich") << QList<double>{at("2027-01-01T00:30:00+02:00")}
                                                           << QStringList{"2026-12: 1"};
    // The history is not in date order. December must still hold both of its records, the 5th
    // before the 1st, because splitting keeps the order of the history and does not sort.
    QTest::newRow("a clock that went back") << QList<double>{at("2026-12-05T10:00:00Z"), at("2026-11-30T10:00:00Z"),
                                                             at("2026-12-01T10:00:00Z")}
                                            << QStringList{"2026-11: 1", "2026-12: 2"};
    // Forty days before the start of 2001 is 22 November 2000. Dates before that start are
    // negative and must still fall into the right month.
    QTest::newRow("before 2001") << QList<double>{-86400.0 * 40} << QStringList{"2000-11: 1"};
}

void TestDeviceFile::months()
{
    QFETCH(QList<double>, dates);
    QFETCH(QStringList, expected);
    RecordList history;
    for (const double d : dates)
        history.append(record("a:1", d));
    const QMap<QString, RecordList> months = DeviceFiles::byMonth(history);
    QStringList got;
    // A QMap is walked in key order, and year-month strings sort by time, so the result can be
    // compared with a fixed list whatever order the dates came in.
    for (auto it = months.cbegin(); it != months.cend(); ++it) {
        got.append(it.key() + QStringLiteral(": ") + QString::number(it.value().size()));
        // Checks that monthOf agrees with the grouping done by byMonth. A failed QCOMPARE here
        // leaves only the lambda, but the test is still marked as failed.
        it.value().forEach([&](const StoredRecord &r) { QCOMPARE(DeviceFiles::monthOf(r.date()), it.key()); });
    }
    QCOMPARE(got, expected);
    // Each month's records keep the history's order.
    if (dates.size() == 3)
        QCOMPARE(months.value("2026-12").at(0).date(), dates.at(0));
}

void TestDeviceFile::fingerprintFollowsWhatAPartHolds()
{
    RecordList a;
    a.append(record("a:1", 10));
    a.append(by(record("a:2", 20), deviceB));
    const quint64 before = DeviceFiles::fingerprint(a);
    // A separate list with equal records must give the same value, so the fingerprint depends on
    // content and not on which list object holds it.
    QCOMPARE(DeviceFiles::fingerprint(RecordList(a)), before);
    RecordList verdict = a;
    verdict.setVerdict(0, Verdict::Right, 30);
    // The verdict was None before and is None after; only its date is new. The fingerprint must
    // include that date, or a cleared verdict could go unnoticed.
    RecordList cleared = a;
    cleared.setVerdict(0, Verdict::None, 30);
    RecordList longer = a;
    longer.append(record("a:3", 30));
    // Ids and dates match those in a, but the second record no longer names deviceB as its author.
    // That alone must change the fingerprint.
    RecordList otherAuthor;
    otherAuthor.append(record("a:1", 10));
    otherAuthor.append(record("a:2", 20));
    for (const RecordList *changed : {&verdict, &cleared, &longer, &otherAuthor})
        QVERIFY(DeviceFiles::fingerprint(*changed) != before);
}

void TestDeviceFile::merge_data()
{
    QTest::addColumn<QList<StoredRecord>>("held");
    QTest::addColumn<QList<StoredRecord>>("incoming");
    QTest::addColumn<QString>("incomingDevice");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("changed");
    using L = QList<StoredRecord>;
    QTest::newRow("both empty") << L{} << L{} << deviceB << QStringList{} << false;
    // The incoming records name no device, which means they are the sender's own. On arrival they
    // are given the sender's id, hence the "/f".
    QTest::newRow("nothing held") << L{} << L{record("a:1", 10), record("a:2", 20)} << deviceB
                                  << QStringList{"a:1@10/f", "a:2@20/f"} << true;
    QTest::newRow("nothing new") << L{record("a:1", 10)} << L{} << deviceB << QStringList{"a:1@10"} << false;
    // The incoming list is itself unsorted, with dates 20, 40 and 5. Each record still goes to its
    // place by date, even before the oldest one held.
    QTest::newRow("interleaved by date")
        << L{record("a:1", 10), record("a:3", 30)} << L{record("b:2", 20), record("b:4", 40), record("b:0", 5)} << deviceB
        << QStringList{"b:0@5/f", "a:1@10", "b:2@20/f", "a:3@30", "b:4@40/f"} << true;
    QTest::newRow("the same answer in both") << L{record("a:1", 10)} << L{record("a:1", 10)} << deviceB
                                             << QStringList{"a:1@10"} << false;
    QTest::newRow("the same answer twice incoming") << L{} << L{record("a:1", 10), record("a:1", 10)} << deviceB
                                                    << QStringList{"a:1@10/f"} << true;
    // Date and id together identify an answer. The same question answered at 10 and at 11 is two
    // answers, and both stay.
    QTest::newRow("same id, another date") << L{record("a:1", 10)} << L{record("a:1", 11)} << deviceB
                                           << QStringList{"a:1@10", "a:1@11/f"} << true;
    QTest::newRow("same date, held first") << L{record("a:1", 10)} << L{record("b:1", 10)} << deviceB
                                           << QStringList{"a:1@10", "b:1@10/f"} << true;
    // The date of the verdict decides, not which side holds it: 200 beats 100. The next row turns
    // the dates round, and then nothing changes.
    QTest::newRow("a later verdict wins") << L{record("a:1", 10, Verdict::Missed, 100)}
                                          << L{record("a:1", 10, Verdict::Right, 200)} << deviceB
                                          << QStringList{"a:1@10=right"} << true;
    QTest::newRow("an older verdict loses") << L{record("a:1", 10, Verdict::Missed, 300)}
                                            << L{record("a:1", 10, Verdict::Right, 200)} << deviceB
                                            << QStringList{"a:1@10=missed"} << false;
    QTest::newRow("a dated verdict over none") << L{record("a:1", 10)} << L{record("a:1", 10, Verdict::Partly, 200)}
                                               << deviceB << QStringList{"a:1@10=partly"} << true;
    // Clearing counts as a verdict with its own date, so None at 200 replaces Right at 100. If
    // None were ignored, a cleared verdict would come back from the other machine.
    QTest::newRow("a cleared verdict, later") << L{record("a:1", 10, Verdict::Right, 100)}
                                              << L{record("a:1", 10, Verdict::None, 200)} << deviceB
                                              << QStringList{"a:1@10"} << true;
    // Equal dates settle alike on every machine, whichever copy it held and whoever sent the other.
    QTest::newRow("a tie, the greater verdict incoming")
        << L{record("a:1", 10, Verdict::Right, 100)} << L{record("a:1", 10, Verdict::Missed, 100)} << deviceB
        << QStringList{"a:1@10=missed"} << true;
    // With equal dates the greater value of Verdict wins, and Missed ranks above Right. Held or
    // incoming, the result is the same; only the changed flag differs between this row and the one
    // before.
    QTest::newRow("a tie, the greater verdict held")
        << L{record("a:1", 10, Verdict::Missed, 100)} << L{record("a:1", 10, Verdict::Right, 100)} << deviceB
        << QStringList{"a:1@10=missed"} << false;
    // The sender's id is now smaller than this device's, and the result is the same as before: ids
    // must play no part in settling a tie.
    QTest::newRow("a tie, from a smaller device id")
        << L{record("a:1", 10, Verdict::Right, 100)} << L{record("a:1", 10, Verdict::Missed, 100)}
        << QString("00000000000000000000000000000000") << QStringList{"a:1@10=missed"} << true;
    QTest::newRow("a tie, cleared against given")
        << L{record("a:1", 10, Verdict::None, 100)} << L{record("a:1", 10, Verdict::Partly, 100)} << deviceB
        << QStringList{"a:1@10=partly"} << true;
    QTest::newRow("a tie, the same verdict") << L{record("a:1", 10, Verdict::Right, 100)}
                                             << L{record("a:1", 10, Verdict::Right, 100)} << deviceB
                                             << QStringList{"a:1@10=right"} << false;
    // Verdicts given on a machine that did not write the answer, carried by every machine's files.
    QTest::newRow("a non-author's verdict reaches the author")
        << L{record("a:1", 10)} << L{by(record("a:1", 10, Verdict::Right, 200), deviceA)} << deviceB
        << QStringList{"a:1@10=right"} << true;
    // The sender is deviceC but the record names deviceB. The verdict is taken over, and the
    // author stays deviceB instead of becoming the relaying machine.
    QTest::newRow("the author's verdict, relayed by a third")
        << L{by(record("a:1", 10), deviceB)} << L{by(record("a:1", 10, Verdict::Missed, 200), deviceB)} << deviceC
        << QStringList{"a:1@10=missed/f"} << true;
    QTest::newRow("changed later on the other side")
        << L{by(record("a:1", 10, Verdict::Right, 100), deviceB)} << L{by(record("a:1", 10, Verdict::Partly, 200), deviceB)}
        << deviceC << QStringList{"a:1@10=partly/f"} << true;
    QTest::newRow("changed later here")
        << L{by(record("a:1", 10, Verdict::Partly, 200), deviceB)} << L{by(record("a:1", 10, Verdict::Right, 100), deviceB)}
        << deviceB << QStringList{"a:1@10=partly/f"} << false;
    QTest::newRow("cleared later on the other side")
        << L{by(record("a:1", 10, Verdict::Right, 100), deviceB)} << L{by(record("a:1", 10, Verdict::None, 200), deviceB)}
        << deviceC << QStringList{"a:1@10/f"} << true;
    // The older verdict comes back through a third machine after it was cleared here. None at 300
    // outlasts Right at 200, so a stale copy cannot undo the clearing.
    QTest::newRow("cleared later here")
        << L{record("a:1", 10, Verdict::None, 300)} << L{by(record("a:1", 10, Verdict::Right, 200), deviceA)} << deviceC
        << QStringList{"a:1@10"} << false;
    // The held record has an empty device and the relayed one spells out deviceA. They must be
    // seen as one answer, kept in the empty form, and not be reported as a change.
    QTest::newRow("a relayed copy of this device's own answer")
        << L{record("a:1", 10)} << L{by(record("a:1", 10), deviceA)} << deviceC << QStringList{"a:1@10"} << false;
    // Both cases in one list: a:1 names its author and keeps it, while c:1 names none and is
    // credited to the sender, deviceC.
    QTest::newRow("a relayed answer new here keeps its author")
        << L{} << L{by(record("a:1", 10), deviceB), record("c:1", 20)} << deviceC << QStringList{"a:1@10/f", "c:1@20/9"} << true;
    // Newer than every held one: they go at the end, the held left as they are.
    QTest::newRow("newer ones after")
        << L{record("a:1", 10), record("a:2", 20)} << L{record("b:4", 40), record("b:3", 30)} << deviceB
        << QStringList{"a:1@10", "a:2@20", "b:3@30/f", "b:4@40/f"} << true;
    // The incoming list overlaps the held one at its last date. The verdict must reach a:2, dated
    // 50 against none, and only b:3 is added after it.
    QTest::newRow("the newest held again, and one newer")
        << L{record("a:1", 10), record("a:2", 20)} << L{record("a:2", 20, Verdict::Right, 50), record("b:3", 30)} << deviceB
        << QStringList{"a:1@10", "a:2@20=right", "b:3@30/f"} << true;
    // A clock that went back left an older record after a newer one.
    QTest::newRow("held out of order, a newer one")
        << L{record("a:3", 30), record("a:1", 10)} << L{record("a:1", 10), record("b:4", 40)} << deviceB
        << QStringList{"a:3@30", "a:1@10", "b:4@40/f"} << true;
    // The held records keep their order, 30 before 10, even though it is not by date. The record
    // at 20 goes before the first held one that is newer, which is the one at 30.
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
    RecordList a, b;
    for (const StoredRecord &r : held)
        a.append(r);
    for (const StoredRecord &r : incoming)
        b.append(r);
    // Starts as the opposite of what is expected, so a merge that never sets the flag fails the
    // row instead of passing by chance.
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
    // This device picked its questions at 200. The earlier pick wins, so 100 brings in the other's
    // questions, and 300 in the next row leaves this device's in place.
    QTest::newRow("the other picked earlier") << false << "2026-12-21" << 100.0 << "b:1" << QStringList{"a:1", "b:1"};
    QTest::newRow("this one picked earlier") << false << "2026-12-21" << 300.0 << "a:1" << QStringList{"a:1", "b:1"};
    // An answer given here outweighs the earlier pick, so the questions do not change under
    // someone who has begun. The answered ids of both devices are still joined.
    QTest::newRow("answered here keeps its own") << true << "2026-12-21" << 100.0 << "a:1" << QStringList{"a:1", "b:1"};
    // A device on another day has no influence at all: neither its questions nor its answered ids
    // are taken, although it picked earlier.
    QTest::newRow("the other is on another day") << false << "2026-12-20" << 100.0 << "a:1" << QStringList{"a:1"};
}

void TestDeviceFile::sharedDay()
{
    QFETCH(bool, answeredHere);
    QFETCH(QString, otherDay);
    QFETCH(double, otherPicked);
    QFETCH(QString, expectedFirst);
    QFETCH(QStringList, expectedAnswered);
    // The own day already lists a:1 as answered even in the rows where answeredHere is false. The
    // separate flag, not this list, decides whether the own questions are kept.
    const SharedDay::Day own{"2026-12-21", {{"a:1", "a", "A?"}, {"a:2", "a", "A2?"}}, {"a:1"}, 200};
    DeviceFile other;
    other.device = deviceB;
    other.picked = otherPicked;
    other.state.day = otherDay;
    other.state.today = {{"b:1", "b", "B?"}, {"b:2", "b", "B2?"}};
    other.state.answeredToday = {"b:1"};
    const SharedDay::Day day = SharedDay::shared(own, answeredHere, {other});
    QCOMPARE(day.today.first().id, expectedFirst);
    QCOMPARE(day.answeredToday, expectedAnswered);
}

void TestDeviceFile::twoDevicesWithOneId_data()
{
    QTest::addColumn<QString>("nameOnDisk");
    QTest::addColumn<bool>("foreignRecord");
    QTest::addColumn<bool>("claimed");
    QTest::newRow("its own file") << "laptop" << false << false;
    QTest::newRow("another name") << "desktop" << false << true;
    // The name matches, but the file holds a:2 at 20, which this device never recorded. Something
    // else must have written under the same id.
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
    onDisk.device = deviceA;
    onDisk.name = nameOnDisk;
    onDisk.state.history.append(record("a:1", 10));
    if (foreignRecord)
        onDisk.state.history.append(record("a:2", 20));
    // The file on disk is compared with this device's name and its own history. Either a different
    // name or one record not held here is enough for a claim.
    QCOMPARE(claimedByAnother(onDisk.name, onDisk.state.history, QStringLiteral("laptop"), mine), claimed);
}

void TestDeviceFile::everyOrderOfArrivalEndsAlike_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds make each run repeatable: a failing row can be run again by its name and goes
    // through the same steps.
    for (quint32 seed = 1; seed <= 60; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

// Three machines answer, judge any answer they hold (their own or another's, at times that may
// tie), publish and read each other's parts in a random order; once each has read every
// other's last publish, every history is the one a plain model of the rules gives: every
// answer once, each with the greatest of the verdicts given on it by date, then by verdict.
void TestDeviceFile::everyOrderOfArrivalEndsAlike()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const QStringList devices{deviceA, deviceB, deviceC};
    struct Machine
    {
        RecordList held;
    };
    Machine machines[3];
    QHash<QString, RecordList> folder; // by device: what its parts held when it last published
    // The model's winning verdict for one answer, gathered over all machines. A machine may hold
    // an older one until it has read the others.
    struct Judged
    {
        double date;
        Verdict verdict;
    };
    // Being sorted by date and then id, it yields its keys in the same order as the map built from
    // each machine's history, so the two key lists can be compared directly.
    QMap<QPair<double, QString>, QString> answers; // (date, id) -> author
    // An answer without an entry was never judged. One that was cleared has an entry with None and
    // a date, and the final check tells the two apart.
    QHash<QPair<double, QString>, Judged> verdicts;
    double clock = 788000000;
    int answered = 0;
    const auto publish = [&](int i) {
        // Through the parts' bytes, as another machine reads them.
        RecordList published;
        const QMap<QString, RecordList> months = DeviceFiles::byMonth(machines[i].held);
        for (auto it = months.cbegin(); it != months.cend(); ++it) {
            const QByteArray bytes = DeviceFiles::encodePart({devices[i], it.key(), it.value()});
            const std::optional<DeviceFiles::Part> part = DeviceFiles::decodePart(bytes, devices[i], it.key());
            QVERIFY(part);
            part->records.forEach([&published](const StoredRecord &r) { published.append(r); });
        }
        // Replaces what the device published before. Others see this snapshot until the next
        // publish, so they often read an outdated history.
        folder[devices[i]] = published;
    };
    // Skips the machine itself and devices that have not published yet. It merges the last
    // published snapshot, not the other machine's current history.
    const auto readFrom = [&](int i, int j) {
        if (i != j && folder.contains(devices[j]))
            machines[i].held = HistoryMerge::merge(machines[i].held, folder[devices[j]], devices[j], devices[i]);
    };
    for (int step = 0; step < 120; ++step) {
        const int i = int(random.bounded(3));
        switch (random.bounded(4)) {
        case 0: { // an answer, some days on, now and then at the very time of the one before
            if (random.bounded(4) != 0)
                clock += 86400.0 * (1 + random.bounded(12));
            // Only seven ids are in use, so the same question comes up again at other dates and on
            // other machines, which tests that the date is part of an answer's identity.
            const QString id = QStringLiteral("q:%1").arg(answered++ % 7);
            // Two machines answering the same id at the same time would make one answer with two
            // authors, and the model could not say which is right. Such a step is dropped.
            if (answers.contains({clock, id}))
                break;
            machines[i].held.append(record(id.toLatin1().constData(), clock));
            answers.insert({clock, id}, devices[i]);
            break;
        }
        case 1: { // a verdict on any answer held, at a time another machine may have used too
            if (machines[i].held.isEmpty())
                break;
            const qsizetype k = qsizetype(random.bounded(quint32(machines[i].held.size())));
            const StoredRecord &r = machines[i].held.at(k);
            // Either the clock or one second later, so verdicts by different machines often carry
            // equal dates and the rule for ties is put to use.
            double when = clock + random.bounded(2);
            // Later than what this machine holds: a verdict given now.
            if (r.verdictDate() && *r.verdictDate() >= when)
                when = *r.verdictDate() + 1;
            // One of four values. When None is drawn, it is a verdict cleared at a known time and
            // competes with the others by that time.
            const Verdict v = Verdict(random.bounded(4));
            machines[i].held.setVerdict(k, v, when);
            const QPair<double, QString> key{r.date(), r.id()};
            const auto old = verdicts.constFind(key);
            // The same rule the merge must follow, applied at once and without regard to who holds
            // what. A verdict at 101 does not replace one at 105 that this machine has not read
            // yet.
            if (old == verdicts.cend() || old->date < when || (old->date == when && v > old->verdict))
                verdicts[key] = {when, v};
            break;
        }
        case 2:
            publish(i);
            break;
        default:
            readFrom(i, int(random.bounded(3)));
            break;
        }
        // The checks inside publish return only from the lambda, so the loop has to ask whether
        // one of them failed and stop here.
        if (QTest::currentTestFailed())
            return;
    }
    // Everyone publishes and reads everyone, until nothing changes; twice is enough for three.
    for (int round = 0; round < 2; ++round) {
        // All publish before anyone reads, so the reads of a round see the histories as they stood
        // at its start, whatever the order of the loops.
        for (int i = 0; i < 3; ++i)
            publish(i);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                readFrom(i, j);
    }
    for (int i = 0; i < 3; ++i) {
        QMap<QPair<double, QString>, StoredRecord> got;
        machines[i].held.forEach([&](const StoredRecord &r) {
            // Tested before inserting, because QMap would silently overwrite the first record and
            // a doubled answer would not show in the keys.
            QVERIFY2(!got.contains({r.date(), r.id()}), qPrintable(QStringLiteral("doubled: %1").arg(r.id())));
            got.insert({r.date(), r.id()}, r);
        });
        QCOMPARE(got.keys(), answers.keys());
        for (auto it = got.cbegin(); it != got.cend(); ++it) {
            const QString author = answers.value(it.key());
            // A machine leaves the device empty on its own answers, so the same answer is expected
            // without an author on one machine and with one on the other two.
            QCOMPARE(it->device(), author == devices[i] ? QString() : author);
            const auto judged = verdicts.constFind(it.key());
            QCOMPARE(it->verdict(), judged == verdicts.cend() ? Verdict::None : judged->verdict);
            // Comparing the date as well separates a cleared verdict from one never given, since
            // both read as None in the line above.
            QCOMPARE(it->verdictDate(), judged == verdicts.cend() ? std::nullopt : std::optional<double>(judged->date));
        }
        // Oldest first.
        for (qsizetype k = 1; k < machines[i].held.size(); ++k)
            QVERIFY(machines[i].held.at(k - 1).date() <= machines[i].held.at(k).date());
    }
}

QTEST_GUILESS_MAIN(TestDeviceFile)
#include "tst_devicefile.moc"
