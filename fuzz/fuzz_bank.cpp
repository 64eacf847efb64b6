// The bank-file decoder: a JSON array of strings or nothing.

#include "FuzzSupport.h"
#include "model/QuestionBank.h"

#include <QJsonArray>
#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QStringList> texts = QuestionBank::decodeFile(fuzzBytes(data, size));
    if (!texts)
        return 0;
    // What was read, written out by another writer, reads back the same.
    const QByteArray again = QJsonDocument(QJsonArray::fromStringList(*texts)).toJson(QJsonDocument::Compact);
    const std::optional<QStringList> reread = QuestionBank::decodeFile(again);
    FUZZ_CHECK(reread.has_value());
    FUZZ_CHECK(*reread == *texts);
    return 0;
}
