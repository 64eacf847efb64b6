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

// The chat address as configured, without its query; an empty QUrl when it is no absolute address.
QUrl bareAddress(const QString &chatUrl);

// What recording an answer gave: whether it was recorded, its prompt and its address (empty
// when none could be formed).
struct Submission
{
    bool recorded = false;
    QString prompt;
    QUrl address;
};

// Longer addresses are refused by common front ends (RFC 9110 asks for at least 8,000
// octets in a request line), and a very long one cannot even be passed to a program.
inline constexpr qsizetype maxAddressBytes = 8000;

enum class Notice {
    None,
    OpenFailed, // the browser did not open; the prompt is on the clipboard
    LongAnswer, // the bare chat opened; the prompt is on the clipboard
};

// How a recorded answer is handed over: what to open, what goes to the clipboard at once,
// and what the panel says at once. When opening fails, the prompt goes to the clipboard and
// the notice is OpenFailed.
struct Plan
{
    QUrl open;            // empty: nothing can be opened, which counts as a failure to open
    QString copy;         // for the clipboard now; empty for none
    Notice notice = Notice::None;
};

Plan plan(const Submission &submission, const QString &chatUrl);

}
