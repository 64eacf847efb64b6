/*
 * Runs HTTP exchanges side by side, each known by an id whose entry in m_pending holds the reply,
 * its timer, the callback and the body read so far. start() makes the entry and ties the reply's
 * signals to the id, so a signal that comes after the entry is gone is ignored. An exchange ends
 * in finish(), which takes the entry out before calling done, so done runs at most once. stop()
 * gets there early with an error of its own, while abort() drops the callback first.
 */
#include "NetworkTransport.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

NetworkTransport::NetworkTransport(QObject *parent)
    : QObject(parent)
{
}

NetworkTransport::~NetworkTransport()
{
    // An abort finishes its reply at once, which looks in m_pending: taken out first.
    const QHash<quint64, Pending> pending = std::exchange(m_pending, {});
    // With m_pending empty, finish() returns early, so no callback runs during destruction.
    for (const Pending &p : pending) {
        if (p.reply)
            p.reply->abort();
    }
}

quint64 NetworkTransport::start(const Request &request, std::function<void(const Reply &)> done)
{
    // Made on the first exchange: with grading off the network stack is never brought up.
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        m_network->setStrictTransportSecurityEnabled(true);
    }
    const quint64 id = ++m_next;
    QNetworkRequest r(request.url);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    r.setRawHeader("Accept", "application/json");
    if (!request.bearer.isEmpty())
        r.setRawHeader("Authorization", "Bearer " + request.bearer);
    const QHostAddress host(request.url.host());
    if (request.url.host() == u"localhost" || (!host.isNull() && host.isLoopback()))
        m_network->setProxy(QNetworkProxy::NoProxy);
    else
        m_network->setProxy(QNetworkProxy::DefaultProxy);

    QNetworkReply *reply;
    if (request.body.isEmpty()) {
        reply = m_network->get(r);
    } else {
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        reply = m_network->post(r, request.body);
    }
    // This reference holds only until the hash changes; the connections below capture the id and
    // look the entry up again.
    Pending &p = m_pending[id];
    p.reply = reply;
    p.done = std::move(done);
    p.maxBytes = request.maxReplyBytes;
    // A child of the reply, so the timer is there as long as the reply is.
    p.connectTimer = new QTimer(reply);
    p.connectTimer->setSingleShot(true);
    connect(p.connectTimer, &QTimer::timeout, this, [this, id] { stop(id, Reply::Error::ConnectTimeout); });
    p.connectTimer->start(request.connectTimeoutMs);
    // Connected and sent: from here on only the caller's whole-request bound applies.
    connect(reply, &QNetworkReply::requestSent, p.connectTimer, &QTimer::stop);
    connect(reply, &QNetworkReply::metaDataChanged, p.connectTimer, &QTimer::stop);
    connect(reply, &QNetworkReply::readyRead, this, [this, id] {
        const auto it = m_pending.find(id);
        if (it == m_pending.end() || !it->reply)
            return;
        it->connectTimer->stop();
        // Reads at most one byte past the limit: with maxBytes 1000 and 990 held, up to 11 more. A
        // size of 1001 proves the reply too long without buffering the rest.
        it->body += it->reply->read(it->maxBytes + 1 - it->body.size());
        if (it->body.size() > it->maxBytes)
            stop(id, Reply::Error::TooLarge);
    });
    connect(reply, &QNetworkReply::finished, this, [this, id] { finish(id); });
    return id;
}

void NetworkTransport::stop(quint64 id, Reply::Error error)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end() || !it->reply)
        return;
    // Set before the abort, because finish() runs inside it, reads this value and erases the
    // entry; the iterator must not be used afterwards.
    it->forced = error;
    it->reply->abort(); // finished follows at once
}

void NetworkTransport::abort(quint64 id)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    // finish(), run by the abort below, returns before reporting when the callback is empty. It
    // also erases the entry, hence the removal by id and not through the iterator.
    it->done = {};
    if (it->reply)
        it->reply->abort();
    m_pending.remove(id);
}

void NetworkTransport::finish(quint64 id)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    // Moved out and erased before done is called, so the callback can start or abort exchanges
    // without disturbing this one.
    Pending p = std::move(*it);
    m_pending.erase(it);
    QNetworkReply *reply = p.reply;
    if (!reply)
        return;
    reply->deleteLater();
    if (!p.done)
        return;
    Reply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Picks up what no readyRead has taken yet, under the same limit plus one byte.
    if (p.forced == Reply::Error::None && p.body.size() <= p.maxBytes)
        p.body += reply->read(p.maxBytes + 1 - p.body.size());
    out.body = std::move(p.body);
    out.detail = reply->errorString();
    // The recorded reason comes first: an aborted reply itself reports just a cancelled operation.
    if (p.forced != Reply::Error::None) {
        out.error = p.forced;
    } else if (out.body.size() > p.maxBytes) {
        out.error = Reply::Error::TooLarge;
    } else {
        switch (reply->error()) {
        case QNetworkReply::NoError:
            break;
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
            out.error = Reply::Error::Refused;
            break;
        case QNetworkReply::TimeoutError:
            out.error = Reply::Error::ConnectTimeout;
            break;
        // Reported as cut even when a status had already arrived, since the body may be
        // incomplete.
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::ProtocolFailure:
            out.error = Reply::Error::Cut;
            break;
        default:
            // An HTTP status other than 2xx comes as an error with its status set.
            if (!out.status)
                out.error = Reply::Error::Other;
        }
    }
    p.done(out);
}
