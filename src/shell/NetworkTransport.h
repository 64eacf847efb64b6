#pragma once

#include "engine/grader/HttpTransport.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The engine's HTTP exchanges over Qt Network: no redirects followed (an answer goes where it
// was sent or nowhere), no proxy for this machine's addresses, a bounded connect and reply.
class NetworkTransport : public QObject, public HttpTransport
{
    Q_OBJECT

public:
    explicit NetworkTransport(QObject *parent = nullptr);
    ~NetworkTransport() override;

    quint64 start(const Request &request, std::function<void(const Reply &)> done) override;
    void abort(quint64 id) override;

private:
    struct Pending
    {
        QPointer<QNetworkReply> reply;
        QTimer *connectTimer = nullptr;
        std::function<void(const Reply &)> done;
        qsizetype maxBytes = 0;
        QByteArray body;
        Reply::Error forced = Reply::Error::None;
    };
    void finish(quint64 id);
    // Ends the exchange with this error (a timeout, a reply too long).
    void stop(quint64 id, Reply::Error error);

    QNetworkAccessManager *m_network = nullptr;
    QHash<quint64, Pending> m_pending;
    quint64 m_next = 0;
};
