/*
 * Loads the user's question files from a folder and imports new ones into it. import reads a
 * source of limited size, hands its bytes to check and writes the accepted list through
 * AtomicFile. check turns either JSON or plain text into pairs of text and line, and checkTexts
 * applies the rules common to both. load is more lenient: it applies no length or duplicate rule,
 * skips blank questions and lists the files it had to pass over.
 */
#include "OwnQuestions.h"

#include "AtomicFile.h"
#include "QuestionBank.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringDecoder>

namespace OwnQuestions {

namespace {

// More than anyone writes by hand; a file this big is not a list of questions.
constexpr qint64 largestImport = 4 * 1024 * 1024;

Problem problem(Problem::Kind kind, int line = 0, int otherLine = 0, const QString &detail = {})
{
    Problem p;
    p.kind = kind;
    p.line = line;
    p.otherLine = otherLine;
    p.detail = detail;
    return p;
}

int lineAt(QByteArrayView bytes, qsizetype offset)
{
    return int(bytes.first(std::min(offset, bytes.size())).count('\n')) + 1;
}

// The line each element of a valid JSON array starts on, in order.
QList<int> elementLines(QByteArrayView bytes)
{
    // A small scanner that relies on the caller having parsed the bytes already, so it checks no
    // syntax. An array with "a" on its second line and "b" on its third gives 2 and 3.
    QList<int> lines;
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
        // The closing bracket is excluded so that an empty array yields no line.
        if (awaiting && depth == 1 && c != ']') {
            lines.append(line);
            awaiting = false;
        }
        // Brackets and commas count only outside strings, and a new element is awaited only at
        // depth 1, so whatever a nested array or object holds adds no line of its own.
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            awaiting = ++depth == 1;
        else if (c == ']' || c == '}')
            --depth;
        else if (c == ',' && depth == 1)
            awaiting = true;
    }
    return lines;
}

// The first line whose bytes are not UTF-8; 0 when all are.
int firstNonUtf8Line(QByteArrayView bytes)
{
    int line = 1;
    qsizetype start = 0;
    // Equality lets in the empty piece after a final line break; start then moves past the size,
    // which ends the loop.
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // Stateless, so a character cut off at the end of a line is an error on that line instead
        // of waiting for more bytes.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // decode() does its work only when its result becomes a QString, so this must come before
        // hasError() is asked.
        [[maybe_unused]] const QString text = decoder.decode(bytes.sliced(start, end - start));
        if (decoder.hasError())
            return line;
        start = end + 1;
        ++line;
    }
    return 0;
}

std::variant<QStringList, Problem> checkTexts(const QList<std::pair<QString, int>> &texts)
{
    QStringList out;
    QHash<QString, int> seen; // folded text -> its line
    for (const auto &[raw, line] : texts) {
        const QString text = raw.trimmed();
        if (text.isEmpty())
            return problem(Problem::Empty, line);
        // Counted in code points, so a character that takes two UTF-16 units counts once; 500
        // pass, 501 do not.
        if (text.toUcs4().size() > longestQuestion)
            return problem(Problem::TooLong, line);
        // Used for comparing only; the list keeps the user's own case and inner spacing. "What  is
        // DNA?" and "what is dna?" fold to the same text.
        const QString folded = text.simplified().toCaseFolded();
        if (const auto it = seen.constFind(folded); it != seen.cend())
            return problem(Problem::Duplicate, line, *it);
        seen.insert(folded, line);
        out.append(text);
    }
    // Reached by an empty array or by text of blank lines alone; a blank string in an array has
    // already failed as Empty.
    if (out.isEmpty())
        return problem(Problem::NoQuestions);
    return out;
}

} // namespace

bool isValidName(const QString &name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // A shipped subject's name is refused because its ids have the same <name>:<index> form and
    // the two would collide.
    return allowed.match(name).hasMatch() && !QuestionBank::subjects().contains(name);
}

QString displayName(const QString &name)
{
    QString shown = name;
    shown.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    return shown;
}

Folder load(const QString &folder)
{
    Folder out;
    if (folder.isEmpty())
        return out;
    const QDir dir(folder);
    // Hidden files are listed too, so a name such as ".x.json" turns up among the refused names
    // instead of vanishing silently.
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &fileName : files) {
        const QString name = fileName.chopped(5);
        if (!isValidName(name)) {
            out.refusedNames.append(fileName);
            continue;
        }
        const QString path = dir.filePath(fileName);
        QFile file;
        std::optional<QStringList> texts;
        // A file that does not open leaves texts unset and so ends up in malformed, like one that
        // does not decode.
        if (RegularFile::openForReading(file, path))
            texts = QuestionBank::decodeFile(file.readAll());
        if (!texts) {
            out.malformed.append(path);
            continue;
        }
        // Positions stay the ids even where a hand edit left a blank.
        const QString prefix = name + QLatin1Char(':');
        // A file with nothing but blanks, or an empty array, adds no subject, yet does not count
        // as malformed.
        bool any = false;
        // In x.json, ["a", "", "b"] gives x:0 and x:2.
        for (qsizetype n = 0; n < texts->size(); ++n) {
            if (texts->at(n).trimmed().isEmpty())
                continue;
            out.questions.append(Question{prefix + QString::number(n), name, texts->at(n)});
            any = true;
        }
        if (any)
            out.subjects.append(name);
    }
    return out;
}

std::variant<QStringList, Problem> check(QByteArrayView bytes)
{
    // Tested first, since fromUtf8 below would replace bad bytes without a word. Lines start at 1,
    // so 0 can mean that none was found.
    if (const int line = firstNonUtf8Line(bytes))
        return problem(Problem::NotUtf8, line);
    // The trimmed copy only decides which form this is. Parsing and line counting use the full
    // bytes, so blank lines at the top still count.
    const QByteArray trimmed = bytes.toByteArray().trimmed();
    QList<std::pair<QString, int>> texts;
    if (trimmed.startsWith('[')) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes.toByteArray(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray())
            return problem(Problem::NotJson, lineAt(bytes, error.offset));
        const QJsonArray array = doc.array();
        const QList<int> lines = elementLines(bytes);
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (!array.at(i).isString())
                return problem(Problem::NotStrings, lines.value(i));
            texts.append({array.at(i).toString(), lines.value(i)});
        }
    } else {
        const QString text = QString::fromUtf8(bytes);
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QString line = lines.at(i);
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (!line.trimmed().isEmpty())
                texts.append({line, int(i) + 1});
        }
    }
    return checkTexts(texts);
}

std::variant<QString, Problem> import(const QString &sourcePath, const QString &folder)
{
    const QString name = QFileInfo(sourcePath).completeBaseName();
    if (!isValidName(name))
        return problem(Problem::BadName, 0, 0, QFileInfo(sourcePath).fileName());
    QFile file;
    if (!RegularFile::openForReading(file, sourcePath))
        return problem(Problem::Unreadable, 0, 0, file.errorString());
    // Tested before the read, so an oversized file is not loaded; one of exactly 4 MiB passes.
    if (file.size() > largestImport)
        return problem(Problem::TooBig);
    const QByteArray bytes = file.read(largestImport + 1);
    if (file.error() != QFileDevice::NoError)
        return problem(Problem::Unreadable, 0, 0, file.errorString());
    std::variant<QStringList, Problem> checked = check(bytes);
    if (const Problem *problem = std::get_if<Problem>(&checked))
        return *problem;

    // The folder is created only once the questions are accepted, so a refused import leaves no
    // empty folder behind.
    if (!QDir().mkpath(folder))
        return problem(Problem::Unwritable, 0, 0, folder);
    // Written as an array whichever form the source had, since that is what load can decode.
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(std::get<QStringList>(checked))).toJson(QJsonDocument::Indented);
    QString reason;
    if (!AtomicFile::write(folder + QLatin1Char('/') + name + QLatin1String(".json"), json, &reason))
        return problem(Problem::Unwritable, 0, 0, reason);
    return name;
}

}
