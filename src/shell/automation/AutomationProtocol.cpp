/*
 * Reads the command text out of a received D-Bus signal and builds the signal that carries one. A
 * message has its type, interface and member checked first, then the shapes of its arguments and
 * the notification name, before a text is looked for. No value means that the signal is not meant
 * for the hook; an empty text means that it is, but holds no command.
 */
#include "AutomationProtocol.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

namespace AutomationProtocol {

namespace {

bool holdsString(const QVariant &value)
{
    // The exact type, not a conversion: toString() would turn the number 5 under "cmd" into the
    // command "5".
    return value.metaType() == QMetaType::fromType<QString>();
}


std::optional<QVariantMap> toUserInfo(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return value.toMap();
    // A map that came over the bus can still be marshalled; one built in this process, as in
    // commandSignal(), is a plain QVariantMap.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        // Extracting with the wrong shape would read garbage, so check it first.
        if (argument.currentSignature() != QLatin1String("a{sv}"))
            return std::nullopt;
        QVariantMap map;
        argument >> map;
        return map;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> commandFromArguments(const QVariantList &arguments)
{
    // The shapes a received (s, v, a{sv}) takes: a "v" stays wrapped, a{sv} may stay marshalled.
    if (arguments.size() != 3 || !holdsString(arguments.at(0))
        || arguments.at(1).metaType() != QMetaType::fromType<QDBusVariant>())
        return std::nullopt;
    if (arguments.at(0).toString() != QLatin1String(debugNotificationName))
        return std::nullopt;
    const auto userInfo = toUserInfo(arguments.at(2));
    if (!userInfo)
        return std::nullopt;

    // A string under "cmd" wins even when empty: "cmd" = "" with the object "skip" gives "", not
    // "skip".
    const auto cmd = userInfo->constFind(QLatin1String(commandKey));
    if (cmd != userInfo->constEnd() && holdsString(*cmd))
        return cmd->toString();
    const QVariant object = arguments.at(1).value<QDBusVariant>().variant();
    if (holdsString(object))
        return object.toString();
    return QString();
}

std::optional<QString> commandFromMessage(const QDBusMessage &message)
{
    if (message.type() != QDBusMessage::SignalMessage
        || message.interface() != QLatin1String(interfaceName)
        || message.member() != QLatin1String(memberName))
        return std::nullopt;
    return commandFromArguments(message.arguments());
}

QDBusMessage commandSignal(const QString &command)
{
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(senderPath), QString::fromLatin1(interfaceName),
                                                     QString::fromLatin1(memberName));
    // The QDBusVariant makes the second argument a "v"; a bare QString would go out as "s", which
    // commandFromArguments() refuses.
    signal << QString::fromLatin1(debugNotificationName) << QVariant::fromValue(QDBusVariant(QString()))
           << QVariantMap{{QString::fromLatin1(commandKey), command}};
    return signal;
}

}
