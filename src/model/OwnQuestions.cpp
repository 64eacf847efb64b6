/*
 * Turns question files, whether a JSON array or one question per line, into checked lists, and a
 * folder of such files into subjects. An import goes from the name through a bounded read and the
 * check to the write, and the existing subject file is not touched before all of those have
 * passed. The check picks a JSON or a plain-text path, and both end in the same test of the texts.
 * Loading is more lenient: it drops blanks and repeats where the import refuses them. Both read
 * JSON with the bank's decoder, and no state is kept between calls.
 */
#include "OwnQuestions.h"

#include "AtomicFile.h"
#include "QuestionBank.h"
#include "QuestionKey.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace OwnQuestions {

namespace {

Problem problem(Problem::Kind kind, int line = 0, int otherLine = 0, const QString &detail = {})
{
    Problem p;
    p.kind = kind;
    p.line = line;
    p.otherLine = otherLine;
    p.detail = detail;
    return p;
}

QByteArrayView withoutBom(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
}

int lineAt(QByteArrayView bytes, qsizetype offset)
{
    return int(bytes.first(std::clamp<qsizetype>(offset, 0, bytes.size())).count('\n')) + 1;
}

// Where each element of a valid JSON array stands: its bytes and the line it starts on.
struct Element
{
    qsizetype begin = 0;
    // -1 marks an element whose closing comma or bracket has not been met yet.
    qsizetype end = -1;
    int line = 0;
};

// One pass that follows strings and nesting, so that commas and brackets inside either do not
// split an element. For ["a", "b"] it gives begin 1, end 4 and begin 6, end 9, where end is one
// past the last byte.
QList<Element> elements(QByteArrayView bytes)
{
    QList<Element> out;
    int line = 1;
    int depth = 0;
    bool inString = false;
    bool awaiting = false; // the next non-blank character at depth 1 starts an element
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\n')
            ++line;
        if (inString) {
            if (c == '\\')
                ++i; // an escaped character, never a newline in valid JSON
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        // The depth is still the one outside c here, so a nested bracket counts as the start of
        // its element. Leaving out ']' keeps an empty array at no elements.
        if (awaiting && depth == 1 && c != ']') {
            out.append({i, -1, line});
            awaiting = false;
        }
        const bool ends = depth == 1 && (c == ',' || c == ']');
        if (ends && !out.isEmpty() && out.last().end < 0) {
            qsizetype end = i;
            // Drops blanks between the element and its comma or bracket, so the slice is the
            // element alone.
            while (end > out.last().begin && QByteArrayView(" \t\r\n").contains(bytes.at(end - 1)))
                --end;
            out.last().end = end;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            awaiting = ++depth == 1;
        else if (c == ']' || c == '}')
            --depth;
        else if (c == ',' && depth == 1)
            awaiting = true;
    }
    return out;
}

// The first line whose bytes are not UTF-8; 0 when all are.
int firstNonUtf8Line(QByteArrayView bytes)
{
    int line = 1;
    qsizetype start = 0;
    // With <=, the empty piece after a final newline is visited too; start then passes the size
    // and the loop ends.
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // Stateless makes a sequence cut off at the end of the line an error, instead of holding
        // it for more input. A new decoder for each line keeps the result tied to that line.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The text is not used, but decode() works lazily: the conversion to QString is what runs
        // it and sets the error.
        [[maybe_unused]] const QString text = decoder.decode(bytes.sliced(start, end - start));
        if (decoder.hasError())
            return line;
        start = end + 1;
        ++line;
    }
    return 0;
}

// A question and where it stands: its line, and its item in a JSON array (0 in plain text).
struct Placed
{
    QString text;
    int line = 0;
    int item = 0;
};

Problem placed(Problem::Kind kind, const Placed &at, const Placed *other = nullptr)
{
    Problem p = problem(kind, at.line, other ? other->line : 0);
    p.item = at.item;
    p.otherItem = other ? other->item : 0;
    return p;
}

// Stops at the first problem, in file order. What is returned is trimmed but keeps its case and
// inner spacing; only the comparison uses the folded form, so "What  is DNA?" and "what is dna?"
// count as duplicates.
std::variant<QStringList, Problem> checkTexts(const QList<Placed> &texts)
{
    QStringList out;
    QHash<QString, qsizetype> seen; // folded text -> its place in texts
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString text = texts.at(i).text.trimmed();
        if (text.isEmpty())
            return placed(Problem::Empty, texts.at(i));
        // Counts code points, not UTF-16 units, so a character stored as a surrogate pair counts
        // once.
        if (text.toUcs4().size() > longestQuestion)
            return placed(Problem::TooLong, texts.at(i));
        const QString folded = text.simplified().toCaseFolded();
        if (const auto it = seen.constFind(folded); it != seen.cend())
            return placed(Problem::Duplicate, texts.at(i), &texts.at(*it));
        seen.insert(folded, i);
        out.append(text);
    }
    // Reached only when texts was empty, since a blank text has already returned as Empty.
    if (out.isEmpty())
        return problem(Problem::NoQuestions);
    return out;
}

std::variant<QStringList, Problem> checkJson(QByteArrayView bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return problem(Problem::NotJson, lineAt(bytes, error.offset));
    const QJsonArray array = doc.array();
    const QList<Element> at = elements(bytes);
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isString())
            return placed(Problem::NotStrings, {{}, at.value(i).line, int(i) + 1});
    }
    // The loader's reader decides, so that what was imported also loads, as it was imported.
    const std::optional<QStringList> decoded = QuestionBank::decodeFile(bytes);
    if (!decoded || decoded->size() != array.size() || at.size() != array.size()) {
        for (qsizetype i = 0; i < at.size(); ++i) {
            if (at.at(i).end < 0)
                break;
            const QByteArray one = '[' + bytes.sliced(at.at(i).begin, at.at(i).end - at.at(i).begin).toByteArray() + ']';
            if (!QuestionBank::decodeFile(one))
                return placed(Problem::BadEscape, {{}, at.at(i).line, int(i) + 1});
        }
        return problem(Problem::NotJson, 1);
    }
    QList<Placed> texts;
    // The sizes were found equal above, so index i means the same string in decoded and in at.
    for (qsizetype i = 0; i < decoded->size(); ++i)
        texts.append({decoded->at(i), at.at(i).line, int(i) + 1});
    return checkTexts(texts);
}

// Anki's text files start with such lines; Pondly's own export writes them.
bool isAnkiHeader(const QString &line)
{
    static const QRegularExpression header(QStringLiteral(
        "^#(separator|html|notetype|deck|tags|columns|guid|notetype column|deck column|tags column|guid column):"));
    return header.match(line).hasMatch();
}

std::variant<QStringList, Problem> checkPlain(QByteArrayView bytes)
{
    // The conversion would replace bad bytes without a word, so it relies on check having tested
    // for UTF-8 first.
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // Blank lines after the last question move nothing.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (!lines.isEmpty() && isAnkiHeader(lines.first()))
        return problem(Problem::Exported, 1, 0, QStringLiteral("Anki"));
    // The history's CSV export.
    if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("date,subject,id,question,answer")))
        return problem(Problem::Exported, 1, 0, QStringLiteral("CSV"));
    QList<Placed> texts;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A line of nothing but tabs is left for checkTexts, which reports it as Empty. A tab in
        // any other line is reported before blank, long or repeated lines, even earlier ones,
        // because checkTexts runs after this loop.
        if (lines.at(i).contains(QLatin1Char('\t')) && !lines.at(i).trimmed().isEmpty())
            return problem(Problem::Columns, int(i) + 1);
        texts.append({lines.at(i), int(i) + 1, 0});
    }
    return checkTexts(texts);
}

} // namespace

// The name becomes part of a path in import and remove, so the pattern also keeps out slashes and
// dots. "Physics" is refused because "physics" is shipped.
bool isValidName(const QString &name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!allowed.match(name).hasMatch())
        return false;
    const QStringList &shipped = QuestionBank::subjects();
    return std::none_of(shipped.cbegin(), shipped.cend(), [&name](const QString &s) { return sameName(s, name); });
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// For showing only: "a-b" and "a_b" both give "a b", so the result cannot be turned back into a
// file name.
QString displayName(const QString &name)
{
    QString shown = name;
    shown.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    return shown;
}

std::optional<QStringList> decode(QByteArrayView bytes)
{
    return QuestionBank::decodeFile(withoutBom(bytes));
}

Folder load(const QString &folder)
{
    Folder out;
    // An empty path would make QDir stand for the current directory.
    if (folder.isEmpty())
        return out;
    const QDir dir(folder);
    // Name order decides which of two names differing in case is kept. Hidden files are listed so
    // that they show up among the refused names, as a leading dot is not allowed.
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden, QDir::Name);
    QSet<QString> taken; // case-folded names of the subjects so far
    for (const QString &fileName : files) {
        const QString name = fileName.chopped(5);
        if (!isValidName(name)) {
            out.refusedNames.append(fileName);
            continue;
        }
        // taken holds only subjects that gave a question, so an earlier malformed or blank file
        // does not block a later one.
        if (taken.contains(name.toCaseFolded())) {
            out.sameNames.append(fileName);
            continue;
        }
        const QString path = dir.filePath(fileName);
        QFile file;
        std::optional<QStringList> texts;
        if (RegularFile::openForReading(file, path)) {
            // A hand-made file gets the import's bound: read no more than it lets in.
            const QByteArray bytes = file.read(largestFile + 1);
            // The extra byte tells a file of exactly 4194304 bytes, which passes, from a larger
            // one.
            if (bytes.size() > largestFile) {
                out.tooBig.append(path);
                continue;
            }
            if (file.error() == QFileDevice::NoError)
                texts = decode(bytes);
        }
        // A failed open, a read error and a failed decode all leave texts unset and end up here.
        if (!texts) {
            out.malformed.append(path);
            continue;
        }
        // One set per file is enough, since the id carries the subject's name. Repeats are found
        // by trimmed wording, so texts that differ in case both stay.
        QSet<QString> ids;
        for (const QString &raw : std::as_const(*texts)) {
            const QString text = raw.trimmed();
            if (text.isEmpty())
                continue;
            const QString id = QuestionKey::ownId(name, text);
            if (ids.contains(id))
                continue;
            ids.insert(id);
            out.questions.append(Question{id, name, text});
        }
        // A file without a single question adds no subject, yet is not listed as malformed.
        if (!ids.isEmpty()) {
            out.subjects.append(name);
            taken.insert(name.toCaseFolded());
        }
    }
    return out;
}

std::variant<QStringList, Problem> check(QByteArrayView bytes)
{
    bytes = withoutBom(bytes);
    if (const int line = firstNonUtf8Line(bytes))
        return problem(Problem::NotUtf8, line);
    // The first non-blank byte decides: a plain list whose first question starts with '[' is read
    // as JSON, while a JSON object goes to the plain-text path.
    if (bytes.toByteArray().trimmed().startsWith('['))
        return checkJson(bytes);
    return checkPlain(bytes);
}

// Only the last suffix goes: "roots.v2.txt" gives "roots.v2", which isValidName then refuses for
// its dot.
QString nameOf(const QString &sourcePath)
{
    return QFileInfo(sourcePath).completeBaseName();
}

std::variant<QString, Problem> import(const QString &sourcePath, const QString &folder)
{
    const QString name = nameOf(sourcePath);
    if (!isValidName(name))
        return problem(Problem::BadName, 0, 0, QFileInfo(sourcePath).fileName());
    for (const QString &subject : load(folder).subjects) {
        // The exact name passes, so importing it again replaces the subject.
        if (subject != name && sameName(subject, name))
            return problem(Problem::SameName, 0, 0, subject);
    }
    QFile file;
    if (!RegularFile::openForReading(file, sourcePath))
        return problem(Problem::Unreadable, 0, 0, file.errorString());
    if (file.size() > largestFile)
        return problem(Problem::TooBig);
    const QByteArray bytes = file.read(largestFile + 1);
    if (file.error() != QFileDevice::NoError)
        return problem(Problem::Unreadable, 0, 0, file.errorString());
    // The file can grow after its size was asked for, so the bytes actually read are measured
    // again.
    if (bytes.size() > largestFile)
        return problem(Problem::TooBig);
    std::variant<QStringList, Problem> checked = check(bytes);
    if (const Problem *problem = std::get_if<Problem>(&checked))
        return *problem;

    if (!QDir().mkpath(folder))
        return problem(Problem::Unwritable, 0, 0, folder);
    // Plain text is stored as JSON too, which is the one form load reads.
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(std::get<QStringList>(checked))).toJson(QJsonDocument::Indented);
    QString reason;
    if (!AtomicFile::write(folder + QLatin1Char('/') + name + QLatin1String(".json"), json, &reason))
        return problem(Problem::Unwritable, 0, 0, reason);
    return name;
}

bool remove(const QString &name, const QString &folder, QString *reason)
{
    if (!isValidName(name) || folder.isEmpty())
        return false;
    QFile file(folder + QLatin1Char('/') + name + QLatin1String(".json"));
    // A file that is already gone counts as removed.
    if (file.remove() || !file.exists())
        return true;
    if (reason)
        *reason = file.errorString();
    return false;
}

}
