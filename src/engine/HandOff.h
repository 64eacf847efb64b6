#pragma once

#include "model/Question.h"

#include <QString>
#include <QUrl>

namespace HandOff {

// The white-space-and-newline set: Unicode category Z, U+0009..U+000D and U+0085.
bool isWhitespaceOrNewline(char32_t c);
QString trimmed(const QString &text);
bool isBlank(const QString &text);

QString prompt(const Question &question, const QString &trimmedAnswer);

// The chat address with its query replaced by q=<prompt>; every UTF-8 byte outside
// A-Z a-z 0-9 - . _ ~ is percent-encoded. An empty QUrl when the base is no absolute address.
QUrl address(const QString &chatUrl, const QString &prompt);

}
