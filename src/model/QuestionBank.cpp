/*
 * Reads the shipped subjects' question files and gives every question an id from its position.
 * Loading walks the subjects in their fixed order and, for each, tries the folders in turn until
 * one file reads and decodes; a file that fails is reported and the next folder is tried. The
 * decoder takes bytes alone, so it also serves files that are not part of the bank.
 */
#include "QuestionBank.h"
#include "RegularFile.h"
#include "Utf8Text.h"

#include <QFile>
#include <QFileInfo>

#include <simdjson.h>

namespace QuestionBank {

const QStringList &subjects()
{
    static const QStringList list = {
        QStringLiteral("biology"),   QStringLiteral("history"),   QStringLiteral("philosophy"),
        QStringLiteral("religion"),  QStringLiteral("finance"),   QStringLiteral("economics"),
        QStringLiteral("markets"),   QStringLiteral("physics"),   QStringLiteral("psychology"),
        QStringLiteral("geography"),
    };
    return list;
}

std::optional<QStringList> decodeFile(QByteArrayView json)
{
    if (json.isEmpty()) // also keeps a null pointer away from the parser
        return std::nullopt;
    // The parser owns the memory that root and its strings point into, so it has to outlive the
    // loop below.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(json.data(), size_t(json.size())).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    simdjson::dom::array array;
    if (root.get_array().get(array) != simdjson::SUCCESS)
        return std::nullopt;
    QStringList out;
    out.reserve(qsizetype(array.size()));
    for (simdjson::dom::element el : array) {
        std::string_view s;
        // One element that is not a string refuses the whole file, so positions never shift around
        // a gap.
        if (el.get_string().get(s) != simdjson::SUCCESS)
            return std::nullopt;
        out.append(Utf8Text::decode(QByteArrayView(s.data(), qsizetype(s.size()))));
    }
    return out;
}

QList<Question> load(const QString &directory)
{
    return load(QStringList{directory});
}


namespace {

enum class FileResult { Missing, Bad, Read };

// texts is written only on Read, so a file passed over leaves nothing behind in it.
FileResult readFile(const QString &path, QStringList *texts)
{
    QFile file;
    if (!RegularFile::openForReading(file, path)) {
        const QFileInfo info(path);
        // exists() follows links, so the second test makes a dangling link Bad instead of Missing.
        return info.exists() || info.isSymLink() ? FileResult::Bad : FileResult::Missing;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return FileResult::Bad;
    std::optional<QStringList> decoded = decodeFile(bytes);
    if (!decoded)
        return FileResult::Bad;
    *texts = std::move(*decoded);
    return FileResult::Read;
}

} // namespace

void warnSkipped(const QString &path)
{
    qWarning("pondly: skipped the question file %s: not a readable JSON array of strings", qUtf8Printable(path));
}

QList<Question> load(const QStringList &folders, QStringList *skipped)
{
    QList<Question> bank;
    for (const QString &subject : subjects()) {
        QStringList texts;
        bool found = false;
        for (const QString &folder : folders) {
            // An empty folder would turn the path into one at the file system's root.
            if (folder.isEmpty())
                continue;
            const QString path = folder + QLatin1Char('/') + subject + QLatin1String(".json");
            const FileResult result = readFile(path, &texts);
            if (result == FileResult::Bad && skipped)
                skipped->append(path);
            else if (result == FileResult::Bad)
                warnSkipped(path);
            if (result == FileResult::Read) {
                found = true;
                break;
            }
        }
        if (!found)
            continue;
        const QString prefix = subject + QLatin1Char(':');
        // Ids count from 0, so the third text of physics is "physics:2". Blank texts are kept, as
        // dropping one would change the ids after it.
        for (qsizetype n = 0; n < texts.size(); ++n)
            bank.append(Question{prefix + QString::number(n), subject, texts.at(n)});
    }
    return bank;
}

} // namespace QuestionBank
