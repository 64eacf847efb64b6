/*
 * Keeps a table from path to canned reply and writes the matching one as soon as a request's
 * headers are complete. The free functions build the replies, route() files them and url() gives
 * the address to hand to the code under test. A route is looked up when the request is read, so it
 * must be in place by then; other paths get a 404. All of it runs on the event loop of the
 * server's thread, which a waiting test must keep turning.
 */
#pragma once

// A tiny HTTP server on 127.0.0.1 for update checks: each path answers as told.

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

struct FeedResponse
{
    int status = 200;
    QByteArray body;
    QByteArray location;      // sent as Location for a redirect
    // A value that differs from the body's size also keeps the connection open after the body is
    // sent.
    qint64 contentLength = -1; // announced length; -1: the body's own
    bool hang = false;         // accept, read, never answer
};
Q_DECLARE_METATYPE(FeedResponse)

inline FeedResponse answer(int status, const QByteArray &body)
{
    FeedResponse r;
    r.status = status;
    r.body = body;
    return r;
}
// The location is sent exactly as given and the body stays empty, so Content-Length is 0.
inline FeedResponse redirectTo(int status, const QByteArray &location)
{
    FeedResponse r;
    r.status = status;
    r.location = location;
    return r;
}
// Announces a length that need not be true: a 3-byte body with length 1000 leaves the client
// waiting for 997 bytes.
inline FeedResponse announcing(const QByteArray &body, qint64 length)
{
    FeedResponse r = answer(200, body);
    r.contentLength = length;
    return r;
}
inline FeedResponse hanging()
{
    FeedResponse r;
    r.hang = true;
    return r;
}

class FeedServer : public QObject
{
public:
    FeedServer()
    {
        // Without a port number the system picks a free one, so servers can run side by side;
        // url() reads it back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    void route(const QByteArray &path, FeedResponse response) { m_routes.insert(path, response); }
    // Counts requests whose headers arrived in full, including those left hanging or answered with
    // 404.
    int requests() const { return m_requests; }

private:
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // Headers may come in pieces, so they are gathered per socket until the blank line
            // that ends them.
            QByteArray &buffer = m_buffers[socket];
            buffer += socket->readAll();
            if (!buffer.contains("\r\n\r\n"))
                return;
            ++m_requests;
            // The second word of the request line: "GET /feed HTTP/1.1" gives "/feed". It is
            // copied out before the buffer is removed, as the reference is invalid after that.
            const QByteArray path = buffer.split(' ').value(1);
            m_buffers.remove(socket);
            const FeedResponse r = m_routes.value(path, answer(404, "not here"));
            if (r.hang)
                return;
            QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n";
            if (!r.location.isEmpty())
                head += "Location: " + r.location + "\r\n";
            head += "Content-Type: application/json\r\nConnection: close\r\n";
            head += "Content-Length: " + QByteArray::number(r.contentLength >= 0 ? r.contentLength : r.body.size()) + "\r\n\r\n";
            socket->write(head + r.body);
            // Closing after a body of the wrong length would show the client a broken connection;
            // left open, the length itself is what it has to deal with.
            if (r.contentLength < 0 || r.contentLength == r.body.size())
                socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QHash<QByteArray, FeedResponse> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_requests = 0;
};
