#pragma once

#include <QString>
#include <QtGlobal>

// Whether an answer sent to the app is in its state file: asked when the app stopped replying
// right after it answered (it quit, or was ended), so that pondlyctl still knows.
namespace AnswerOnDisk {

// dataFolder: the folder that holds "Oxlet/state.json". True when the file holds a record with
// this (trimmed) answer made no earlier than sentAtMs (milliseconds since the Unix epoch).
bool find(const QString &dataFolder, const QString &answer, qint64 sentAtMs);

}
