/*
 * Builds the requests for a chat-completions style server that grades an answer, and reads its
 * replies. requestBody() sends the instructions together with a JSON schema, and readReply() digs
 * the message text out of the response and passes it to readVerdict(). The schema is not relied
 * on: verdictFrom() checks the fields again, and an object wrapped in other text is still found.
 * Unusable replies come back as nullopt rather than as a partial grade.
 */
#include "engine/grader/GradeExchange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace GradeExchange {

namespace {

QUrl withPath(const QUrl &server, const QString &leaf)
{
    // Trailing slashes go first, so a server path of "/v1" or "/v1/" gives "/v1/models" either
    // way, and an empty path gives "/models".
    QUrl url = server;
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + u'/' + leaf);
    return url;
}

// The three keys and the three verdict words must agree with verdictSchema() and verdictFrom().
// "missed" is both a key and a verdict.
const char instructions[]
    = "You grade a learner's answer to a short question from memory. Judge only what the answer says "
      "about the question. Reply with one JSON object and nothing else: \"verdict\" is \"right\" when the "
      "answer gets the essentials, \"partly\" when it gets some of them, \"missed\" when it gets none; "
      "\"missed\" says in one short sentence what the answer left out or got wrong (empty when nothing); "
      "\"remember\" is one line worth remembering about the question. Write them in the answer's language.";

QJsonObject verdictSchema()
{
    const QJsonObject text{{QLatin1String("type"), QLatin1String("string")},
                           {QLatin1String("maxLength"), 500}};
    return QJsonObject{
        {QLatin1String("type"), QLatin1String("object")},
        {QLatin1String("properties"),
         QJsonObject{{QLatin1String("verdict"),
                      QJsonObject{{QLatin1String("type"), QLatin1String("string")},
                                  {QLatin1String("enum"), QJsonArray{QLatin1String("right"), QLatin1String("partly"),
                                                                     QLatin1String("missed")}}}},
                     {QLatin1String("missed"), text},
                     {QLatin1String("remember"), text}}},
        {QLatin1String("required"), QJsonArray{QLatin1String("verdict"), QLatin1String("missed"), QLatin1String("remember")}},
        {QLatin1String("additionalProperties"), false},
    };
}

bool validUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(bytes);
    return !decoder.hasError();
}

std::optional<Grade> verdictFrom(const QJsonObject &o)
{
    // With exactly three members and the three named ones required to be strings below, an extra
    // key is refused, as the schema's additionalProperties asks.
    if (o.size() != 3)
        return std::nullopt;
    const QJsonValue verdict = o.value(QLatin1String("verdict"));
    const QJsonValue missed = o.value(QLatin1String("missed"));
    const QJsonValue remember = o.value(QLatin1String("remember"));
    if (!verdict.isString() || !missed.isString() || !remember.isString())
        return std::nullopt;
    Grade g;
    g.verdict = verdictFromName(verdict.toString().toStdString());
    g.missed = missed.toString().trimmed();
    g.remember = remember.toString().trimmed();
    // An unrecognised verdict word must not pass as a grade. The lengths are counted after
    // trimming, and a text that is too long refuses the whole verdict instead of being cut.
    if (g.verdict == Verdict::None || g.missed.size() > 500 || g.remember.size() > 500)
        return std::nullopt;
    return g;
}

std::optional<QJsonObject> objectIn(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace

QUrl chatUrl(const QUrl &server)
{
    return withPath(server, QStringLiteral("chat/completions"));
}

QUrl modelsUrl(const QUrl &server)
{
    return withPath(server, QStringLiteral("models"));
}

QByteArray requestBody(const QString &model, const Asked &asked)
{
    // The three-argument arg() replaces all the places in one pass, so a "%2" typed in the answer
    // stays as typed.
    const QString user = QStringLiteral("Subject: %1\nQuestion: %2\nAnswer: %3").arg(asked.subject, asked.question, asked.answer);
    // stream is off because readReply() parses the body as one JSON document.
    const QJsonObject body{
        {QLatin1String("model"), model},
        {QLatin1String("temperature"), 0},
        {QLatin1String("max_tokens"), maxTokens},
        {QLatin1String("stream"), false},
        {QLatin1String("messages"),
         QJsonArray{QJsonObject{{QLatin1String("role"), QLatin1String("system")},
                                {QLatin1String("content"), QLatin1String(instructions)}},
                    QJsonObject{{QLatin1String("role"), QLatin1String("user")}, {QLatin1String("content"), user}}}},
        {QLatin1String("response_format"),
         QJsonObject{{QLatin1String("type"), QLatin1String("json_schema")},
                     {QLatin1String("json_schema"),
                      QJsonObject{{QLatin1String("name"), QLatin1String("verdict")},
                                  {QLatin1String("strict"), true},
                                  {QLatin1String("schema"), verdictSchema()}}}}},
    };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

std::optional<Grade> readVerdict(const QString &content)
{
    // Text that is one JSON object as a whole is judged as it stands: if it is not a verdict, no
    // search is made inside it.
    if (const auto whole = objectIn(content.trimmed()))
        return verdictFrom(*whole);
    // Each balanced {...} in turn, braces inside strings not counted; the first that is a
    // verdict counts.
    for (qsizetype start = content.indexOf(u'{'); start >= 0; start = content.indexOf(u'{', start + 1)) {
        int depth = 0;
        bool inString = false, escaped = false;
        for (qsizetype i = start; i < content.size(); ++i) {
            const QChar c = content.at(i);
            if (inString) {
                // A character after a backslash is passed over, so the quote in "say \"}\"" does
                // not end the string and its brace is not counted.
                if (escaped)
                    escaped = false;
                else if (c == u'\\')
                    escaped = true;
                else if (c == u'"')
                    inString = false;
                continue;
            }
            if (c == u'"') {
                inString = true;
            } else if (c == u'{') {
                ++depth;
            } else if (c == u'}' && --depth == 0) {
                if (const auto o = objectIn(content.mid(start, i - start + 1)))
                    if (auto grade = verdictFrom(*o))
                        return grade;
                // The object that began at start is complete but no verdict; the outer loop goes
                // on to the next brace. One that never closes ends by running out of text.
                break;
            }
        }
    }
    return std::nullopt;
}

std::optional<Grade> readReply(const QByteArray &body)
{
    if (body.size() > maxReplyBytes || !validUtf8(body))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    // No step needs its own check: a missing key, a wrong type or an empty choices array yields an
    // undefined or empty value, and the chain ends in something that is not a string.
    const QJsonValue content = doc.object()
                                   .value(QLatin1String("choices"))
                                   .toArray()
                                   .at(0)
                                   .toObject()
                                   .value(QLatin1String("message"))
                                   .toObject()
                                   .value(QLatin1String("content"));
    if (!content.isString())
        return std::nullopt;
    return readVerdict(content.toString());
}

std::optional<QStringList> readModels(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    // Two list shapes are read: "data" with an "id" in each entry, and "models" with a "model" in
    // each. "data" wins when both are arrays.
    const bool hasData = o.value(QLatin1String("data")).isArray();
    const QJsonArray list = o.value(QLatin1String(hasData ? "data" : "models")).toArray();
    if (!hasData && !o.value(QLatin1String("models")).isArray())
        return std::nullopt;
    // Server order is kept; repeats and entries without a usable name are dropped. An empty list
    // is still an answer, unlike nullopt for a body of neither shape.
    QStringList ids;
    for (const QJsonValue &m : list) {
        const QString id = m.toObject().value(QLatin1String(hasData ? "id" : "model")).toString();
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QString errorMessage(const QByteArray &body)
{
    // Both {"error": "busy"} and {"error": {"message": "busy"}} give "busy". A body that is not
    // JSON, or that no longer parses once cut at maxReplyBytes, gives an empty string.
    const QJsonValue error = QJsonDocument::fromJson(body.left(maxReplyBytes)).object().value(QLatin1String("error"));
    const QString text = error.isString() ? error.toString() : error.toObject().value(QLatin1String("message")).toString();
    return text.left(200);
}

}
