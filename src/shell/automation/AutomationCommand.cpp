/*
 * Turns a command's text into a kind and, for answers, the text after the prefix; whatever matches
 * nothing gets the default kind None.
 */
#include "AutomationCommand.h"

AutomationCommand AutomationCommand::parse(const QString &command)
{
    static const QString answerPrefix = QStringLiteral("answer:");

    if (command.size() > maxLength)
        return {};
    if (command == QLatin1String("state"))
        return {Kind::State, {}};
    if (command == QLatin1String(AutomationProtocol::statusCommand))
        return {Kind::Status, {}};
    if (command == QLatin1String(AutomationProtocol::gradeCommand))
        return {Kind::Grade, {}};
    if (command == QLatin1String("skip"))
        return {Kind::Skip, {}};
    // "answer:42" gives "42"; a bare "answer:" is still an Answer, with empty text.
    if (command.startsWith(answerPrefix))
        return {Kind::Answer, command.mid(answerPrefix.size())};
    return {};
}
