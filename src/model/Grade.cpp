/*
 * Turns a grade into one compact JSON object and back, where decoding gives either a grade with a
 * number for its date and a known verdict, or nothing.
 */
#include "Grade.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace GradeJson {

QByteArray encode(const Grade &grade)
{
    // QJsonObject keeps its members sorted by name, as every member of the file is.
    QJsonObject o;
    o.insert(QLatin1String("date"), grade.date);
    o.insert(QLatin1String("missed"), grade.missed);
    o.insert(QLatin1String("model"), grade.model);
    o.insert(QLatin1String("remember"), grade.remember);
    const std::string_view verdict = verdictName(grade.verdict);
    o.insert(QLatin1String("verdict"), QString::fromLatin1(verdict.data(), qsizetype(verdict.size())));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<Grade> decode(QByteArrayView json)
{
    // Malformed JSON gives a null document, which is not an object, so it ends at the same test.
    const QJsonDocument doc = QJsonDocument::fromJson(json.toByteArray());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue date = o.value(QLatin1String("date"));
    Grade g;
    g.verdict = verdictFromName(o.value(QLatin1String("verdict")).toString().toStdString());
    if (!date.isDouble() || g.verdict == Verdict::None)
        return std::nullopt;
    g.date = date.toDouble();
    // A missing or non-string text reads as empty and does not reject the grade; a text of 600
    // characters is cut to 500.
    g.missed = o.value(QLatin1String("missed")).toString().left(maxText);
    g.model = o.value(QLatin1String("model")).toString().left(maxText);
    g.remember = o.value(QLatin1String("remember")).toString().left(maxText);
    return g;
}

}
