/*
 * Fetches the update feed and turns the reply into one UpdateCheckResult. Timers and user requests
 * meet in startRequest(); one request runs at a time, and a set m_reply marks it. A running
 * request ends in finishReply() even when fail() aborts it for a timeout, a refused redirect or
 * its size, and from there the result goes to deliver(). There m_userWaiting decides which signal
 * is sent, so a user who asks during an automatic check simply takes over its result.
 */
#include "UpdateController.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

#ifndef PONDLY_UPDATE_FEED_URL
#define PONDLY_UPDATE_FEED_URL ""
#endif

UpdateController::UpdateController(const QUrl &feed, const QString &currentVersion, Timing timing, QObject *parent)
    : QObject(parent)
    , m_feed(feed)
    , m_currentVersion(currentVersion)
    , m_timing(timing)
{
    qRegisterMetaType<UpdateCheckResult>();
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        fail(tr("The update server did not answer in time."));
    });

    if (!isConfigured())
        return;
    m_firstCheck.setSingleShot(true);
    m_firstCheck.setInterval(m_timing.firstCheckMs);
    connect(&m_firstCheck, &QTimer::timeout, this, &UpdateController::checkAutomatically);
    m_dailyCheck.setInterval(m_timing.intervalMs);
    connect(&m_dailyCheck, &QTimer::timeout, this, &UpdateController::checkAutomatically);
    // Both timers count from construction: with the default timing the first check comes after 30
    // seconds and the second 24 hours after start, not 24 hours after the first.
    m_firstCheck.start();
    m_dailyCheck.start();
}

UpdateController::UpdateController(const QUrl &feed, const QString &currentVersion, QObject *parent)
    : UpdateController(feed, currentVersion, Timing{}, parent)
{
}

UpdateController::~UpdateController()
{
    if (m_reply) {
        // abort() emits finished synchronously. Without the disconnect, finishReply() would run
        // and send results from an object that is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QUrl UpdateController::configuredFeed()
{
    return QUrl(QStringLiteral(PONDLY_UPDATE_FEED_URL), QUrl::StrictMode);
}

void UpdateController::requestUserCheck()
{
    if (!isConfigured()) {
        // Queued so that the caller gets control back before the result arrives. This path sends
        // no userCheckStarted().
        QMetaObject::invokeMethod(this, [this] {
            Q_EMIT userCheckFinished({UpdateCheckResult::Outcome::NotConfigured, {}, {}});
        }, Qt::QueuedConnection);
        return;
    }
    // Asking again while a result is still due sends no second userCheckStarted(); one result
    // answers both requests.
    const bool waiting = m_userWaiting;
    m_userWaiting = true;
    if (!waiting)
        Q_EMIT userCheckStarted();
    if (!m_reply)
        startRequest();
}

void UpdateController::checkAutomatically()
{
    if (isConfigured() && !m_reply)
        startRequest();
}

void UpdateController::startRequest()
{
    // A leftover reason would make fail() ignore the new request's problems and finishReply()
    // report the old one.
    m_failure.clear();
    if (!UpdateFeed::isAllowedFeedUrl(m_feed)) {
        // Deferred for the same promise as in requestUserCheck(). After an automatic check
        // deliver() drops this failure silently.
        QMetaObject::invokeMethod(this, [this] {
            deliver({UpdateCheckResult::Outcome::Failed, {},
                     tr("The update address is not a secure (https) address.")});
        }, Qt::QueuedConnection);
        return;
    }

    // Made on the first check: an idle app, or one without a feed, never pays for the network stack.
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        // With this policy Qt holds each redirect until redirectAllowed() is emitted, which the
        // handler below does only for permitted targets.
        m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
        m_network->setStrictTransportSecurityEnabled(true);
        // A loopback feed (tests) is this machine's own; never send it through a proxy.
        if (UpdateFeed::isLoopbackHost(m_feed.host()))
            m_network->setProxy(QNetworkProxy::NoProxy);
    }

    QNetworkRequest request(m_feed);
    request.setMaximumRedirectsAllowed(5);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Pondly/%1").arg(m_currentVersion));
    request.setRawHeader("Accept", "application/json");
    // Bypasses caches, so that a stored answer can't hide a new release.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    // Started once and not restarted by progress or redirects, so it limits the whole exchange: a
    // server that keeps sending slowly is still cut off after timeoutMs.
    m_timeout.start(m_timing.timeoutMs);

    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl &target) {
        if (UpdateFeed::isAllowedRedirect(reply->url(), target))
            Q_EMIT reply->redirectAllowed();
        else
            fail(tr("The update server sent Pondly to an address that is not secure."));
    });
    // An announced length can stop the download before the body arrives. Without that header the
    // value is 0, so the buffered bytes are checked too; nothing reads from the reply before it
    // finishes, so they are the whole body so far.
    auto checkSize = [this, reply] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > UpdateFeed::maxFeedBytes || reply->bytesAvailable() > UpdateFeed::maxFeedBytes)
            fail(tr("The update information is larger than expected."));
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, checkSize);
    connect(reply, &QNetworkReply::readyRead, this, checkSize);
    connect(reply, &QNetworkReply::finished, this, &UpdateController::finishReply);
}

void UpdateController::fail(const QString &error)
{
    // The first reason wins, and a call with no request running does nothing. The reason must be
    // stored before abort(), because finishReply() reads it during that call.
    if (!m_reply || !m_failure.isEmpty())
        return;
    m_failure = error;
    m_reply->abort(); // finished follows, synchronously
}

void UpdateController::finishReply()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Cleared before the result is delivered, so that a slot can start the next check at once. The
    // reply is deleted later because its own signal is still being handled.
    m_reply = nullptr;
    m_timeout.stop();
    reply->deleteLater();

    UpdateCheckResult result;
    // Comes first because an aborted reply also carries an error of its own, which would hide the
    // real reason behind "could not be reached".
    if (!m_failure.isEmpty()) {
        result.error = m_failure;
    } else if (reply->error() == QNetworkReply::ProtocolUnknownError || !UpdateFeed::isAllowedFeedUrl(reply->url())) {
        // The feed itself is checked before asking, so this is a redirect Qt would not even
        // try, such as one to a file.
        result.error = tr("The update server sent Pondly to an address that is not secure.");
    } else if (reply->error() != QNetworkReply::NoError) {
        // Without an HTTP answer, as when the host name can't be resolved, the status is 0 and
        // Qt's error text is used; a 404 is reported by its number.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.error = status >= 400
            ? tr("The update server answered with error %1.").arg(status)
            : tr("The update server could not be reached: %1").arg(reply->errorString());
    } else {
        // One byte more than allowed, so that parse() can tell an oversized body (65537 bytes)
        // from one that just fits (65536) instead of parsing a cut one.
        const QByteArray body = reply->read(UpdateFeed::maxFeedBytes + 1);
        const UpdateFeed::Parsed parsed = UpdateFeed::parse(body);
        if (!parsed.release) {
            result.error = parsed.error;
        } else {
            result.release = *parsed.release;
            // Compared by number: 1.10.0 is newer than 1.9.2. A feed that names an older version
            // counts as up to date.
            result.outcome = UpdateFeed::compareVersions(parsed.release->version, m_currentVersion) > 0
                ? UpdateCheckResult::Outcome::Newer
                : UpdateCheckResult::Outcome::UpToDate;
        }
    }
    m_failure.clear();
    deliver(result);
}

void UpdateController::deliver(const UpdateCheckResult &result)
{
    // A user who asked sees the dialog; the tray message is only for checks nobody asked for.
    if (m_userWaiting) {
        // Reset before the signal, so that a slot may ask for another check. Failures and "up to
        // date" from automatic checks match neither branch and stay silent.
        m_userWaiting = false;
        Q_EMIT userCheckFinished(result);
    } else if (result.outcome == UpdateCheckResult::Outcome::Newer) {
        Q_EMIT newerVersionFound(result.release);
    }
}
