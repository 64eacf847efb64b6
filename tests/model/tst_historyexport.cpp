/*
 * Checks what HistoryExport makes of answer records: ISO dates, Markdown, CSV, JSON and Anki
 * notes. fixture() supplies a shared history, at() turns a zone's wall-clock time into the stored
 * number of seconds, and in() gives the exporter the zone to write dates in. Markdown and CSV are
 * compared byte for byte, JSON is parsed back, and CSV and Anki text are also read by a python3
 * process, which has to be installed. Expected lists are matched to the fixture by index, so
 * adding, removing or moving a record there means editing the lists in several tests.
 */
#include "model/HistoryExport.h"
#include "support/Files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

// The zone is built once and captured by value, because the returned function outlives this call.
// Passing a fixed zone keeps the expected texts independent of the time zone of the machine that
// runs the tests.
HistoryExport::LocalTime in(const char *zone)
{
    const QTimeZone tz(zone);
    return [tz](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, tz); };
}

// Goes through Unix milliseconds: 09:30 in Berlin on 2026-12-21 is 08:30 UTC, and that instant is
// then counted in seconds from 2001-01-01T00:00 UTC, the zero of ReferenceDate. Parts of a second
// survive as the fraction of the double.
double at(const char *zone, QDate day, QTime time)
{
    return ReferenceDate::fromUnixMSecs(QDateTime(day, time, QTimeZone(zone)).toMSecsSinceEpoch());
}

double inBerlin(QDate day, QTime time)
{
    return at("Europe/Berlin", day, time);
}

// Oldest first, as the history holds it: a summer day, two winter days (one with two answers),
// and a date no four-digit year can write.
QList<AnswerRecord> fixture()
{
    // The leading @, = and - set off the CSV formula guard, and the =, -, #, *, < and > need
    // escapes in Markdown. 18:05:59.999 shows whether a time is cut or rounded, and the two
    // line-ending styles show which forms keep a carriage return. The last date, 1e300 seconds,
    // stands for an unknown one.
    return {
        {"biology:4", "biology", "What does a ribosome do?", "@home\tit reads mRNA; +1 for tRNA",
         inBerlin(QDate(2026, 7, 1), QTime(12, 0)), Verdict::None},
        {"history:3", "history", "Why did Rome fall?", "Many reasons.\nTaxes, plague and \"bad\" emperors.\n\nAnd *more*.",
         inBerlin(QDate(2026, 12, 20), QTime(18, 5, 59, 999)), Verdict::Right},
        {"physics:1", "physics", "Why, then, is the sky blue?", "=SUM(A1:A2) of scattering",
         inBerlin(QDate(2026, 12, 21), QTime(9, 30)), Verdict::Partly},
        {"geography:7", "geography", "Où est Zürich? 日本は?", "-40 degrees\r\nis the same in °C and °F",
         inBerlin(QDate(2026, 12, 21), QTime(10, 0, 0, 250)), Verdict::Missed},
        {"markets:2", "markets", "# What moved markets in 1873?", "1. Vienna\n- New York\n> quote <b>", 1e300,
         Verdict::None},
    };
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot with a partner ending in _data
// runs once for each row that the partner adds.
class TestHistoryExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isoDate_data();
    void isoDate();
    void markdown();
    void markdownOfNoAnswers();
    void csv();
    void csvFields_data();
    void csvFields();
    void csvReadsBackInPython();
    void json();
    void ankiReadsBackWithItsColumns();
    void gradeTravels();
    void ankiNotePerQuestion_data();
    void ankiNotePerQuestion();
};

void TestHistoryExport::isoDate_data()
{
    // The date is in seconds from the reference instant, as records store it. An empty iso means
    // that the date can't be written.
    QTest::addColumn<double>("date");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<bool>("withMSecs");
    QTest::addColumn<QString>("iso");

    const QDate winter(2026, 12, 21);
    const QTime morning(9, 30, 0, 250);
    // The time carries 250 milliseconds that must vanish here, since withMSecs is false; the
    // "milliseconds" row below writes the same instant with .250.
    QTest::newRow("winter") << inBerlin(winter, morning) << QByteArray("Europe/Berlin") << false
                            << "2026-12-21T09:30:00+01:00";
    QTest::newRow("summer time") << inBerlin(QDate(2026, 7, 1), morning) << QByteArray("Europe/Berlin") << false
                                 << "2026-07-01T09:30:00+02:00";
    QTest::newRow("milliseconds") << inBerlin(winter, morning) << QByteArray("Europe/Berlin") << true
                                  << "2026-12-21T09:30:00.250+01:00";
    QTest::newRow("UTC") << at("UTC", winter, morning) << QByteArray("UTC") << false << "2026-12-21T09:30:00+00:00";
    QTest::newRow("west of UTC") << at("America/New_York", winter, morning) << QByteArray("America/New_York")
                                 << false << "2026-12-21T09:30:00-05:00";
    QTest::newRow("half hour") << at("Asia/Kolkata", winter, morning) << QByteArray("Asia/Kolkata") << false
                               << "2026-12-21T09:30:00+05:30";
    // Chatham is on daylight time in December, hence +13:45 and not its standard +12:45.
    QTest::newRow("quarter hour") << at("Pacific/Chatham", winter, morning) << QByteArray("Pacific/Chatham")
                                  << false << "2026-12-21T09:30:00+13:45";
    // 23:30 UTC plus nine hours is 08:30 on the next day, so the day has to come from the zone and
    // not from UTC.
    QTest::newRow("a local day other than UTC's") << at("UTC", winter, QTime(23, 30)) << QByteArray("Asia/Tokyo")
                                                  << false << "2026-12-22T08:30:00+09:00";
    // Berlin kept local mean time in 1850, 53 minutes and 28 seconds ahead of UTC. An ISO offset
    // has no place for the seconds, so noon is written as 12:00:00 less 0:53:28, which is 11:06:32
    // with offset +00:00.
    QTest::newRow("offset to the second, written in UTC")
        << inBerlin(QDate(1850, 1, 1), QTime(12, 0)) << QByteArray("Europe/Berlin") << false
        << "1850-01-01T11:06:32+00:00";
    // 978307200 seconds are the 11323 days from 1970 to 2001, so this negative date lands exactly
    // on the Unix epoch.
    QTest::newRow("before the reference instant") << -978307200.0 << QByteArray("UTC") << true
                                                  << "1970-01-01T00:00:00.000+00:00";
    // This row and the next are one second apart and mark the upper limit: the year must fit in
    // four digits.
    QTest::newRow("last second of year 9999") << at("UTC", QDate(9999, 12, 31), QTime(23, 59, 59))
                                              << QByteArray("UTC") << false << "9999-12-31T23:59:59+00:00";
    QTest::newRow("year 10000: unknown") << at("UTC", QDate(10000, 1, 1), QTime(0, 0)) << QByteArray("UTC") << false
                                         << QString();
    // A signed 64-bit count of milliseconds ends near 9.2e18, so 1e300 has to be caught before it
    // is converted to an integer; the row below does the same for the negative side.
    QTest::newRow("past 64-bit milliseconds: unknown") << 1e300 << QByteArray("Europe/Berlin") << false << QString();
    QTest::newRow("far before: unknown") << -1e300 << QByteArray("Europe/Berlin") << false << QString();
}

void TestHistoryExport::isoDate()
{
    QFETCH(double, date);
    QFETCH(QByteArray, zone);
    QFETCH(bool, withMSecs);
    QFETCH(QString, iso);
    // Stops with a clear failure when the system's zone data lacks the zone, before a wrong offset
    // could look like a formatting error.
    QVERIFY(QTimeZone(zone).isValid());
    QCOMPARE(HistoryExport::isoDate(date, in(zone.constData()), withMSecs), iso);
}

void TestHistoryExport::markdown()
{
    // Days run newest first, but answers within a day stay oldest first, so 09:30 comes before
    // 10:00. The unknown date closes the text although it is also last in the history, so the
    // order is not a plain reversal. Times are cut to the minute: 18:05:59.999 gives 18:05.
    // Escapes go where a character could act as markup, as in "1\. Vienna", while the + in the
    // middle of a line stays bare. A blank line in an answer becomes a lone > so that the quote
    // isn't broken in two.
    const QByteArray expected = R"(# Pondly answers

## 2026-12-21

### Why, then, is the sky blue?

*physics, 09:30*

> \=SUM(A1:A2) of scattering

Verdict: Partly

### Où est Zürich? 日本は?

*geography, 10:00*

> \-40 degrees
> is the same in °C and °F

Verdict: Missed

## 2026-12-20

### Why did Rome fall?

*history, 18:05*

> Many reasons.
> Taxes, plague and "bad" emperors.
>
> And \*more\*.

Verdict: Got it

## 2026-07-01

### What does a ribosome do?

*biology, 12:00*

> @home	it reads mRNA; +1 for tRNA

Verdict: none

## Unknown date

### \# What moved markets in 1873?

*markets*

> 1\. Vienna
> \- New York
> \> quote \<b\>

Verdict: none
)";
    QCOMPARE(HistoryExport::markdown(fixture(), in("Europe/Berlin")), expected);
}

void TestHistoryExport::markdownOfNoAnswers()
{
    // With no records the heading stays and a sentence takes the place of the days.
    QCOMPARE(HistoryExport::markdown({}, in("UTC")), QByteArray("# Pondly answers\n\nNo answers yet.\n"));
}

void TestHistoryExport::csv()
{
    // Rows keep the history's order and end in CRLF, while line ends inside an answer stay as they
    // were typed. An unknown date and a missing verdict are empty fields. The guard looks at the
    // start of the field only: "- New York" on the second line of an answer gets no apostrophe,
    // and neither does a question that starts with #.
    const QByteArray expected =
        "date,subject,id,question,answer,verdict,remember\r\n"
        "2026-07-01T12:00:00.000+02:00,biology,biology:4,What does a ribosome do?,'@home\tit reads mRNA; +1 for tRNA,,\r\n"
        "2026-12-20T18:05:59.999+01:00,history,history:3,Why did Rome fall?,"
        "\"Many reasons.\nTaxes, plague and \"\"bad\"\" emperors.\n\nAnd *more*.\",right,\r\n"
        "2026-12-21T09:30:00.000+01:00,physics,physics:1,\"Why, then, is the sky blue?\",'=SUM(A1:A2) of scattering,partly,\r\n"
        "2026-12-21T10:00:00.250+01:00,geography,geography:7,Où est Zürich? 日本は?,"
        "\"'-40 degrees\r\nis the same in °C and °F\",missed,\r\n"
        ",markets,markets:2,# What moved markets in 1873?,\"1. Vienna\n- New York\n> quote <b>\",,\r\n";
    QCOMPARE(HistoryExport::csv(fixture(), in("Europe/Berlin")), expected);
    // An empty history still gives the header row, so a reader finds the same columns.
    QCOMPARE(HistoryExport::csv({}, in("UTC")), QByteArray("date,subject,id,question,answer,verdict,remember\r\n"));
}

void TestHistoryExport::csvFields_data()
{
    // Each row pairs an answer with the exact bytes of its CSV field, enclosing quotes included.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("field");

    QTest::newRow("plain") << "Blue light scatters." << QByteArray("Blue light scatters.");
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("comma") << "a, b" << QByteArray("\"a, b\"");
    QTest::newRow("quote") << "say \"hi\"" << QByteArray("\"say \"\"hi\"\"\"");
    QTest::newRow("line feed") << "a\nb" << QByteArray("\"a\nb\"");
    QTest::newRow("carriage return inside") << "a\rb" << QByteArray("\"a\rb\"");

    // What a spreadsheet would run as a formula.
    QTest::newRow("equals") << "=1+1" << QByteArray("'=1+1");
    QTest::newRow("plus") << "+1" << QByteArray("'+1");
    QTest::newRow("minus") << "-1" << QByteArray("'-1");
    QTest::newRow("at") << "@SUM(A1)" << QByteArray("'@SUM(A1)");
    // A leading tab gets the apostrophe but no quotes, since a tab doesn't part fields here.
    QTest::newRow("tab") << "\t=1" << QByteArray("'\t=1");
    // Both rules apply: the apostrophe goes first, inside the quotes, and the quotes are there
    // because of the carriage return.
    QTest::newRow("carriage return first") << "\r=1" << QByteArray("\"'\r=1\"");
    // The guard is added to the text before quoting, so the apostrophe follows the opening quote
    // and each inner quote is doubled.
    QTest::newRow("formula with a comma") << "=HYPERLINK(\"x\",\"y\")"
                                         << QByteArray("\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\"");
    // An equals sign counts only as the very first character; the row after this one shows that a
    // blank before it is enough to leave the field alone.
    QTest::newRow("equals later") << "a=b" << QByteArray("a=b");
    QTest::newRow("blank first") << " =1" << QByteArray(" =1");
}

void TestHistoryExport::csvFields()
{
    QFETCH(QString, answer);
    QFETCH(QByteArray, field);
    // Date 0 is the reference instant itself, which gives the fixed 2001-01-01 at the start of the
    // expected row.
    const AnswerRecord record{"a:1", "a", "q", answer, 0};
    // Drops the header and puts the rest together again, so line feeds inside the answer survive:
    // "a\nb" is split in two by split() and restored by join().
    const QByteArray row = HistoryExport::csv({record}, in("UTC")).split('\n').mid(1).join('\n');
    QCOMPARE(row, "2001-01-01T00:00:00.000+00:00,a,a:1,q," + field + ",,\r\n");
}

// A real CSV reader, strict, gets every field back as written, with the formula guard.
void TestHistoryExport::csvReadsBackInPython()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("history.csv");
    QVERIFY(writeFile(path, HistoryExport::csv(fixture(), in("Europe/Berlin"))));

    QProcess python;
    // PONDLY_SOURCE_DIR has to be a string literal, because it is joined with the script's path at
    // compile time.
    python.start(QStringLiteral("python3"), {QStringLiteral(PONDLY_SOURCE_DIR "/tests/model/read_csv.py"), path});
    // False when python3 can't be started as well as when it takes over 30 seconds. The exit code
    // means something only after this has passed.
    QVERIFY2(python.waitForFinished(30000), "python3 did not run");
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();

    QList<QStringList> expected = {{"date", "subject", "id", "question", "answer", "verdict", "remember"}};
    // The verdicts and answers are listed by hand, in the fixture's order, so that the expected
    // apostrophes don't come from the code under test.
    const QStringList verdicts = {"", "right", "partly", "missed", ""};
    const QStringList answers = {"'@home\tit reads mRNA; +1 for tRNA",
                                 "Many reasons.\nTaxes, plague and \"bad\" emperors.\n\nAnd *more*.",
                                 "'=SUM(A1:A2) of scattering", "'-40 degrees\r\nis the same in °C and °F",
                                 "1. Vienna\n- New York\n> quote <b>"};
    const QList<AnswerRecord> history = fixture();
    for (qsizetype i = 0; i < history.size(); ++i) {
        const AnswerRecord &r = history[i];
        // The date column carries milliseconds, and isoDate gives an empty string for the last
        // record, just as its CSV field is empty.
        expected.append({HistoryExport::isoDate(r.date, in("Europe/Berlin"), true), r.subject, r.id, r.question,
                         answers[i], verdicts[i], ""});
    }
    // Six rows, the header and five records. Comparing sizes first keeps the loop within both
    // lists, and output that isn't JSON fails here as an empty array.
    QCOMPARE(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(rows[i].toVariant().toStringList(), expected[i]);
}

void TestHistoryExport::json()
{
    const QList<AnswerRecord> history = fixture();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(HistoryExport::json(history, in("Europe/Berlin")), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray records = doc.array();
    QCOMPARE(records.size(), history.size());

    const QStringList dates = {"2026-07-01T12:00:00.000+02:00", "2026-12-20T18:05:59.999+01:00",
                               "2026-12-21T09:30:00.000+01:00", "2026-12-21T10:00:00.250+01:00", ""};
    const QStringList verdicts = {"", "right", "partly", "missed", ""};
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QJsonObject o = records[i].toObject();
        const AnswerRecord &r = history[i];
        // QJsonObject returns its keys sorted, so this compares the set of members and not the
        // order in which they were written.
        QCOMPARE(o.keys(), (QStringList{"answer", "date", "grade", "id", "question", "subject", "verdict"}));
        // No fixture record has been graded, and the member is still present, as null.
        QVERIFY(o.value("grade").isNull());
        QCOMPARE(o.value("id").toString(), r.id);
        QCOMPARE(o.value("subject").toString(), r.subject);
        QCOMPARE(o.value("question").toString(), r.question);
        QCOMPARE(o.value("answer").toString(), r.answer);
        // Unknown dates and no verdict are null, so every record has the same members.
        QCOMPARE(o.value("date").isNull(), dates[i].isEmpty());
        // toString() gives an empty string for null too, so the isNull() check beside it is what
        // tells a null from an empty string.
        QCOMPARE(o.value("date").toString(), dates[i]);
        QCOMPARE(o.value("verdict").isNull(), verdicts[i].isEmpty());
        QCOMPARE(o.value("verdict").toString(), verdicts[i]);
    }
    QCOMPARE(QJsonDocument::fromJson(HistoryExport::json({}, in("UTC"))).array().size(), 0);
}

// Anki's text import reads the file with a CSV reader on tabs, quotes as in RFC 4180, and the
// header lines at the top: Python's reader with the same settings gets every field back.
void TestHistoryExport::ankiReadsBackWithItsColumns()
{
    QList<AnswerRecord> history = fixture();
    // Covers what the fixture lacks: a subject with a blank, a question starting with # like a
    // header line, and an answer with quotes and a tab, the separator of this format.
    history.append({"own:0", "my subject", "#hashtag question?", "\"quoted\"\tand tabbed", 800000000, Verdict::None});
    const QByteArray file = HistoryExport::anki(history);
    // Anki takes its settings from these leading lines. The third column has to hold the tags,
    // which is what row[2] is checked for below.
    QVERIFY(file.startsWith("#separator:tab\n#html:false\n#notetype:Basic\n#deck:Pondly\n#tags column:3\n"));
    QTemporaryDir dir;
    const QString path = dir.filePath("anki.txt");
    QVERIFY(writeFile(path, file));

    // newline='' stops Python from changing line ends, and keepends=True hands them on to the CSV
    // reader, so a line break inside quotes comes back unchanged. The loop skips the leading #
    // lines, and strict=True turns bad quoting into an error and so into a non-zero exit code.
    const char *reader = R"(import csv, json, sys
lines = open(sys.argv[1], encoding='utf-8', newline='').read().split('\n')
headers = 0
while lines[headers].startswith('#'):
    headers += 1
body = '\n'.join(lines[headers:])
rows = list(csv.reader(body.splitlines(keepends=True), delimiter='\t', quotechar='"', doublequote=True, strict=True))
print(json.dumps(rows))
)";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(reader), path});
    QVERIFY2(python.waitForFinished(30000), "python3 did not run");
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    // Every question once: each note's back is its one answer over its verdict and day.
    QCOMPARE(rows.size(), history.size());
    // Each entry starts with the blank that parts it from the subject's tag, and is empty where
    // there is no verdict tag.
    const QStringList verdicts = {"", " right", " partly", " missed", "", ""};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList row = rows[i].toVariant().toStringList();
        QCOMPARE(row.size(), 3);
        QCOMPARE(row[0], history[i].question);
        // The answer comes back without the apostrophe that CSV adds: "@home" stays "@home".
        QVERIFY2(row[1].startsWith(history[i].answer + QLatin1Char('\n')), qPrintable(row[1]));
        // anki() is given no zone here, so the day isn't compared. Counting line feeds shows
        // instead that just one line follows the answer, also for the record with the unknown
        // date.
        QCOMPARE(row[1].count(QLatin1Char('\n')), history[i].answer.count(QLatin1Char('\n')) + 1);
        // Anki parts tags at blanks, so "my subject" has to become my_subject to stay one tag.
        QCOMPARE(row[2], QString(history[i].subject).replace(' ', '_') + verdicts[i]);
    }
}

// A model's grade goes with its record into every form.
void TestHistoryExport::gradeTravels()
{
    AnswerRecord r{"physics:1", "physics", "Why is the sky blue?", "Light scatters", 0, Verdict::None};
    // The record's own verdict stays None while the grade says Partly, which shows whether an
    // export mixes up the two.
    r.grade = Grade{5, "Rayleigh's name", "llama3.2:3b", "Short waves scatter most.", Verdict::Partly};
    const QByteArray csv = HistoryExport::csv({r}, in("UTC"));
    // The verdict field is empty between the two commas: CSV takes it from the record, and only
    // the grade's advice gets a column.
    QVERIFY(csv.endsWith(",Light scatters,,Short waves scatter most.\r\n"));
    const QJsonObject json = QJsonDocument::fromJson(HistoryExport::json({r}, in("UTC"))).array().at(0).toObject();
    // The grade's date is the bare number 5, unlike the record's date, which is an ISO string.
    QCOMPARE(json.value("grade").toObject(),
             (QJsonObject{{"date", 5}, {"missed", "Rayleigh's name"}, {"model", "llama3.2:3b"},
                          {"remember", "Short waves scatter most."}, {"verdict", "partly"}}));
    // The advice stands between the answer and the closing line. The quote in front shows that the
    // back is quoted, as it holds line feeds.
    QVERIFY(HistoryExport::anki({r}).contains("\"Light scatters\nRemember: Short waves scatter most.\n"));
    QVERIFY(HistoryExport::markdown({r}, in("UTC")).contains("\nRemember: Short waves scatter most.\n"));
}

void TestHistoryExport::ankiNotePerQuestion_data()
{
    QTest::addColumn<QList<AnswerRecord>>("history");
    QTest::addColumn<QStringList>("fronts");
    QTest::addColumn<QStringList>("backs");
    QTest::addColumn<QStringList>("tags");
    const double jan3 = at("UTC", QDate(2027, 1, 3), QTime(9, 0));
    const double jan4 = at("UTC", QDate(2027, 1, 4), QTime(9, 0));
    // 23:30 UTC is already 9 January in zones east of UTC, so "8 Jan" also proves that the given
    // zone is used.
    const double jan8 = at("UTC", QDate(2027, 1, 8), QTime(23, 30));
    const AnswerRecord sky{"physics:1", "physics", "Why is the sky blue?", "Scattering.", jan3, Verdict::Right};
    const AnswerRecord skyAgain{"physics:1", "physics", "Why is the sky blue?", "Dust?", jan8, Verdict::Missed};
    const AnswerRecord rome{"history:3", "history", "Why did Rome fall?", "Taxes.", jan4, Verdict::None};

    QTest::newRow("one answer with a verdict") << QList<AnswerRecord>{sky} << QStringList{"Why is the sky blue?"}
                                               << QStringList{"Scattering.\nGot it · 3 Jan 2027"} << QStringList{"physics right"};
    QTest::newRow("one answer without a verdict: its day only")
        << QList<AnswerRecord>{rome} << QStringList{"Why did Rome fall?"} << QStringList{"Taxes.\n4 Jan 2027"}
        << QStringList{"history"};
    // The physics note keeps the place of its first answer, ahead of history, although its latest
    // answer is the newest record of the three.
    QTest::newRow("a revisit: the latest first, the earlier below, the latest's verdict as its tag")
        << QList<AnswerRecord>{sky, rome, skyAgain} << QStringList{"Why is the sky blue?", "Why did Rome fall?"}
        << QStringList{"Dust?\nMissed · 8 Jan 2027\n\nScattering.\nGot it · 3 Jan 2027", "Taxes.\n4 Jan 2027"}
        << QStringList{"physics missed", "history"};
    // The bank's wording changed under the same id: Anki keys a note by its front, so two.
    AnswerRecord reworded = skyAgain;
    reworded.question = "Why, then, is the sky blue?";
    QTest::newRow("the same id, reworded: a note per wording")
        << QList<AnswerRecord>{sky, reworded} << QStringList{"Why is the sky blue?", "Why, then, is the sky blue?"}
        << QStringList{"Scattering.\nGot it · 3 Jan 2027", "Dust?\nMissed · 8 Jan 2027"}
        << QStringList{"physics right", "physics missed"};
}

void TestHistoryExport::ankiNotePerQuestion()
{
    QFETCH(QList<AnswerRecord>, history);
    QFETCH(QStringList, fronts);
    QFETCH(QStringList, backs);
    QFETCH(QStringList, tags);
    // The day's month name depends on the default locale, so a fixed one is set for the call. It
    // is put back before the comparisons, because a failing QCOMPARE returns at once and would
    // leave the changed locale to later tests.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QList<HistoryExport::AnkiNote> notes = HistoryExport::ankiNotes(history, in("UTC"));
    QLocale::setDefault(before);
    QStringList gotFronts, gotBacks, gotTags;
    for (const HistoryExport::AnkiNote &n : notes) {
        gotFronts.append(n.front);
        gotBacks.append(n.back);
        gotTags.append(n.tags.join(' '));
    }
    QCOMPARE(gotFronts, fronts);
    QCOMPARE(gotBacks, backs);
    QCOMPARE(gotTags, tags);
    // The forms for scripts keep a row per answer.
    QCOMPARE(HistoryExport::csv(history, in("UTC")).count("\r\n"), history.size() + 1);
    QCOMPARE(QJsonDocument::fromJson(HistoryExport::json(history, in("UTC"))).array().size(), history.size());
}

// A core application without a GUI is enough. The .moc include after it is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestHistoryExport)
#include "tst_historyexport.moc"
