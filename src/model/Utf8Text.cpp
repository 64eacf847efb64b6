#include "Utf8Text.h"

namespace Utf8Text {

namespace {
constexpr QByteArrayView mark = "\xef\xbb\xbf";
}

QString decode(QByteArrayView utf8)
{
    QString text = QString::fromUtf8(utf8);
    // fromUtf8 drops exactly one mark, the first.
    if (utf8.startsWith(mark))
        text.prepend(QChar(0xfeff));
    return text;
}

QByteArray escapeLeadingMarks(QByteArrayView json)
{
    // After a quote is the only place it matters: a mark after a closing quote is no JSON
    // either way, and after an escaped quote it stays the character it was.
    const QByteArray quoted = QByteArray("\"") + mark.toByteArray();
    QByteArray out = json.toByteArray();
    if (out.contains(quoted))
        out.replace(quoted, QByteArrayLiteral("\"\\ufeff"));
    return out;
}

}
