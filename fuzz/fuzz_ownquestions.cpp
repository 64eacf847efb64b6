// The import of the user's own questions, round trip: what the check takes, the import writes
// and the loader reads back, question for question; what the check refuses, nothing is written.

#include "FuzzSupport.h"
#include "model/OwnQuestions.h"
#include "model/QuestionKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // In memory where there is such a folder: the import writes and syncs a file every run.
    static QTemporaryDir dir((QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath())
                             + QStringLiteral("/fuzz_ownquestions-XXXXXX"));
    static const QString source = dir.filePath(QStringLiteral("fuzzed.txt"));
    static const QString folder = dir.filePath(QStringLiteral("own"));
    static const QString written = folder + QStringLiteral("/fuzzed.json");
    const QByteArrayView bytes = fuzzBytes(data, size);

    QFile::remove(written);
    QFile file(source);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes.data(), bytes.size()) == bytes.size());
    file.close();

    const std::variant<QStringList, OwnQuestions::Problem> checked = OwnQuestions::check(bytes);
    const std::variant<QString, OwnQuestions::Problem> imported = OwnQuestions::import(source, folder);
    FUZZ_CHECK(checked.index() == imported.index());
    if (const auto *problem = std::get_if<OwnQuestions::Problem>(&checked)) {
        FUZZ_CHECK(*problem == std::get<OwnQuestions::Problem>(imported));
        FUZZ_CHECK(!QFile::exists(written));
        return 0;
    }

    const QStringList &texts = std::get<QStringList>(checked);
    const OwnQuestions::Folder loaded = OwnQuestions::load(folder);
    FUZZ_CHECK(loaded.malformed.isEmpty() && loaded.tooBig.isEmpty());
    FUZZ_CHECK(loaded.subjects == QStringList{QStringLiteral("fuzzed")});
    FUZZ_CHECK(loaded.questions.size() == texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const Question &q = loaded.questions.at(i);
        FUZZ_CHECK(q.text == texts.at(i));
        FUZZ_CHECK(q.subject == QLatin1String("fuzzed"));
        FUZZ_CHECK(q.id == QuestionKey::ownId(q.subject, q.text));
    }
    // The file written is one the import takes again as it stands.
    QFile back(written);
    FUZZ_CHECK(back.open(QIODevice::ReadOnly));
    const auto again = OwnQuestions::check(back.readAll());
    FUZZ_CHECK(std::holds_alternative<QStringList>(again) && std::get<QStringList>(again) == texts);
    return 0;
}
