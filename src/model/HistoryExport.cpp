/*
 * Turns a list of answers into Markdown, CSV, JSON or an Anki import text, with write() choosing
 * the form. Dates pass through the caller's LocalTime function and knownLocalTime(), which gives
 * nothing for a date that cannot be shown; each form then has its own way to mark the gap. Text is
 * escaped by the rules of its form just before it is joined to the output, so a helper must not be
 * applied twice to the same text. The results are returned as UTF-8 bytes, and no state is kept
 * between calls.
 */
#include "HistoryExport.h"
#include "Grade.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHash>
#include <QLocale>
#include <QMap>

#include <cstdlib>

namespace HistoryExport {

namespace {

// The Markdown is for reading, so in the user's language; the other forms are for programs.
QString tr(const char *text)
{
    // A free function has no class to supply the translation context, so it is named here and must
    // match the one in the translation files.
    return QCoreApplication::translate("HistoryExport", text);
}

// The words the panel shows for a verdict.
QString verdictLabel(Verdict v)
{
    switch (v) {
    case Verdict::Right: return tr("Got it");
    case Verdict::Partly: return tr("Partly");
    case Verdict::Missed: return tr("Missed");
    case Verdict::None: break;
    }
    //: A verdict that was never given.
    return tr("none");
}

QString storedVerdict(Verdict v)
{
    // A string_view need not end in a zero byte, so its size is passed along.
    const std::string_view name = verdictName(v);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// Four-digit years only: ISO 8601 needs an agreement between the parties for any other.
std::optional<QDateTime> knownLocalTime(double date, const LocalTime &local)
{
    const QDateTime t = local(ReferenceDate::toUnixMSecs(date));
    // The year is judged in local time, so a date close to either limit can pass in one time zone
    // and not in another.
    if (!t.isValid() || t.date().year() < 1 || t.date().year() > 9999)
        return std::nullopt;
    return t;
}

// --- Markdown -----------------------------------------------------------------------------

QString oneLine(QString text)
{
    // The pair goes first; otherwise "a\r\nb" would become "a", two blanks and "b".
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The user's text must read as typed, not as markup: emphasis, code, links, HTML and the
// markers that would start a heading, a list or a rule at the head of a line are escaped.
QString markdownLine(QStringView line)
{
    static const QString inlineMarks = QStringLiteral("\\`*_[]<>#|~");
    QString out;
    out.reserve(line.size() + 8);
    for (const QChar c : line) {
        if (inlineMarks.contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    qsizetype i = 0;
    while (i < out.size() && out.at(i) == QLatin1Char(' '))
        ++i;
    // These three matter only at the head of a line, after any blanks: "- item" becomes "\- item",
    // while "well-known" stays as typed. The other markers were already escaped in the loop above.
    if (i < out.size() && QStringView(u"-+=").contains(out.at(i))) {
        out.insert(i, QLatin1Char('\\'));
    } else {
        // Digits make a list item only with a dot or bracket after them, so that mark is escaped
        // and not the digit: "12. May" becomes "12\. May", and "12 May" is unchanged. Digits of
        // other scripts start no list, hence the ASCII limit.
        qsizetype digits = i;
        while (digits < out.size() && out.at(digits).isDigit() && out.at(digits).unicode() < 0x80)
            ++digits;
        if (digits > i && digits < out.size() && QStringView(u".)").contains(out.at(digits)))
            out.insert(digits, QLatin1Char('\\'));
    }
    return out;
}

void appendQuote(QString &out, QString text)
{
    // All line ends become one kind before the split, the pair first so that it does not count as
    // two lines. An empty answer still splits into one empty line and gives a bare ">".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        // An empty line keeps the quote together without trailing blanks.
        out += line.trimmed().isEmpty() ? QStringLiteral(">\n") : QLatin1String("> ") + markdownLine(line) + QLatin1Char('\n');
    }
}

// --- CSV ----------------------------------------------------------------------------------

void appendField(QString &out, QString field)
{
    // A spreadsheet would take such a field for a formula: "=1+1" is written as "'=1+1". This also
    // changes plain text such as "-5", so a program reading the file finds the apostrophe too. It
    // is added before the quoting, to end up inside the quotes.
    if (!field.isEmpty() && QStringView(u"=+-@\t\r").contains(field.front()))
        field.prepend(QLatin1Char('\''));
    const bool quoted = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"'))
        || field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n'));
    if (!quoted) {
        out += field;
        return;
    }
    // Quotes inside a quoted field are doubled: a,"b" is written as "a,""b""".
    field.replace(QLatin1String("\""), QLatin1String("\"\""));
    out += QLatin1Char('"') + field + QLatin1Char('"');
}

} // namespace

// The match is exact, including case. The names must stay in step with formatName(), so that each
// one written there reads back as the same format.
std::optional<Format> formatFromName(QStringView name)
{
    if (name == u"markdown")
        return Format::Markdown;
    if (name == u"csv")
        return Format::Csv;
    if (name == u"json")
        return Format::Json;
    if (name == u"anki")
        return Format::Anki;
    return std::nullopt;
}

QString formatName(Format format)
{
    switch (format) {
    case Format::Csv: return QStringLiteral("csv");
    case Format::Json: return QStringLiteral("json");
    case Format::Anki: return QStringLiteral("anki");
    case Format::Markdown: break;
    }
    return QStringLiteral("markdown");
}

QDateTime systemLocalTime(qint64 unixMSecs)
{
    return QDateTime::fromMSecsSinceEpoch(unixMSecs, Qt::LocalTime);
}

// Returns an empty string for a date that cannot be shown; json() tests for that to write null.
QString isoDate(double date, const LocalTime &local, bool withMSecs)
{
    std::optional<QDateTime> t = knownLocalTime(date, local);
    if (!t)
        return {};
    int offset = t->offsetFromUtc();
    // Offsets of old local mean times run to the second, which ISO 8601 cannot write: UTC then.
    if (offset % 60 != 0) {
        t = t->toUTC();
        offset = 0;
    }
    QString text = t->toString(withMSecs ? QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")
                                         : QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    // The sign is written separately, so the split works on the absolute value: -12600 seconds is
    // 210 minutes and gives "-03:30".
    const int minutes = std::abs(offset) / 60;
    text += QLatin1Char(offset < 0 ? '-' : '+');
    text += QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text;
}

QByteArray markdown(const QList<AnswerRecord> &history, const LocalTime &local)
{
    // Local days, newest first; dates no calendar can show come last.
    QMap<QDate, QList<qsizetype>> days;
    QList<qsizetype> unknown;
    // Runs parallel to `history`. The entries of unknown dates keep their invalid default, which
    // is how appendRecord() knows to leave the time out.
    QList<QDateTime> times(history.size());
    for (qsizetype i = 0; i < history.size(); ++i) {
        if (const auto t = knownLocalTime(history[i].date, local)) {
            times[i] = *t;
            days[t->date()].append(i);
        } else {
            unknown.append(i);
        }
    }

    QString out = QLatin1String("# ") + tr("Pondly answers") + QLatin1Char('\n');
    if (history.isEmpty())
        out += QLatin1Char('\n') + tr("No answers yet.") + QLatin1Char('\n');
    const auto appendRecord = [&](qsizetype i) {
        const AnswerRecord &r = history[i];
        out += QLatin1String("\n### ") + markdownLine(oneLine(r.question)) + QLatin1Char('\n');
        out += QLatin1String("\n*") + markdownLine(oneLine(r.subject));
        if (times[i].isValid())
            out += QLatin1String(", ") + times[i].toString(QStringLiteral("HH:mm"));
        out += QLatin1String("*\n\n");
        appendQuote(out, r.answer);
        out += QLatin1Char('\n') + tr("Verdict: %1").arg(verdictLabel(r.verdict)) + QLatin1Char('\n');
        if (r.grade && !r.grade->remember.isEmpty())
            out += QLatin1Char('\n') + markdownLine(oneLine(tr("Remember: %1").arg(r.grade->remember))) + QLatin1Char('\n');
    };
    // The map is sorted by day, so walking back from the end gives the newest first. The step
    // comes before the use because the end holds no entry. Within a day the answers keep the order
    // of `history`.
    for (auto day = days.constEnd(); day != days.constBegin();) {
        --day;
        out += QLatin1String("\n## ") + day.key().toString(Qt::ISODate) + QLatin1Char('\n');
        for (const qsizetype i : day.value())
            appendRecord(i);
    }
    if (!unknown.isEmpty()) {
        out += QLatin1String("\n## ") + tr("Unknown date") + QLatin1Char('\n');
        for (const qsizetype i : unknown)
            appendRecord(i);
    }
    return out.toUtf8();
}

QByteArray csv(const QList<AnswerRecord> &history, const LocalTime &local)
{
    // The names stay untranslated, and their order must match the order in which the fields are
    // appended below.
    QString out = QStringLiteral("date,subject,id,question,answer,verdict,remember\r\n");
    for (const AnswerRecord &r : history) {
        // To the millisecond, as the JSON has it: the two forms of one history agree.
        appendField(out, isoDate(r.date, local, true));
        for (const QString *field : {&r.subject, &r.id, &r.question, &r.answer}) {
            out += QLatin1Char(',');
            appendField(out, *field);
        }
        out += QLatin1Char(',');
        appendField(out, storedVerdict(r.verdict));
        out += QLatin1Char(',');
        appendField(out, r.grade ? r.grade->remember : QString());
        out += QLatin1String("\r\n");
    }
    return out.toUtf8();
}

QByteArray json(const QList<AnswerRecord> &history, const LocalTime &local)
{
    // Each record gets all seven members: a date that cannot be shown, a verdict not given and a
    // missing grade are null, not left out. The grade goes through GradeJson::encode(), so its own
    // date stays a number while the record's is ISO text.
    QJsonArray records;
    for (const AnswerRecord &r : history) {
        const QString date = isoDate(r.date, local, true);
        records.append(QJsonObject{
            {QLatin1String("id"), r.id},
            {QLatin1String("subject"), r.subject},
            {QLatin1String("question"), r.question},
            {QLatin1String("answer"), r.answer},
            {QLatin1String("date"), date.isEmpty() ? QJsonValue() : QJsonValue(date)},
            {QLatin1String("verdict"), r.verdict == Verdict::None ? QJsonValue() : QJsonValue(storedVerdict(r.verdict))},
            {QLatin1String("grade"), r.grade ? QJsonValue(QJsonDocument::fromJson(GradeJson::encode(*r.grade)).object())
                                             : QJsonValue()},
        });
    }
    return QJsonDocument(records).toJson(QJsonDocument::Indented);
}

namespace {
QByteArray ankiField(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    // A leading '#' would read as a header line, a leading quote as a quoted field.
    const bool quoted = utf8.contains('\t') || utf8.contains('\n') || utf8.contains('\r') || utf8.contains('"')
        || utf8.startsWith('#');
    if (!quoted)
        return utf8;
    // Inside quotes, tabs and line ends belong to the field, and a quote is doubled: a "b" becomes
    // "a ""b""".
    utf8.replace("\"", "\"\"");
    return '"' + utf8 + '"';
}

// Anki splits tags at spaces.
QByteArray ankiTag(const QString &tag)
{
    // simplified() trims the ends and turns each run of white space into one blank, so " world
    // history " becomes "world_history".
    QString t = tag.simplified();
    t.replace(QLatin1Char(' '), QLatin1Char('_'));
    return t.toUtf8();
}
}

namespace {
// "Missed · 8 Jan 2027", "8 Jan 2027" without a verdict; the day alone, in the answer's local time.
QString ankiAnswerLine(const AnswerRecord &r, const LocalTime &local)
{
    // The back of a card is for reading, so the day and the verdict follow the user's language,
    // unlike in the CSV.
    const std::optional<QDateTime> t = knownLocalTime(r.date, local);
    const QString day = t ? QLocale().toString(t->date(), QStringLiteral("d MMM yyyy")) : tr("Unknown date");
    //: A verdict and the day of the answer in the Anki export: "Missed · 8 Jan 2027".
    return r.verdict == Verdict::None ? day : tr("%1 · %2").arg(verdictLabel(r.verdict), day);
}
}

QList<AnkiNote> ankiNotes(const QList<AnswerRecord> &history, const LocalTime &local)
{
    // Each question's answers, oldest first, in the order the questions were first answered.
    QList<QList<qsizetype>> answers;
    QHash<QString, qsizetype> noteOf;
    for (qsizetype i = 0; i < history.size(); ++i) {
        auto it = noteOf.constFind(history[i].question);
        if (it == noteOf.constEnd()) {
            // The new note's index is the size before the append, so these two lines must keep
            // their order.
            it = noteOf.insert(history[i].question, answers.size());
            answers.append(QList<qsizetype>());
        }
        answers[*it].append(i);
    }
    QList<AnkiNote> notes;
    notes.reserve(answers.size());
    for (const QList<qsizetype> &indices : std::as_const(answers)) {
        // This relies on `history` being oldest first: the last index is then the latest answer,
        // and it decides the subject and verdict tags. No list here is empty, since each was made
        // for an answer.
        const AnswerRecord &latest = history[indices.last()];
        AnkiNote note;
        note.front = latest.question;
        // Counts down, so with three answers the indices are 2, 1, 0 and the newest answer stands
        // at the top of the back.
        for (qsizetype k = indices.size(); k-- > 0;) {
            const AnswerRecord &r = history[indices[k]];
            if (!note.back.isEmpty())
                note.back += QLatin1String("\n\n");
            note.back += r.answer + QLatin1Char('\n');
            // The model's line to remember goes under the answer.
            if (r.grade && !r.grade->remember.isEmpty())
                note.back += tr("Remember: %1").arg(r.grade->remember) + QLatin1Char('\n');
            note.back += ankiAnswerLine(r, local);
        }
        note.tags.append(latest.subject);
        if (const std::string_view verdict = verdictName(latest.verdict); !verdict.empty())
            note.tags.append(QString::fromLatin1(verdict.data(), qsizetype(verdict.size())));
        notes.append(std::move(note));
    }
    return notes;
}

QByteArray anki(const QList<AnswerRecord> &history, const LocalTime &local)
{
    // These header lines must come before the notes. With HTML off, the text needs no HTML
    // escaping, and the tags column number must agree with the order of `columns` below.
    QByteArray out = "#separator:tab\n#html:false\n#notetype:Basic\n#deck:Pondly\n#tags column:3\n";
    for (const AnkiNote &note : ankiNotes(history, local)) {
        QByteArrayList tags;
        for (const QString &tag : note.tags)
            tags.append(ankiTag(tag));
        const QByteArrayList columns{ankiField(note.front), ankiField(note.back), ankiField(QString::fromUtf8(tags.join(' ')))};
        out += columns.join('\t') + '\n';
    }
    return out;
}

QByteArray write(Format format, const QList<AnswerRecord> &history, const LocalTime &local)
{
    switch (format) {
    case Format::Markdown: return markdown(history, local);
    case Format::Csv: return csv(history, local);
    case Format::Json: return json(history, local);
    case Format::Anki: return anki(history, local);
    }
    // Reached only by a value outside the four formats, which gives empty output.
    return {};
}

}
