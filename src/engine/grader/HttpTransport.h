#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

// One HTTP exchange, as the engine asks for it; the shell does it with Qt Network, tests with a
// fake. The whole request's time limit is the caller's; the transport bounds the connect and
// the size of the reply.
class HttpTransport
{
public:
    struct Request
    {
        QUrl url;
        QByteArray body;    // POSTed as application/json; empty: a GET
        QByteArray bearer;  // an API key for the Authorization header; empty: none
        int connectTimeoutMs = 3000;
        qsizetype maxReplyBytes = 64 * 1024;
    };

    struct Reply
    {
        enum class Error {
            None,
            Refused,        // nothing listens there, or no such host
            ConnectTimeout, // no connection within the connect time
            Cut,            // the connection closed before the reply was whole
            TooLarge,       // longer than maxReplyBytes: cut off and not read
            Other,
        };
        Error error = Error::None;
        int status = 0; // the HTTP status, where one came
        QByteArray body;
        QString detail; // the system's words, for a line on stderr
    };

    virtual ~HttpTransport() = default;
    // Starts an exchange; done runs once, on the caller's thread, unless abort() came first.
    virtual quint64 start(const Request &request, std::function<void(const Reply &)> done) = 0;
    virtual void abort(quint64 id) = 0;
};

// The desktop's secret store: where an API key for a model server is kept, never in a file of
// ours. Each call answers once, later, on the caller's thread.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // found false, no error: nothing is kept under the name.
    virtual void read(const QString &name, std::function<void(bool found, const QString &secret, const QString &error)> done) = 0;
    virtual void write(const QString &name, const QString &secret, std::function<void(const QString &error)> done) = 0;
    virtual void remove(const QString &name, std::function<void(const QString &error)> done) = 0;
};
