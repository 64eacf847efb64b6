#pragma once

// How fuzz bytes become the arguments of a Post signal: a tag byte per value, nested values
// after their tag. Shared by the fuzz target and the seed writer.

#include "FuzzSupport.h"
#include "shell/automation/AutomationProtocol.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace AutomationInput {

enum Tag : quint8 {
    Text,             // chunk as UTF-8
    NotificationName, // the hook's own name, so inputs get past the name check
    Command,          // a word of the command table, then a chunk appended
    Int32,
    Variant,          // a "v" around the next value
    Map,              // a{sv}: count byte, then per entry a key flag ("cmd" or a chunk) and a value
    StringList,
    Bytes,
    Bool,
    Double,
    List,             // av
    ObjectPath,
    StringMap,        // a{ss}, already marshalled: the shape the hook must refuse
    Signature,
    UInt64,
    TagCount
};

inline const QStringList &commandWords()
{
    static const QStringList words = {
        QStringLiteral("state"),   QStringLiteral("skip"),    QStringLiteral("answer:"),
        QStringLiteral("State"),   QStringLiteral(" state"),  QStringLiteral("state\n"),
        QStringLiteral("answer"),  QStringLiteral("answer:  "), QString(),
    };
    return words;
}

struct Reader
{
    FuzzReader &in;
    bool forBus;      // D-Bus strings cannot hold NUL, so such inputs drop it
    bool hasMarshalled = false;

    QString text()
    {
        QByteArray raw = in.chunk();
        if (forBus)
            raw.replace('\0', QByteArray());
        return QString::fromUtf8(raw);
    }

    QVariant value(int depth)
    {
        quint8 tag = in.byte() % TagCount;
        if (depth >= 4 && (tag == Variant || tag == Map || tag == List))
            tag = Text;
        switch (tag) {
        case Text:
            return text();
        case NotificationName:
            return QString::fromLatin1(AutomationProtocol::debugNotificationName);
        case Command: {
            const QString word = commandWords().at(in.byte() % commandWords().size());
            return word + text();
        }
        case Int32:
            return qint32(in.word());
        case Variant:
            return QVariant::fromValue(QDBusVariant(value(depth + 1)));
        case Map: {
            QVariantMap map;
            for (int n = in.byte() % 4; n > 0; --n) {
                const QString key = (in.byte() & 1) ? QStringLiteral("cmd") : text();
                map.insert(key, value(depth + 1));
            }
            return map;
        }
        case StringList: {
            QStringList list;
            for (int n = in.byte() % 4; n > 0; --n)
                list.append(text());
            return list;
        }
        case Bytes:
            return in.chunk();
        case Bool:
            return bool(in.byte() & 1);
        case Double:
            return double(qint32(in.word())) / 7.0;
        case List: {
            QVariantList list;
            for (int n = in.byte() % 4; n > 0; --n)
                list.append(QVariant::fromValue(QDBusVariant(value(depth + 1))));
            return list;
        }
        case ObjectPath:
            return QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/pondly/Pondly")));
        case StringMap: {
            hasMarshalled = true;
            QDBusArgument argument;
            argument.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
            for (int n = in.byte() % 3; n > 0; --n) {
                argument.beginMapEntry();
                argument << ((in.byte() & 1) ? QStringLiteral("cmd") : text()) << text();
                argument.endMapEntry();
            }
            argument.endMap();
            return QVariant::fromValue(argument);
        }
        case Signature:
            return QVariant::fromValue(QDBusSignature(QStringLiteral("a{sv}")));
        case UInt64:
            return quint64(in.word()) << 32 | in.word();
        default:
            return QString();
        }
    }
};

}
