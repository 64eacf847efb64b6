#pragma once

#include "Question.h"

#include <QByteArrayView>
#include <QList>
#include <QStringList>
#include <optional>

namespace QuestionBank {

// The ten subjects, in bank order.
const QStringList &subjects();

// A bank file: a JSON array of strings, nothing else. Anything else gives nothing.
std::optional<QStringList> decodeFile(QByteArrayView json);

// Reads <directory>/<subject>.json for every subject; a subject whose file is missing,
// unreadable or malformed is left out.
QList<Question> load(const QString &directory);

// The same over several folders: each subject comes from the first folder whose file of it
// reads and decodes. A file that is there but unreadable or malformed is named in one
// warning and passed over; the other files still load. With skipped given, such files are
// added to it instead of being warned about.
QList<Question> load(const QStringList &folders, QStringList *skipped = nullptr);

// The one line on stderr about a skipped bank file.
void warnSkipped(const QString &path);

}
