#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Utf8Text {

// UTF-8 to a QString with every character kept. QString::fromUtf8 takes a U+FEFF that begins
// the bytes for the encoding's mark and drops it; inside a text it is a character like any other.
QString decode(QByteArrayView utf8);

// The same JSON with each string that begins with a raw U+FEFF given it as the escape \ufeff:
// Qt's JSON reader drops the raw one (as QString::fromUtf8 does) and keeps the escaped one.
QByteArray escapeLeadingMarks(QByteArrayView json);

}
