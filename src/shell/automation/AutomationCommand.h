#pragma once

#include <QString>

#include "AutomationProtocol.h"

// One automation command, as the hook's table reads it: "state", "status", "skip" and "grade" must
// match exactly (case, spaces and line breaks count); "answer:" is a prefix whose rest is the
// answer, passed on untouched.
struct AutomationCommand
{
    enum class Kind { None, State, Status, Skip, Answer, Grade };

    // Longer commands are ignored: one absurd signal must not grow the history and the state
    // file by hundreds of megabytes. pondlyctl refuses them before sending.
    static constexpr qsizetype maxLength = AutomationProtocol::maxCommandLength;

    Kind kind = Kind::None;
    QString answer;

    static AutomationCommand parse(const QString &command);
};
