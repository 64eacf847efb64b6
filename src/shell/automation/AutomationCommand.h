#pragma once

#include <QString>

// One automation command, as the hook's table reads it: "state" and "skip" must match
// exactly (case, spaces and line breaks count); "answer:" is a prefix whose rest is the
// answer, passed on untouched.
struct AutomationCommand
{
    enum class Kind { None, State, Skip, Answer };

    // Longer commands are ignored: no typed answer comes near this, and one absurd
    // signal must not grow the history and the state file by megabytes.
    static constexpr qsizetype maxLength = 64 * 1024;

    Kind kind = Kind::None;
    QString answer;

    static AutomationCommand parse(const QString &command);
};
