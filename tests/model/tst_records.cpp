/*
 * Checks the codec that reads the saved state from JSON and writes it back, by running the same
 * documents through its several entry points and comparing what comes out. Most cases start from
 * one small valid document, change a piece of its text, and pass the result to the whole decode,
 * the head decode, Qt's parser or the stored form. The shared helpers treat a refusal as a result
 * like any other, so readers have to agree on what they reject too. The cases keep no state
 * between them, so they can run alone or in any order. Dates are compared bit for bit where
 * rounding matters, and stored texts byte for byte.
 */
#include "model/StateCodec.h"
#include "model/StateCodec_p.h"
#include "support/Records.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include <cstring>

// Qt Test calls the private slots by name: a slot ending in _data fills a table, and the slot of
// the same name without the suffix then runs once for each row. Renaming one of such a pair
// without the other cuts the link, and QFETCH then finds no data.
class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void questionEquality_data();
    void questionEquality();
    void decode_data();
    void decode();
    void startChecksWhatTheDecodeChecks_data();
    void startChecksWhatTheDecodeChecks();
    void loneSurrogateReadsAsReplacement();
    void unknownMembersSurviveARoundTrip();
    void decodeValues();
    void encodeSortsMembersAndRoundTrips();
    void encodeEscapes_data();
    void encodeEscapes();
    void encodeLoneSurrogates_data();
    void encodeLoneSurrogates();
    void datesRoundTripExactly();
    void encodeRefusesNonFiniteDate();
    void decodeVerdict_data();
    void decodeVerdict();
    void encodeVerdictOnlyWhenSet();
    void storedTextsReadBackAsWritten();
    void storedTextsReadBackAsWritten_data();
    void escapesReadAsTheyStand();
    void escapesReadAsTheyStand_data();
    void textsHeldInTheEncodersForm_data();
    void textsHeldInTheEncodersForm();
    void textsHeldAsTheEncoderWritesThem_data();
    void textsHeldAsTheEncoderWritesThem();
    void readersAgree_data();
    void readersAgree();
    void toUnixMSecs_data();
    void toUnixMSecs();
    void textsReadAlikeEverywhere_data();
    void textsReadAlikeEverywhere();
    void longNumbersReadAsWritten_data();
    void longNumbersReadAsWritten();
};

namespace {

// Two refused decodes count as the same state, which lets callers compare a reader that must fail
// with an expected nullopt. The histories go through sameRecords, the other members through their
// own operators.
bool sameState(const std::optional<State> &a, const std::optional<State> &b)
{
    // This has to come before the dereferences below: past it, both optionals hold a value.
    if (!a || !b)
        return !a && !b;
    return a->day == b->day && a->today == b->today && a->answeredToday == b->answeredToday
        && sameRecords(a->history, b->history);
}

// The start's reading of a document tells what the whole reading does: refused alike, the same
// state, and the history's size, first dates and last record as the whole history has them.
bool headAgrees(QByteArrayView json)
{
    // The whole decode is the yardstick here, so this helper shows agreement only; a test that
    // needs a certain outcome has to check that separately.
    const std::optional<State> whole = StateCodec::decode(json);
    QByteArray padded(json.toByteArray());
    // The padded entry point gets the same document with parserPadding bytes behind it. Spaces are
    // white space in JSON, so the added bytes don't change what the document means.
    padded.append(QByteArray(StateCodec::parserPadding, ' '));
    for (const std::optional<StateCodec::StateHead> &head : {StateCodec::decodeHead(json),
                                                            StateCodec::decodeHeadPadded(padded)}) {
        if (!head || !whole) {
            // With one side refused, the two agree only if the other is refused too; there are
            // then no contents left to compare, and the next head is tried.
            if (head.has_value() != whole.has_value())
                return false;
            continue;
        }
        // A history not decoded yet is left empty, never half-filled.
        const StoredState &stored = head->state;
        // The head holds its history in stored form, so it is turned into plain records to be
        // compared with the whole decode's.
        State state{stored.day, stored.today, stored.answeredToday, stored.history.toRecords()};
        // A head may come back before its history is decoded, and historyDecoded says which case
        // this is: true demands the full list, false demands an empty one.
        if (head->historyDecoded ? !sameRecords(state.history, whole->history) : !state.history.isEmpty())
            return false;
        // The history has just been judged on its own. Putting the whole one in its place lets
        // sameState compare day, today and answeredToday without failing on a history that is
        // still empty.
        state.history = whole->history;
        // The count has to be right even when the records are not decoded yet, so it is compared
        // with the whole history and not with the head's own list.
        if (!sameState(state, whole) || head->historyCount != whole->history.size())
            return false;
        // The expected map keeps the date of the earliest entry in file order, not the smallest
        // date: for one id with dates 5 and then 3 it holds 5.
        QHash<QString, double> firstDates;
        for (const AnswerRecord &r : whole->history) {
            if (!firstDates.contains(r.id))
                firstDates.insert(r.id, r.date);
        }
        // A last record is there exactly when the history has at least one; an empty history must
        // give none.
        if (head->firstDates != firstDates || head->lastRecord.has_value() != !whole->history.isEmpty())
            return false;
        // Both records are wrapped in one-element lists so that the comparison for whole histories
        // also serves for a single one.
        if (head->lastRecord && !sameRecords({head->lastRecord->toRecord()}, {whole->history.last()}))
            return false;
        // A document the whole reading takes is taken whole by a start, or from its head.
        if (head->historyDecoded && !head->checkedWhole)
            return false;
    }
    return true;
}

} // namespace

// Besides an equal pair, the rows change one member at a time, so an equality operator that leaves
// out text, subject or id fails on the row for that member.
void TestRecords::questionEquality_data()
{
    QTest::addColumn<Question>("a");
    QTest::addColumn<Question>("b");
    QTest::addColumn<bool>("equal");
    const Question q{"history:1", "history", "Why?"};
    QTest::newRow("all equal") << q << Question{"history:1", "history", "Why?"} << true;
    QTest::newRow("other text") << q << Question{"history:1", "history", "How?"} << false;
    QTest::newRow("other subject") << q << Question{"history:1", "physics", "Why?"} << false;
    QTest::newRow("other id") << q << Question{"history:2", "history", "Why?"} << false;
}

void TestRecords::questionEquality()
{
    // Equal questions must hash alike, or a QHash or QSet would miss a key it holds. The pairs
    // that differ are checked for different hashes too, so a hash that ignores one of the three
    // members shows up here.
    QFETCH(Question, a);
    QFETCH(Question, b);
    QFETCH(bool, equal);
    QCOMPARE(a == b, equal);
    if (equal)
        QCOMPARE(qHash(a), qHash(b));
    else
        QVERIFY(qHash(a) != qHash(b));
}

// The base document for most tables. The id "history:12" stands in it three times and the
// question's wording twice, which matters to every replacement made on it. Changing its spacing or
// wording breaks the search strings used further down.
static const char validState[] = R"({
  "day": "2025-03-07",
  "today": [{"id": "history:12", "subject": "history", "text": "Why did Rome fall?"}],
  "answeredToday": ["history:12"],
  "history": [{"id": "history:12", "subject": "history", "question": "Why did Rome fall?",
               "answer": "Many reasons.", "date": 763043415.5}]
})";

// Replaces every occurrence of `from`, not just the first. To hit a single place, the search
// string has to take in its surroundings: "id": "history:12", "subject": "history", "text" matches
// only the question in today, as the record goes on with "question" instead.
static QByteArray withReplaced(const char *from, const char *to)
{
    QByteArray s(validState);
    // A search string that no longer matches would leave the document valid and the row testing
    // nothing. Q_ASSERT stops on that in builds that keep assertions.
    Q_ASSERT(s.contains(from));
    return s.replace(from, to);
}

// Rows marked true have to load, those marked false have to be refused as a whole: one bad record
// costs the entire document, not just itself.
void TestRecords::decode_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");

    QTest::newRow("valid") << QByteArray(validState) << true;
    // The four members must be present, but they may be empty. Compare the row that leaves history
    // out, which is refused.
    QTest::newRow("empty arrays and strings")
        << QByteArray(R"({"day":"","today":[],"answeredToday":[],"history":[]})") << true;
    QTest::newRow("extra members ignored")
        << withReplaced(R"("day": "2025-03-07",)", R"("day": "2025-03-07", "version": 3, "x": null,)") << true;
    QTest::newRow("extra member in a record") << withReplaced(R"("answer": "Many reasons.",)", R"("answer": "Many reasons.", "mood": [1],)") << true;
    QTest::newRow("integer date") << withReplaced("763043415.5", "763043415") << true;
    QTest::newRow("negative date") << withReplaced("763043415.5", "-1.25e3") << true;
    // A number of 24 digits fits no 64-bit integer, but it is well within a double's range, so it
    // is accepted as the nearest double.
    QTest::newRow("integer date past 64 bits") << withReplaced("763043415.5", "123456789012345678901234") << true;
    // The large number sends the document to another reader, and that one has to be as strict
    // about types: a numeric day is still refused.
    QTest::newRow("past 64 bits, wrong type elsewhere")
        << withReplaced("763043415.5", "123456789012345678901234").replace(R"("day": "2025-03-07")", R"("day": 7)") << false;

    QTest::newRow("record without date") << withReplaced(R"(, "date": 763043415.5)", "") << false;
    QTest::newRow("date as string") << withReplaced("763043415.5", R"("2025-03-07T12:30:15Z")") << false;
    QTest::newRow("malformed number") << withReplaced("763043415.5", "76.30.43") << false;
    // The largest double is about 1.8e308, so 1e400 has no finite value. The document is refused
    // instead of getting an infinite date.
    QTest::newRow("number past double range") << withReplaced("763043415.5", "1e400") << false;
    QTest::newRow("date null") << withReplaced("763043415.5", "null") << false;
    // The search string covers the whole member, so that the array itself is exchanged for null
    // here and for an object in the next row. A value of the wrong type is not read as an empty
    // list.
    QTest::newRow("today null") << withReplaced(R"("today": [{"id": "history:12", "subject": "history", "text": "Why did Rome fall?"}])", R"("today": null)") << false;
    QTest::newRow("today object") << withReplaced(R"("today": [{"id": "history:12", "subject": "history", "text": "Why did Rome fall?"}])", R"("today": {})") << false;
    QTest::newRow("question text missing") << withReplaced(R"(, "text": "Why did Rome fall?")", "") << false;
    QTest::newRow("question id number") << withReplaced(R"("id": "history:12", "subject": "history", "text")", R"("id": 12, "subject": "history", "text")") << false;
    // The first element is fine and the second is not, so checking just the start of the array
    // would miss it.
    QTest::newRow("answeredToday number element") << withReplaced(R"(["history:12"])", R"(["history:12", 4])") << false;
    QTest::newRow("day missing") << withReplaced(R"("day": "2025-03-07",)", "") << false;
    QTest::newRow("day number") << withReplaced(R"("2025-03-07")", "20250307") << false;
    QTest::newRow("history missing") << QByteArray(R"({"day":"","today":[],"answeredToday":[]})") << false;
    QTest::newRow("top level array") << QByteArray("[]") << false;
    QTest::newRow("top level string") << QByteArray(R"("state")") << false;
    QTest::newRow("empty file") << QByteArray() << false;
    // Half of the text ends in the middle of the document, as a file whose writing was cut off
    // would.
    QTest::newRow("truncated") << QByteArray(validState).left(int(std::strlen(validState)) / 2) << false;
    // The bytes FF and FE occur nowhere in valid UTF-8, so the string can't be read as text and
    // the document is refused.
    QTest::newRow("invalid utf-8") << withReplaced("Many reasons.", "Many \xff\xfe reasons.") << false;
    // The document is complete before the extra brace; reading must go on to the end of the input
    // to notice it.
    QTest::newRow("trailing garbage") << QByteArray(validState) + "}" << false;
}

// Looks at acceptance only, since the decoded values have their own test. headAgrees then holds
// the start's two readings to the same verdict and contents for every row.
void TestRecords::decode()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QCOMPARE(StateCodec::decode(json).has_value(), ok);
    QVERIFY(headAgrees(json));
}

void TestRecords::decodeValues()
{
    const auto state = StateCodec::decode(validState);
    QVERIFY(state);
    QCOMPARE(state->day, QStringLiteral("2025-03-07"));
    QCOMPARE(state->today, (QList<Question>{{"history:12", "history", "Why did Rome fall?"}}));
    QCOMPARE(state->answeredToday, QStringList{"history:12"});
    QCOMPARE(state->history.size(), 1);
    QCOMPARE(state->history[0].answer, QStringLiteral("Many reasons."));
    QCOMPARE(state->history[0].date, 763043415.5);
    // Worked through: 763043415.5 seconds plus the 978307200 between the Unix epoch and the
    // reference instant is 1741350615.5 seconds, or 1741350615500 milliseconds. The half second
    // has to survive.
    QCOMPARE(ReferenceDate::toUnixMSecs(state->history[0].date), 1741350615500LL);

    const auto big = StateCodec::decode(withReplaced("763043415.5", "123456789012345678901234"));
    QVERIFY(big);
    // The compiler rounds the literal to the nearest double, and the decoder must arrive at that
    // same one, hence the exact comparison.
    QCOMPARE(big->history[0].date, 123456789012345678901234.0);
    // The large date changes how the document is read, but the other members have to come out as
    // they did before.
    QCOMPARE(big->today, state->today);
    QCOMPARE(big->history[0].answer, state->history[0].answer);
}

// Member order, layout and stability of the written document. The order lets two saves of the same
// state be compared byte for byte.
void TestRecords::encodeSortsMembersAndRoundTrips()
{
    const auto state = StateCodec::decode(validState);
    QVERIFY(state);
    // An encode that refuses gives an empty array, in which none of the searches below would find
    // anything.
    const QByteArray out = StateCodec::encode(*state);

    // Sorted member names in every object.
    const auto pos = [&](const char *key) { return out.indexOf(QByteArray("\"") + key + "\":"); };
    QVERIFY(pos("answeredToday") < pos("day"));
    QVERIFY(pos("day") < pos("history"));
    QVERIFY(pos("history") < pos("today"));
    QVERIFY(pos("answer") < pos("date"));
    QVERIFY(pos("date") < pos("id"));
    QVERIFY(pos("question") < pos("subject"));
    // Pins the indentation as well: two spaces a level put a record's brace at four and its
    // members at six.
    QVERIFY(out.contains("\n    {\n      \"answer\": \"Many reasons.\""));

    // Any JSON reader agrees with ours.
    QJsonParseError error;
    // Reading with QJsonDocument shows the output to be ordinary JSON, which a round trip through
    // our own decoder alone could not.
    const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(doc.object().value("day").toString(), QStringLiteral("2025-03-07"));

    const auto again = StateCodec::decode(out);
    QVERIFY(again);
    QCOMPARE(again->day, state->day);
    QCOMPARE(again->today, state->today);
    QCOMPARE(again->answeredToday, state->answeredToday);
    QCOMPARE(again->history.size(), 1);
    QCOMPARE(again->history[0].date, state->history[0].date);
    // Writing what was read gives the same bytes, so loading and saving without a change leaves
    // the file as it is.
    QCOMPARE(StateCodec::encode(*again), out);

    // A State with nothing set must still give a document with its four members. An empty result
    // would be refused by the decode.
    State empty;
    const auto emptyAgain = StateCodec::decode(StateCodec::encode(empty));
    QVERIFY(emptyAgain);
    QVERIFY(emptyAgain->today.isEmpty() && emptyAgain->history.isEmpty());
}

void TestRecords::encodeEscapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quotes and backslash") << QStringLiteral("say \"hi\" \\ there /");
    QTest::newRow("line breaks and tabs") << QStringLiteral("one\ntwo\r\nthree\tfour");
    QTest::newRow("control characters") << QString::fromUtf8("a\x01\x1f\bb\f");
    QTest::newRow("non-ascii") << QStringLiteral("caf\u00e9 \u2013 \u65e5\u672c \U0001F600");
    // U+2028 and U+2029 may stand unescaped in JSON but end a line in some script readers.
    // Whichever way they are written, they have to read back unchanged.
    QTest::newRow("line separator") << QStringLiteral("a\u2028b\u2029c");
    // This is a null QString. It may come back as an empty one, since QString compares the two as
    // equal.
    QTest::newRow("empty") << QString();
}

void TestRecords::encodeEscapes()
{
    QFETCH(QString, text);
    State state;
    state.day = text;
    // The same text goes into each place that holds one, ids and subjects included, so an escape
    // missed in any of them makes the document unreadable and the decode below fails.
    state.today = {{text, text, text}};
    state.answeredToday = {text};
    state.history = {{text, text, text, text, 1.5}};
    const QByteArray out = StateCodec::encode(state);
    const auto back = StateCodec::decode(out);
    QVERIFY(back);
    QCOMPARE(back->day, text);
    QCOMPARE(back->today[0].text, text);
    QCOMPARE(back->history[0].answer, text);
    QVERIFY(QJsonDocument::fromJson(out).isObject());
}

void TestRecords::encodeLoneSurrogates_data()
{
    QTest::addColumn<QString>("text");
    // A high surrogate followed by a plain letter has no partner. By the rule below, "a", the half
    // and "b" are read back as "a?b".
    QTest::newRow("high alone") << (QStringLiteral("a") + QChar(0xd83d) + QStringLiteral("b"));
    QTest::newRow("low alone") << (QStringLiteral("a") + QChar(0xde00));
    QTest::newRow("high at the end") << (QStringLiteral("end") + QChar(0xd83d));
    // Both halves are there but in the wrong order, so each counts as lone and is replaced by
    // itself.
    QTest::newRow("pair reversed") << (QString(QChar(0xde00)) + QChar(0xd83d));
}

// Text typed or pasted can hold half a surrogate pair; the file must still load afterwards,
// with the text as QString::toUtf8 would have written it.
void TestRecords::encodeLoneSurrogates()
{
    QFETCH(QString, text);
    State state;
    state.history = {{"a:1", "a", text, text, 1.5}};
    const auto back = StateCodec::decode(StateCodec::encode(state));
    QVERIFY(back);
    // The expected text goes through toUtf8 and back, which puts a question mark where the half
    // was. That differs from an escaped lone surrogate in a file, which reads as U+FFFD.
    QCOMPARE(back->history[0].answer, QString::fromUtf8(text.toUtf8()));
    QCOMPARE(back->history[0].question, QString::fromUtf8(text.toUtf8()));
}

// A date must come back as the very same double, or each save would move it slightly.
void TestRecords::datesRoundTripExactly()
{
    // Picked from the edges of the range: zero, the smallest positive double 5e-324, the largest
    // one, the Unix epoch as a negative date, and 0.1, which has no exact binary form.
    QList<double> dates = {0.0, -0.5, 763043415.5, 1e-9, 5e-324, 1.7976931348623157e308, -978307200.0, 0.1};
    // The seed is fixed, so a value that fails once fails again on the next run.
    QRandomGenerator rng(42);
    for (int i = 0; i < 2000; ++i)
        dates.append((rng.generateDouble() - 0.2) * 2e9);
    State state;
    for (double d : dates)
        state.history.append({"a:1", "a", "q", "x", d});
    const auto back = StateCodec::decode(StateCodec::encode(state));
    QVERIFY(back);
    for (qsizetype i = 0; i < dates.size(); ++i)
        QCOMPARE(std::memcmp(&back->history[i].date, &dates[i], sizeof(double)), 0);
}

// JSON has no way to write a NaN, so the encoder gives an empty array in place of a document. A
// caller has to check for that before it writes the result over a good file.
void TestRecords::encodeRefusesNonFiniteDate()
{
    State state;
    state.history.append({"a:1", "a", "q", "x", std::numeric_limits<double>::quiet_NaN()});
    QVERIFY(StateCodec::encode(state).isEmpty());
}

// One record whose members follow `record`; the rest of the file is fixed.
static QByteArray withRecord(const QByteArray &record)
{
    return R"({"day": "2025-03-07", "today": [], "answeredToday": [], "history": [{"id": "history:12",
        "subject": "history", "question": "Why did Rome fall?", "answer": "Many reasons.", "date": 1)"
        + record + "}]}";
}

// A verdict is the one known member of a record that may be missing or wrong without costing the
// file; both read as Verdict::None.
void TestRecords::decodeVerdict_data()
{
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<Verdict>("verdict");

    QTest::newRow("absent") << QByteArray() << Verdict::None;
    QTest::newRow("right") << QByteArray(R"(, "verdict": "right")") << Verdict::Right;
    QTest::newRow("partly") << QByteArray(R"(, "verdict": "partly")") << Verdict::Partly;
    QTest::newRow("missed") << QByteArray(R"(, "verdict": "missed")") << Verdict::Missed;
    QTest::newRow("escaped name") << QByteArray(R"(, "verdict": "\u006dissed")") << Verdict::Missed;
    QTest::newRow("escaped member name") << QByteArray(R"(, "v\u0065rdict": "right")") << Verdict::Right;

    // Wrong value or type: no verdict, and the file still loads.
    QTest::newRow("other case") << QByteArray(R"(, "verdict": "Right")") << Verdict::None;
    QTest::newRow("the button's text") << QByteArray(R"(, "verdict": "Got it")") << Verdict::None;
    QTest::newRow("padded") << QByteArray(R"(, "verdict": " right")") << Verdict::None;
    // The text is "right" and one more character. A comparison that stopped at the NUL would take
    // it for a match.
    QTest::newRow("with a NUL") << QByteArray(R"(, "verdict": "right\u0000")") << Verdict::None;
    QTest::newRow("empty") << QByteArray(R"(, "verdict": "")") << Verdict::None;
    QTest::newRow("null") << QByteArray(R"(, "verdict": null)") << Verdict::None;
    QTest::newRow("number") << QByteArray(R"(, "verdict": 1)") << Verdict::None;
    QTest::newRow("boolean") << QByteArray(R"(, "verdict": true)") << Verdict::None;
    QTest::newRow("array") << QByteArray(R"(, "verdict": ["right"])") << Verdict::None;
    QTest::newRow("object") << QByteArray(R"(, "verdict": {"value": "right"})") << Verdict::None;
    // Member names are case-sensitive, so this is an unknown member beside an absent verdict.
    QTest::newRow("member name in another case") << QByteArray(R"(, "Verdict": "right")") << Verdict::None;
}

// Both readers: the fast one, and Qt's, which a file takes when its numbers need it.
void TestRecords::decodeVerdict()
{
    QFETCH(QByteArray, member);
    QFETCH(Verdict, verdict);
    const QByteArray json = withRecord(member);
    for (const auto &state : {StateCodec::decode(json), StateCodec::decodeWithQt(json)}) {
        QVERIFY(state);
        QCOMPARE(state->history.size(), 1);
        QCOMPARE(state->history[0].verdict, verdict);
        QCOMPARE(state->history[0].answer, QStringLiteral("Many reasons."));
    }
    // A number only Qt's reader takes sends the whole file down that path.
    const auto slow = StateCodec::decode(QByteArray(json).replace(R"("date": 1)", R"("date": 123456789012345678901234)"));
    QVERIFY(slow);
    QCOMPARE(slow->history[0].verdict, verdict);
}

// Compares exact bytes, so a change in spacing, member order or number format shows up here, even
// one that a decode would not notice.
void TestRecords::encodeVerdictOnlyWhenSet()
{
    State state;
    state.day = QStringLiteral("2025-03-07");
    // The first record gives no verdict and gets Verdict::None; the others cover the three values
    // that are written.
    state.history = {{"history:12", "history", "Why?", "Rome.", 763043415.5},
                     {"physics:1", "physics", "Sky?", "Blue.", 763043416, Verdict::Right},
                     {"physics:2", "physics", "Sea?", "Salt.", 763043417, Verdict::Partly},
                     {"physics:3", "physics", "Air?", "Thin.", 763043418, Verdict::Missed}};
    const QByteArray record0 = "    {\n"
                               "      \"answer\": \"Rome.\",\n"
                               "      \"date\": 763043415.5,\n"
                               "      \"id\": \"history:12\",\n"
                               "      \"question\": \"Why?\",\n"
                               "      \"subject\": \"history\"\n"
                               "    }";
    // A whole number of seconds is written without a fraction, as 763043416, and "verdict" comes
    // last because it sorts after "subject".
    const QByteArray record1 = "    {\n"
                               "      \"answer\": \"Blue.\",\n"
                               "      \"date\": 763043416,\n"
                               "      \"id\": \"physics:1\",\n"
                               "      \"question\": \"Sky?\",\n"
                               "      \"subject\": \"physics\",\n"
                               "      \"verdict\": \"right\"\n"
                               "    }";
    const QByteArray out = StateCodec::encode(state);
    QVERIFY(out.startsWith("{\n  \"answeredToday\": [],\n  \"day\": \"2025-03-07\",\n  \"history\": [\n"
                           + record0 + ",\n" + record1 + ",\n"));
    // The third record is followed by another, so its brace has a comma. The fourth, checked next,
    // closes the array and has none.
    QVERIFY(out.contains("\"subject\": \"physics\",\n      \"verdict\": \"partly\"\n    },\n"));
    QVERIFY(out.contains("\"subject\": \"physics\",\n      \"verdict\": \"missed\"\n    }\n  ],\n"));
    // Four records but three mentions: the one without a verdict gets no member at all, not an
    // empty or null one.
    QCOMPARE(out.count("verdict"), 3);
    QVERIFY(sameState(StateCodec::decode(out), state));

    // A history without verdicts is written exactly as before there were any.
    state.history.resize(1);
    QCOMPARE(StateCodec::encode(state),
             "{\n  \"answeredToday\": [],\n  \"day\": \"2025-03-07\",\n  \"history\": [\n" + record0
                 + "\n  ],\n  \"today\": []\n}\n");
}

// Faults placed where a quick start might not look: in a record that is not the last, or in the
// value of a member nobody asks for.
void TestRecords::startChecksWhatTheDecodeChecks_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    // The fault in the first of two records: the last one a start decodes whole.
    const auto inFirst = [](const char *from, const char *to) {
        return withReplaced(from, to).replace(
            "763043415.5}]", R"(763043415.5}, {"id": "history:13", "subject": "history", "question": "Q?", "answer": "A.", "date": 763043416}])");
    };
    // \x is no JSON escape. Finding that takes a look inside the string, not just a search for its
    // closing quote.
    QTest::newRow("unknown escape in an answer") << inFirst("Many reasons.", R"(Many \x reasons.)") << false;
    // The \t is resolved by the compiler, so a real tab stands in the document. JSON wants control
    // characters in strings escaped.
    QTest::newRow("raw control character in an answer") << inFirst("Many reasons.", "Many\treasons.") << false;
    QTest::newRow("short unicode escape in a question") << inFirst("Why did Rome fall?", R"(Why \u12 fall?)") << false;
    QTest::newRow("bad literal in a record's unknown member") << inFirst(R"("answer": "Many reasons.",)", R"("answer": "Many reasons.", "mood": tru,)") << false;
    // The member is unknown and its value goes unused, yet 1.2.3 is no number and the document is
    // refused all the same.
    QTest::newRow("malformed number in a record's unknown member") << inFirst(R"("answer": "Many reasons.",)", R"("answer": "Many reasons.", "mood": 1.2.3,)") << false;
    QTest::newRow("bad literal in an unknown member of the whole") << withReplaced(R"("day": "2025-03-07",)", R"("day": "2025-03-07", "mood": nul,)") << false;
    // A lone surrogate is a text another reader takes: it reads as U+FFFD, never failing the file.
    QTest::newRow("lone surrogate in a question") << inFirst(R"("question": "Why did Rome fall?")", R"("question": "Why \ud800 fall?")") << true;
}

// A start checks every record as the whole decode does, so what a start takes always decodes.
void TestRecords::startChecksWhatTheDecodeChecks()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    QCOMPARE(StateCodec::decode(json).has_value(), valid);
    QByteArray padded(json);
    padded.append(QByteArray(StateCodec::parserPadding, ' '));
    for (const std::optional<StateCodec::StateHead> &head : {StateCodec::decodeHead(json), StateCodec::decodeHeadPadded(padded)}) {
        QCOMPARE(head.has_value(), valid);
        if (!head)
            continue;
        // An accepted head must report that it checked the whole document, not just the part it
        // needed.
        QVERIFY(head->checkedWhole);
        // The accepted document was made by inFirst, so it has two records and the added one is
        // the last.
        QCOMPARE(head->historyCount, 2);
        QCOMPARE(head->lastRecord->id(), QStringLiteral("history:13"));
    }
}

void TestRecords::loneSurrogateReadsAsReplacement()
{
    const QByteArray json = withReplaced(R"("question": "Why did Rome fall?")", R"("question": "Why \ud800 fall?")");
    const std::optional<State> state = StateCodec::decode(json);
    QVERIFY(state);
    QCOMPARE(state->history.at(0).question, QString("Why ") + QChar(0xfffd) + " fall?");
    // Written back as the character it now is.
    QVERIFY(StateCodec::encode(*state).contains("Why \xef\xbf\xbd fall?"));
}

void TestRecords::unknownMembersSurviveARoundTrip()
{
    // What a newer version may write: members and a verdict this one does not know, at both levels.
    const QByteArray newer = R"({
  "aardvark": {"nested": [1, 2.50, "x"]},
  "answeredToday": [],
  "day": "2025-03-07",
  "history": [
    {
      "answer": "Many reasons.",
      "date": 763043415.5,
      "id": "history:12",
      "mood": "calm",
      "note": "Look this up \u00e9",
      "question": "Why did Rome fall?",
      "subject": "history",
      "verdict": "skipped",
      "zz": null
    },
    {
      "answer": "A.",
      "date": 763043416,
      "id": "history:13",
      "question": "Q?",
      "subject": "history",
      "verdict": "right"
    }
  ],
  "settings": {"theme": "dark"},
  "today": []
}
)";
    // Goes through decodeStored, whose StoredState carries the unknown members along to the
    // encoder.
    const std::optional<StoredState> state = StateCodec::decodeStored(newer);
    QVERIFY(state);
    // "skipped" is no verdict known here, so callers see None; the original text stays with the
    // record and is looked for in the output below.
    QCOMPARE(state->history.at(0).verdict(), Verdict::None);
    QCOMPARE(state->history.at(1).verdict(), Verdict::Right);
    const QByteArray written = StateCodec::encode(*state);
    // Every member is written back where its name falls, its value as it stood.
    for (const char *kept : {R"("aardvark": {"nested": [1, 2.50, "x"]},)", R"("mood": "calm",)",
                             R"("note": "Look this up \u00e9",)", R"("verdict": "skipped",)", R"("zz": null)",
                             R"("settings": {"theme": "dark"},)"})
        QVERIFY2(written.contains(kept), kept);
    // Reading the written document again gives an equal history, and encoding that gives the same
    // bytes, so unknown members neither pile up nor get lost over repeated saves.
    QCOMPARE(StateCodec::decodeStored(written)->history, state->history);
    QCOMPARE(StateCodec::encode(*StateCodec::decodeStored(written)), written);

    // A verdict of this version's replaces the one it did not know.
    StoredState judged = *state;
    // Set on a copy, so the state read above stays as it was. The old value has to go when the new
    // one comes in, or the record would hold two verdict members; the unknown note stays.
    judged.history.setVerdict(0, Verdict::Partly);
    const QByteArray rewritten = StateCodec::encode(judged);
    QVERIFY(!rewritten.contains("skipped"));
    QVERIFY(rewritten.contains(R"("note": "Look this up \u00e9")"));
    QCOMPARE(StateCodec::decodeStored(rewritten)->history.at(0).verdict(), Verdict::Partly);
}

// JSON parsers differ on repeated names, so the rule is fixed here for both readers: the later
// member replaces the earlier one completely, including an earlier fault.
void TestRecords::readersAgree_data()
{
    // A document, and the same without its repeats: where a member name repeats, the last counts.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("meaning");
    // An empty second column stands for a document that must be refused; readersAgree turns it
    // into nullopt.
    const QByteArray none; // refused

    QTest::newRow("day twice")
        << QByteArray(R"({"day": "a", "today": [], "answeredToday": [], "history": [], "day": "b"})")
        << QByteArray(R"({"day": "b", "today": [], "answeredToday": [], "history": []})");
    QTest::newRow("day spelled with an escape")
        << QByteArray(R"({"day": "a", "today": [], "answeredToday": [], "history": [], "d\u0061y": "b"})")
        << QByteArray(R"({"day": "b", "today": [], "answeredToday": [], "history": []})");
    // After the two replacements the document has three histories: empty, one record, empty. The
    // last wins, so the record read in between must be dropped again, and answeredToday ends as
    // ["x"].
    QTest::newRow("history twice, the last empty")
        << withRecord("").replace(R"("day": "2025-03-07")", R"("history": [], "day": "2025-03-07")").replace("}]}", R"(}], "answeredToday": ["x"], "history": []})")
        << QByteArray(R"({"day": "2025-03-07", "today": [], "answeredToday": ["x"], "history": []})");
    // The null alone would have the document refused, but the later valid list replaces it. The
    // next row turns the order round, and there the null decides.
    QTest::newRow("today invalid, then valid")
        << QByteArray(R"({"today": null, "day": "d", "answeredToday": [], "history": [], "today": [{"id": "a:1", "subject": "a", "text": "t"}]})")
        << QByteArray(R"({"day": "d", "answeredToday": [], "history": [], "today": [{"id": "a:1", "subject": "a", "text": "t"}]})");
    QTest::newRow("today valid, then invalid")
        << QByteArray(R"({"today": [], "day": "d", "answeredToday": [], "history": [], "today": null})") << none;
    QTest::newRow("question text twice")
        << QByteArray(R"({"day": "d", "answeredToday": [], "history": [], "today": [{"text": "old", "id": "a:1", "subject": "a", "text": "new"}]})")
        << QByteArray(R"({"day": "d", "answeredToday": [], "history": [], "today": [{"id": "a:1", "subject": "a", "text": "new"}]})");

    QTest::newRow("answer twice") << withRecord(R"(, "answer": "Second thoughts.")")
                                  << withRecord("").replace("Many reasons.", "Second thoughts.");
    QTest::newRow("date twice") << withRecord(R"(, "date": 2.5)") << withRecord("").replace(R"("date": 1)", R"("date": 2.5)");
    QTest::newRow("date twice, the last a string") << withRecord(R"(, "date": "2001-01-01")") << none;
    // The string is put in before the id, so the record's usual "date": 1 comes later and counts.
    QTest::newRow("date a string, then a number")
        << withRecord("").replace(R"("id": "history:12")", R"("date": "x", "id": "history:12")")
        << withRecord("");
    QTest::newRow("id twice") << withRecord(R"(, "id": "history:13")")
                              << withRecord("").replace("history:12", "history:13");
    QTest::newRow("verdict twice") << withRecord(R"(, "verdict": "right", "verdict": "missed")")
                                   << withRecord(R"(, "verdict": "missed")");
    // The last member counts even if its value is wrong: 3 is no verdict, so the earlier "right"
    // is cleared and None remains.
    QTest::newRow("verdict, then a wrong one") << withRecord(R"(, "verdict": "right", "verdict": 3)")
                                               << withRecord("");
    QTest::newRow("verdict wrong, then right") << withRecord(R"(, "verdict": "nope", "verdict": "partly")")
                                               << withRecord(R"(, "verdict": "partly")");

    // Other places where two readers could part.
    QTest::newRow("negative zero date") << withRecord(R"(, "date": -0.0)") << withRecord("").replace(R"("date": 1)", R"("date": 0)");
    // 18446744073709551615 is 2^64 - 1, which fits an unsigned 64-bit integer but not a signed
    // one. The nearest double is 2^64, spelled 1.8446744073709552e19 in the second column.
    QTest::newRow("integer past 64 bits")
        << withRecord(R"(, "date": 18446744073709551615)")
        << withRecord("").replace(R"("date": 1)", R"("date": 1.8446744073709552e19)");
}

void TestRecords::readersAgree()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, meaning);
    const std::optional<State> expected = meaning.isEmpty() ? std::nullopt : StateCodec::decode(meaning);
    // A second column that failed to decode would look just like an expected refusal and hide a
    // mistake in the table, so one that is given has to load.
    QVERIFY(meaning.isEmpty() || expected);
    // The whole decode, Qt's reader and, further down, the start's readings all have to arrive at
    // the one expected state, or all refuse.
    QVERIFY(sameState(StateCodec::decode(json), expected));
    QVERIFY(sameState(StateCodec::decodeWithQt(json), expected));
    QVERIFY(headAgrees(json));
}

// The second column names the place that was changed and has to be one of the words the test's
// lambda knows; any other word is taken for the subject.
void TestRecords::textsReadAlikeEverywhere_data()
{
    // A text as the file spells it at one place, and what it reads as there.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("expected");
    const QString mark(QChar(0xfeff));
    const QString replacement(QChar(0xfffd));
    // Takes the new text as a QByteArray but passes it on as a plain C string, so it would end at
    // the first NUL byte.
    const auto at = [](const char *from, const QByteArray &to) { return withReplaced(from, to.constData()); };
    // A leading U+FEFF is a character of the text, raw or escaped.
    QTest::newRow("answer beginning with a raw mark") << at("Many reasons.", "\xef\xbb\xbfMany reasons.") << "answer" << mark + "Many reasons.";
    QTest::newRow("answer beginning with an escaped mark") << at("Many reasons.", "\\ufeffMany reasons.") << "answer" << mark + "Many reasons.";
    // Nothing but marks: dropping one leading mark would leave one, dropping both would leave an
    // empty text.
    QTest::newRow("answer of two marks") << at("Many reasons.", "\xef\xbb\xbf\xef\xbb\xbf") << "answer" << mark + mark;
    QTest::newRow("question beginning with a raw mark") << at(R"("question": "Why)", "\"question\": \"\xef\xbb\xbfWhy") << "question" << mark + "Why did Rome fall?";
    QTest::newRow("question beginning with an escaped mark") << at(R"("question": "Why)", R"("question": "\uFEFFWhy)") << "question" << mark + "Why did Rome fall?";
    // The literal is split after \xbf because a hex escape takes in all the hex digits that
    // follow, and the 2025 of the day would become part of it. The other rows go on with a letter
    // that is no hex digit.
    QTest::newRow("day beginning with a raw mark") << at("\"2025-03-07\"", "\"\xef\xbb\xbf" "2025-03-07\"") << "day" << mark + "2025-03-07";
    QTest::newRow("day beginning with an escaped mark") << at("\"2025-03-07\"", R"("\ufeff2025-03-07")") << "day" << mark + "2025-03-07";
    QTest::newRow("today's text beginning with a mark") << at(R"("text": "Why)", "\"text\": \"\xef\xbb\xbfWhy") << "today" << mark + "Why did Rome fall?";
    // Only the record's subject is followed by "question", so the search string leaves the subject
    // in today alone.
    QTest::newRow("subject beginning with a mark") << at(R"("subject": "history", "question")", "\"subject\": \"\xef\xbb\xbfhistory\", \"question\"") << "subject" << mark + "history";
    // A lone surrogate escape is U+FFFD wherever it stands, never a reason to refuse the file.
    QTest::newRow("lone surrogate in a day") << at("\"2025-03-07\"", R"("2025-03-07\ud800")") << "day" << "2025-03-07" + replacement;
    QTest::newRow("lone surrogate in today's text") << at(R"("text": "Why)", R"("text": "\udc00Why)") << "today" << replacement + "Why did Rome fall?";
    QTest::newRow("lone surrogate in a record's id") << at(R"("id": "history:12", "subject": "history", "question")", R"("id": "history:12\ud800", "subject": "history", "question")") << "id" << "history:12" + replacement;
    QTest::newRow("lone surrogate in a subject") << at(R"("subject": "history", "question")", R"("subject": "hi\ud800story", "question")") << "subject" << "hi" + replacement + "story";
    QTest::newRow("lone surrogate in an answered id") << at(R"(["history:12"])", R"(["history:12\ud83d"])") << "answered" << "history:12" + replacement;
}

// Every reader of the file (the whole decode, the start's, Qt's, the texts as memory holds
// them) reads a text alike, and a save writes back what was read.
void TestRecords::textsReadAlikeEverywhere()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, place);
    QFETCH(QString, expected);
    // Picks out the text that the row changed. value(0) gives a default element for an empty list,
    // so a missing entry fails the comparison instead of reading out of range.
    const auto value = [&place](const State &state) {
        if (place == QLatin1String("day"))
            return state.day;
        if (place == QLatin1String("today"))
            return state.today.value(0).text;
        if (place == QLatin1String("answered"))
            return state.answeredToday.value(0);
        const AnswerRecord r = state.history.value(0);
        return place == QLatin1String("answer") ? r.answer : place == QLatin1String("question") ? r.question
            : place == QLatin1String("id") ? r.id : r.subject;
    };
    const std::optional<State> state = StateCodec::decode(json);
    QVERIFY(state);
    QCOMPARE(value(*state), expected);
    // The row names a single place, but the two readers are compared over the whole state, so
    // damage to a neighbouring text is found too.
    QVERIFY(sameState(state, StateCodec::decodeWithQt(json)));
    QVERIFY(headAgrees(json));
    const std::optional<StoredState> stored = StateCodec::decodeStored(json);
    QVERIFY(stored);
    // The stored form turns its text into a QString when asked, by another route than the whole
    // decode, so both are compared.
    QCOMPARE(stored->history.at(0).answer(), state->history.at(0).answer);
    QCOMPARE(stored->history.at(0).question(), state->history.at(0).question);
    const QByteArray saved = StateCodec::encode(*state);
    const std::optional<State> again = StateCodec::decode(saved);
    QVERIFY(again);
    // After a save the mark or the replacement character must still be there: one load and one
    // save may not wear the text down.
    QCOMPARE(value(*again), expected);
    QVERIFY(sameState(again, StateCodec::decodeWithQt(saved)));
}

void TestRecords::longNumbersReadAsWritten_data()
{
    QTest::addColumn<QByteArray>("date");
    // Past 19 significant digits the fast parser's own path misread some numbers.
    QTest::newRow("a half with twenty zeros") << QByteArray("0.5000000000000000000000");
    QTest::newRow("a negative half with twenty zeros") << QByteArray("-0.5000000000000000000000");
    QTest::newRow("a date with twenty zeros") << QByteArray("763043415.50000000000000000000");
    QTest::newRow("thirty digits") << QByteArray("0.123456789012345678901234567890");
    // 22 digits scaled down by 13 places give about 123456789.01, so both the surplus digits and
    // the exponent have to be taken into account.
    QTest::newRow("long, with an exponent") << QByteArray("1234567890123456789012e-13");
    // Exactly at the limit of 19 digits, where the other rows with trailing zeros are past it.
    QTest::newRow("nineteen digits") << QByteArray("0.5000000000000000000");
    // Many digits, but only the 5 is significant: the value is 5e-25.
    QTest::newRow("leading zeros do not count") << QByteArray("0.0000000000000000000000005");
}

void TestRecords::longNumbersReadAsWritten()
{
    QFETCH(QByteArray, date);
    const QByteArray json = withReplaced("763043415.5", date.constData());
    bool ok = false;
    const double expected = date.toDouble(&ok);
    QVERIFY(ok);
    // Compares bit patterns, so a result that is off by the last bit, or has the wrong sign on
    // zero, fails.
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const std::optional<State> state = StateCodec::decode(json);
    QVERIFY(state);
    // Seventeen significant digits are enough to tell any two doubles apart, so the message shows
    // a difference that a shorter form would round away.
    QVERIFY2(same(state->history.first().date, expected), qPrintable(QString::number(state->history.first().date, 'g', 17)));
    QVERIFY(sameState(state, StateCodec::decodeWithQt(json)));
    const std::optional<StateCodec::StateHead> head = StateCodec::decodeHead(json);
    QVERIFY(head && head->lastRecord);
    // The document has one record, which is therefore also the last, so the start's reading of its
    // date can be checked against the same value.
    QVERIFY(same(head->lastRecord->date(), expected));
    // And written back as the same value.
    const std::optional<State> again = StateCodec::decode(StateCodec::encode(*state));
    QVERIFY(again);
    QVERIFY(same(again->history.first().date, expected));
}

// Dates are seconds from the reference instant, which lies 978307200 seconds after the Unix epoch;
// results are milliseconds from the epoch, held to the range of qint64.
void TestRecords::toUnixMSecs_data()
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    constexpr double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("date");
    QTest::addColumn<qint64>("msecs");

    QTest::newRow("reference instant") << 0.0 << qint64(978307200000);
    QTest::newRow("a March noon") << 763043415.5 << qint64(1741350615500);
    QTest::newRow("the Unix epoch") << -978307200.0 << qint64(0);
    // 1.5 seconds before the epoch give -1500, so negative results keep their fraction as well.
    QTest::newRow("before the epoch") << -978307201.5 << qint64(-1500);
    // Just inside: 9.2e15 + 978307200 seconds are 9200000978307200000 milliseconds, and qint64
    // ends at about 9.223e18. The next row would need 9.3e18 and gets the largest value instead.
    QTest::newRow("within range") << 9.2e15 << qint64(9200000978307200000);
    QTest::newRow("past the last millisecond") << 9.3e15 << max;
    QTest::newRow("huge") << 1e308 << max;
    QTest::newRow("largest double") << std::numeric_limits<double>::max() << max;
    QTest::newRow("infinity") << inf << max;
    QTest::newRow("before the first millisecond") << -9.3e15 << min;
    QTest::newRow("huge negative") << -1e308 << min;
    QTest::newRow("negative infinity") << -inf << min;
    // NaN compares false with everything, so a range check alone doesn't settle it. The expected
    // result is that of date 0, the reference instant.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(978307200000);
}

// Dates come from a file anyone can edit: every double must convert, none by a cast out of range.
void TestRecords::toUnixMSecs()
{
    QFETCH(double, date);
    QFETCH(qint64, msecs);
    QCOMPARE(ReferenceDate::toUnixMSecs(date), msecs);
}

// A StoredRecord built in memory and one decoded from a file have to hold the same bytes for the
// same text, so that either can be compared or written without converting.
void TestRecords::storedTextsReadBackAsWritten()
{
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    const AnswerRecord record{"physics:1", "physics", text, text, 763043415.25, Verdict::Partly};
    const StoredRecord stored(record);
    QCOMPARE(stored.answer(), readBack);
    QCOMPARE(stored.question(), readBack);
    // Held as the file holds it: a decode of the encoded file keeps the same bytes.
    State state;
    state.day = QStringLiteral("2025-03-07");
    state.history = {record};
    const QByteArray bytes = StateCodec::encode(state);
    const std::optional<StoredState> decoded = StateCodec::decodeStored(bytes);
    QVERIFY(decoded);
    QCOMPARE(decoded->history.size(), 1);
    // Compares the escaped JSON form and not the decoded text, which could be equal for two
    // different spellings.
    QCOMPARE(decoded->history.at(0).answerJson(), stored.answerJson());
    // The bytes were written from a State, and encoding the StoredState must give them again, so
    // the two encoders may not drift apart.
    QCOMPARE(StateCodec::encode(*decoded), bytes);
}

void TestRecords::storedTextsReadBackAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("plain") << "Light scatters" << "Light scatters";
    QTest::newRow("quotes and backslashes") << "a \"b\" \\ c /" << "a \"b\" \\ c /";
    QTest::newRow("controls") << QString("line\nnext\ttab\r\b\f") + QChar(0x01) << QString("line\nnext\ttab\r\b\f") + QChar(0x01);
    QTest::newRow("non-ASCII") << "été · 日本 · Ж" << "été · 日本 · Ж";
    QTest::newRow("outside the BMP") << QString::fromUcs4(U"emoji \U0001F600") << QString::fromUcs4(U"emoji \U0001F600");
    // A lone surrogate has no UTF-8 form: it is written as QString::toUtf8 writes it.
    QTest::newRow("lone surrogate") << QString(QChar(0xd800)) + "x" << "?x";
}

// Tests the unescaping by itself, on the text between the quotes, without a document around it.
void TestRecords::escapesReadAsTheyStand()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, text);
    QCOMPARE(JsonText::unescaped(json), text);
}

void TestRecords::escapesReadAsTheyStand_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QByteArray("abc") << "abc";
    QTest::newRow("simple") << QByteArray("a\\nb\\\"c\\/") << "a\nb\"c/";
    QTest::newRow("unicode escape") << QByteArray("caf\\u00e9") << "café";
    // The two escapes together name a single character outside the BMP, so they have to be joined
    // before the check for lone halves.
    QTest::newRow("surrogate pair") << QByteArray("\\ud83d\\ude00") << QString::fromUcs4(U"\U0001F600");
    QTest::newRow("lone high surrogate") << QByteArray("a\\ud800b") << QString("a") + QChar(0xfffd) + "b";
    QTest::newRow("lone low surrogate") << QByteArray("\\udc00") << QString(QChar(0xfffd));
    QTest::newRow("cut short") << QByteArray("x\\u12") << QString("x") + QChar(0xfffd) + "12";
}

// The second column is the spelling kept in memory. Since it is the encoder's own, equal texts
// have equal bytes, however the file spelled them.
void TestRecords::textsHeldInTheEncodersForm_data()
{
    QTest::addColumn<QByteArray>("inFile");
    QTest::addColumn<QByteArray>("held");
    // What the encoder writes is held as it stands.
    QTest::newRow("line break") << QByteArray(R"(a\nb)") << QByteArray(R"(a\nb)");
    QTest::newRow("quote and backslash") << QByteArray(R"(\"x\\)") << QByteArray(R"(\"x\\)");
    QTest::newRow("control without a short escape") << QByteArray(R"(\u001f\u0000)") << QByteArray(R"(\u001f\u0000)");
    // Another writer's spelling of the same text is held as the encoder would write it.
    QTest::newRow("escaped solidus") << QByteArray(R"(a\/b)") << QByteArray("a/b");
    QTest::newRow("upper-case hex") << QByteArray(R"(\u001F)") << QByteArray(R"(\u001f)");
    QTest::newRow("control with a short escape") << QByteArray(R"(\u000a)") << QByteArray(R"(\n)");
    QTest::newRow("escaped letter") << QByteArray(R"(caf\u00e9 \u0041)") << QByteArray("café A");
    // (Qt's own reader takes a lone surrogate otherwise; see loneSurrogateReadsAsReplacement.)
    QTest::newRow("lone surrogate") << QByteArray(R"(\ud800)") << QByteArray("\xef\xbf\xbd");
    // The first escape is already in the right form and the second is not, so the text has to be
    // rewritten after a part of it has passed, without losing or doubling that part.
    QTest::newRow("canonical then not") << QByteArray(R"(a\n\/)") << QByteArray(R"(a\n/)");
}

// Two records of one question, so that the second finds the first one's texts.
void TestRecords::textsHeldInTheEncodersForm()
{
    QFETCH(QByteArray, inFile);
    QFETCH(QByteArray, held);
    const QByteArray record = R"({"id": "physics:1", "subject": "physics", "question": ")" + inFile + R"(", "answer": ")"
        + inFile + R"(", "date": 763043415})";
    const QByteArray json = R"({"day": "2025-03-07", "today": [], "answeredToday": [], "history": [)" + record + ", "
        + record + "]}";
    const std::optional<StoredState> decoded = StateCodec::decodeStored(json);
    QVERIFY(decoded);
    QCOMPARE(decoded->history.size(), 2);
    // Both records are checked, since the second may take its texts from the first and must not
    // end up with another spelling.
    for (qsizetype i = 0; i < 2; ++i) {
        QCOMPARE(decoded->history.at(i).questionJson(), held);
        QCOMPARE(decoded->history.at(i).answerJson(), held);
    }
    // Unescaping the held form and escaping it again must give the same bytes, which ties JsonText
    // to what the decoder keeps.
    QCOMPARE(JsonText::escaped(decoded->history.at(0).answer()), held);
    if (!inFile.contains("\\ud8"))
        QVERIFY(sameState(StateCodec::decode(json), StateCodec::decodeWithQt(json)));
}

void TestRecords::textsHeldAsTheEncoderWritesThem_data()
{
    QTest::addColumn<QByteArray>("inFile");
    QTest::addColumn<QByteArray>("held");
    // Taken as they stand.
    QTest::newRow("plain") << QByteArray("Light scatters") << QByteArray("Light scatters");
    QTest::newRow("short escapes") << QByteArray(R"(a\nb\"c\\d\te\r\b\f)") << QByteArray(R"(a\nb\"c\\d\te\r\b\f)");
    QTest::newRow("control without a short escape") << QByteArray(R"(x\u001fy\u0001)") << QByteArray(R"(x\u001fy\u0001)");
    QTest::newRow("non-ASCII") << QByteArray("été · 日本") << QByteArray("été · 日本");
    // Made what the encoder writes.
    QTest::newRow("escaped slash") << QByteArray(R"(a\/b\n)") << QByteArray(R"(a/b\n)");
    QTest::newRow("escaped letter") << QByteArray(R"(caf\u00e9 \u0041\n)") << QByteArray("café A\\n");
    QTest::newRow("upper-case hex") << QByteArray(R"(x\u001Fy)") << QByteArray(R"(x\u001fy)");
    QTest::newRow("long form of a short escape") << QByteArray(R"(a\u000ab\u0009)") << QByteArray(R"(a\nb\t)");
    QTest::newRow("lone surrogate") << QByteArray(R"(a\ud800)") << QByteArray("a\xef\xbf\xbd");
}

// The texts as a save writes them, whatever escapes the file used; records of one question
// share its id, subject and wording.
void TestRecords::textsHeldAsTheEncoderWritesThem()
{
    QFETCH(QByteArray, inFile);
    QFETCH(QByteArray, held);
    // Three records with one id: the first two have the same wording, the third another. They show
    // when the asked question is shared and when it is not.
    const QByteArray json = R"({"day": "2025-03-07", "today": [], "answeredToday": [], "history": [
        {"id": "history:12", "subject": "history", "question": ")" + inFile + R"(", "answer": ")" + inFile
        + R"(", "date": 1},
        {"id": "history:12", "subject": "history", "question": ")" + inFile + R"(", "answer": "B.", "date": 2},
        {"id": "history:12", "subject": "history", "question": "Reworded?", "answer": "C.", "date": 3}]})";
    const std::optional<StoredState> decoded = StateCodec::decodeStored(json);
    QVERIFY(decoded);
    QCOMPARE(decoded->history.size(), 3);
    const StoredRecord &first = decoded->history.at(0);
    QCOMPARE(first.answerJson(), held);
    QCOMPARE(first.questionJson(), held);
    QCOMPARE(first.answerJson(), JsonText::escaped(first.answer()));
    // Compares addresses, not contents: two records with the same id, subject and wording have to
    // point at one object, so a question answered often takes up memory once.
    QCOMPARE(first.sharedAsked().data(), decoded->history.at(1).sharedAsked().data());
    QCOMPARE(decoded->history.at(1).questionJson(), held);
    // The id alone is not enough for sharing. A reworded question gets its own object, or the old
    // record would show the new wording or the other way round.
    QVERIFY(first.sharedAsked().data() != decoded->history.at(2).sharedAsked().data());
    QCOMPARE(decoded->history.at(2).questionJson(), QByteArray("Reworded?"));
    QCOMPARE(decoded->history.at(2).id(), QStringLiteral("history:12"));
}

// Supplies main() with a QCoreApplication and no GUI, so the tests run without a display. The moc
// include has to follow, because a class with Q_OBJECT declared in a source file needs its
// generated code in that same file.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
