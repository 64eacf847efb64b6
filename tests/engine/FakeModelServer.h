#pragma once

#include "engine/grader/HttpTransport.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>

// A transport that answers as the test says: each request is kept with its callback, and the
// test replies (or never does). Answers come on a later turn of the loop, as a network's do.
class ScriptedTransport final : public HttpTransport
{
public:
    struct Sent
    {
        quint64 id;
        Request request;
        std::function<void(const Reply &)> done;
    };

    quint64 start(const Request &request, std::function<void(const Reply &)> done) override
    {
        sent.append({++last, request, std::move(done)});
        if (autoReply) {
            const quint64 id = last;
            QTimer::singleShot(0, [this, id] { reply(id, *autoReply); });
        }
        return last;
    }
    void abort(quint64 id) override
    {
        aborted.append(id);
        for (Sent &s : sent)
            if (s.id == id)
                s.done = {};
    }
    // Answers request id (the latest when 0), unless it was aborted.
    void reply(quint64 id, const Reply &r)
    {
        for (Sent &s : sent)
            if ((s.id == id || (id == 0 && s.id == last)) && s.done)
                std::exchange(s.done, {})(r);
    }
    int open() const
    {
        int n = 0;
        for (const Sent &s : sent)
            n += s.done ? 1 : 0;
        return n;
    }

    QList<Sent> sent;
    QList<quint64> aborted;
    quint64 last = 0;
    std::optional<Reply> autoReply;
};

class FakeSecretStore final : public SecretStore
{
public:
    void read(const QString &name, std::function<void(bool, const QString &, const QString &)> done) override
    {
        reads.append(name);
        QTimer::singleShot(0, [=, this] { done(secrets.contains(name), secrets.value(name), failure); });
    }
    void write(const QString &name, const QString &secret, std::function<void(const QString &)> done) override
    {
        secrets.insert(name, secret);
        QTimer::singleShot(0, [=, this] { done(failure); });
    }
    void remove(const QString &name, std::function<void(const QString &)> done) override
    {
        secrets.remove(name);
        QTimer::singleShot(0, [=, this] { done(failure); });
    }
    QHash<QString, QString> secrets;
    QStringList reads;
    QString failure;
};

// A chat completion as both servers answer one, with this content.
inline QByteArray completion(const QByteArray &contentJsonString)
{
    return R"({"id":"chatcmpl-1","object":"chat.completion","created":1,"model":"m","choices":[{"index":0,"message":{"role":"assistant","content":)"
        + contentJsonString + R"(},"finish_reason":"stop"}],"usage":{"prompt_tokens":1,"completion_tokens":1,"total_tokens":2}})";
}
