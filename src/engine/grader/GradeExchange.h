#pragma once

#include "model/AnswerRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// What goes to a model server speaking the OpenAI-compatible chat API and what comes back from
// it, as pure functions: the request carries the question, its subject and the answer and no
// other text of the user's; the reply is outside input, checked member by member.
namespace GradeExchange {

// The base addresses of the two common local servers' OpenAI-compatible API.
inline constexpr char ollamaServer[] = "http://127.0.0.1:11434/v1";
inline constexpr char llamaServer[] = "http://127.0.0.1:8080/v1";
// More than any reply to this request needs: a longer one is cut off and not read.
inline constexpr qsizetype maxReplyBytes = 64 * 1024;
// The model writes a short verdict; this bounds a model that rambles.
inline constexpr int maxTokens = 400;

struct Asked
{
    QString subject;
    QString question;
    QString answer;
};

// <base>/chat/completions and <base>/models, with or without a slash after the base.
QUrl chatUrl(const QUrl &server);
QUrl modelsUrl(const QUrl &server);

// The POST body: model, temperature 0, max_tokens, the instructions and the three texts, and a
// JSON schema for the reply that a server applies where it can.
QByteArray requestBody(const QString &model, const Asked &asked);

// The verdict in a chat completion's choices[0].message.content, without its date and model.
// Servers answer 200 with free text when they could not apply the schema, so the content is
// read as one JSON object, or the first such object inside prose, with exactly the members
// "verdict" (right, partly or missed), "missed" and "remember", texts of at most 500
// characters, the whole reply valid UTF-8.
std::optional<Grade> readReply(const QByteArray &body);

// The verdict object alone, as the content holds it (also inside prose).
std::optional<Grade> readVerdict(const QString &content);

// The ids of a GET <base>/models list (`data[].id`, and llama-server's `models[].model` where
// there is no data); nothing when the body is not such a list.
std::optional<QStringList> readModels(const QByteArray &body);

// A server's own words about a failure ({"error": {"message": ...}} or {"error": "..."}), for
// a line on stderr; empty when it gave none.
QString errorMessage(const QByteArray &body);

}
