/*
 * Sends recorded answers to a chat model server one at a time and reports a verdict or the kind of
 * failure. grade() queues a job, startNext() moves it into m_asking, exchange() checks the
 * address, obtains the key and starts the request, and finish() stores the outcome, emits the
 * signals and starts the next job. While m_asking is set no second grade starts. An exchange's
 * callback is emptied as it is used, so a reply, a timeout and a cancel cannot report the same
 * request twice. Model lists and test requests go through exchange() too but bypass the queue.
 */
#include "engine/grader/Grader.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QTimer>

// One request on its way: the transport's id and the bound on its whole time. Gone (done
// empty) once it ended, timed out or was cancelled, so that a late answer finds nothing to do.
struct Grader::Exchange
{
    ~Exchange()
    {
        // Possibly from within the timer's own timeout.
        if (total) {
            total->stop();
            total->deleteLater();
        }
    }
    quint64 id = 0;
    // Null until the request is really started, for instance while the key is still being read.
    // cancel() and the destructor therefore take a non-null timer to mean that id names a request
    // to abort.
    QTimer *total = nullptr;
    std::function<void(Failure, int, const HttpTransport::Reply &)> done;
    QPointer<QObject> context;
};

namespace {
constexpr qsizetype keptOutcomes = 16;

// Transport errors decide before the HTTP status does. E::Other with status 500 is ServerError,
// but with status 0 no HTTP answer came and it counts as NotRunning. Without a transport error,
// 404 means the model is missing and a 302 is a ServerError like other statuses outside 200 to
// 299.
Grader::Failure failureOf(const HttpTransport::Reply &reply)
{
    using E = HttpTransport::Reply::Error;
    switch (reply.error) {
    case E::None: break;
    case E::Refused: return Grader::Failure::NotRunning;
    case E::ConnectTimeout: return Grader::Failure::TimedOut;
    case E::Cut: return Grader::Failure::Cut;
    case E::TooLarge: return Grader::Failure::Unreadable;
    case E::Other: return reply.status ? Grader::Failure::ServerError : Grader::Failure::NotRunning;
    }
    if (reply.status == 404)
        return Grader::Failure::NoSuchModel;
    if (reply.status < 200 || reply.status >= 300)
        return Grader::Failure::ServerError;
    return Grader::Failure::None;
}
}

Grader::Grader(std::shared_ptr<Clock> clock, const QString &settingsPath, HttpTransport &transport,
               SecretStore *secrets, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_settingsPath(settingsPath)
    , m_transport(transport)
    , m_secrets(secrets)
{
    readSettings();
}

Grader::~Grader()
{
    // A grade still on its way is dropped: the answer is saved already.
    if (m_exchange && m_exchange->total)
        m_transport.abort(m_exchange->id);
}

void Grader::readSettings()
{
    if (m_settingsPath.isEmpty())
        return;
    const QSettings s(m_settingsPath, QSettings::IniFormat);
    const Settings defaults;
    m_settings.enabled = s.value(QStringLiteral("grader/enabled"), false).toBool();
    m_settings.server = s.value(QStringLiteral("grader/server"), defaults.server).toString().trimmed();
    // A blank entry falls back to the default server; left empty it would make reach() answer
    // BadAddress.
    if (m_settings.server.isEmpty())
        m_settings.server = defaults.server;
    m_settings.model = s.value(QStringLiteral("grader/model")).toString().trimmed();
    m_settings.handOffToo = s.value(QStringLiteral("grader/handOff"), true).toBool();
    m_settings.keyStored = s.value(QStringLiteral("grader/keyStored"), false).toBool();
    m_settings.confirmedHost = s.value(QStringLiteral("grader/confirmedHost")).toString();
}

void Grader::writeSettings() const
{
    if (m_settingsPath.isEmpty())
        return;
    QSettings s(m_settingsPath, QSettings::IniFormat);
    s.setValue(QStringLiteral("grader/enabled"), m_settings.enabled);
    s.setValue(QStringLiteral("grader/server"), m_settings.server);
    s.setValue(QStringLiteral("grader/model"), m_settings.model);
    s.setValue(QStringLiteral("grader/handOff"), m_settings.handOffToo);
    s.setValue(QStringLiteral("grader/keyStored"), m_settings.keyStored);
    if (m_settings.confirmedHost.isEmpty())
        s.remove(QStringLiteral("grader/confirmedHost"));
    else
        s.setValue(QStringLiteral("grader/confirmedHost"), m_settings.confirmedHost);
}

void Grader::setSettings(const Settings &settings)
{
    if (settings == m_settings)
        return;
    // Cached keys are dropped when the address or keyStored changes, so the next request that
    // needs one asks the secret store again.
    const bool serverChanged = settings.server != m_settings.server || settings.keyStored != m_settings.keyStored;
    m_settings = settings;
    if (serverChanged)
        m_keys.clear();
    writeSettings();
    // The queue has to be emptied before cancel(), because cancel() ends by starting whatever job
    // is next.
    if (!m_settings.enabled) {
        m_queue.clear();
        cancel();
    }
    Q_EMIT changed();
}

bool Grader::isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Qt Core has no address type: 127.0.0.0/8 in dotted quads, ::1, and IPv4 loopback mapped
    // into IPv6. Any other name may resolve anywhere.
    QString h = host.toLower();
    if (h == u"::1" || h == u"0:0:0:0:0:0:0:1")
        return true;
    if (h.startsWith(QLatin1String("::ffff:")))
        h = h.mid(7);
    // A name that merely begins like a loopback address fails here: "127.0.0.1.example.com" has
    // six parts.
    const QStringList parts = h.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const uint v = part.toUInt(&ok);
        // The leading digit is required because toUInt() also takes a sign, as in "+12". The empty
        // check must come before front(), which needs at least one character.
        if (!ok || v > 255 || part.isEmpty() || part.size() > 3 || !part.front().isDigit())
            return false;
    }
    return parts.first().toUInt() == 127;
}

// Decides from the address alone, without any network traffic. "localhost:11434" is a BadAddress,
// since "localhost" is parsed as the scheme and no host remains. Local hosts are accepted before
// the https check, so plain http works for them.
Grader::Reach Grader::reach(const QString &server, const QString &confirmedHost) const
{
    const QUrl url(server, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return Reach::BadAddress;
    if (m_isLocal(url.host()))
        return Reach::Local;
    if (scheme != u"https")
        return Reach::NeedsHttps;
    // The comparison covers the host without its port, so one confirmation holds for every port on
    // that host. An empty confirmedHost cannot match, as an empty host was turned away above.
    return url.host().compare(confirmedHost, Qt::CaseInsensitive) == 0 ? Reach::Confirmed : Reach::NeedsConfirmation;
}

QString Grader::secretName(const QUrl &server)
{
    return QStringLiteral("model server %1").arg(server.authority(QUrl::FullyEncoded));
}

void Grader::setTimeouts(int connectMs, int totalMs, int modelsMs)
{
    m_connectMs = connectMs;
    m_totalMs = totalMs;
    m_modelsMs = modelsMs;
}

void Grader::grade(const Job &job)
{
    if (!m_settings.enabled)
        return;
    m_queue.append(job);
    remember(job, {Phase::Queued});
    // startNext() emits changed() itself, so the signal is needed here only when the job has to
    // wait.
    if (!m_asking)
        startNext();
    else
        Q_EMIT changed();
}

void Grader::startNext()
{
    if (m_asking || m_queue.isEmpty())
        return;
    m_asking = m_queue.takeFirst();
    m_askingSince = m_clock->nowMSecsSinceEpoch();
    // The model is noted now because the settings may change while the request runs; finish() must
    // name the model that was really asked.
    m_askingModel = m_settings.model;
    m_failure = Failure::None;
    m_failureStatus = 0;
    remember(*m_asking, {Phase::Asking});
    Q_EMIT changed();
    if (m_settings.model.isEmpty()) {
        // Ends the job within this call, and finish() calls startNext() again, so with no model
        // chosen the whole queue fails job by job.
        finish(Failure::NoModel, 0, std::nullopt);
        return;
    }
    exchange(m_settings, GradeExchange::requestBody(m_settings.model, m_asking->asked), false, m_totalMs, this,
             [this](Failure failure, int status, const HttpTransport::Reply &reply) {
                 if (failure != Failure::None) {
                     finish(failure, status, std::nullopt);
                     return;
                 }
                 std::optional<Grade> grade = GradeExchange::readReply(reply.body);
                 // A moved-from optional still holds a value, so the first argument comes out
                 // right in whichever order the arguments are evaluated.
                 finish(grade ? Failure::None : Failure::Unreadable, status, std::move(grade));
             });
}

// Runs one request and calls done at most once, and not after cancel() or once context is gone.
// Problems with the address are reported later through the event loop, so a caller never gets its
// answer before this call returns.
void Grader::exchange(const Settings &settings, const QByteArray &body, bool models, int totalMs, QObject *context,
                      std::function<void(Failure, int, const HttpTransport::Reply &)> done)
{
    auto ex = std::make_shared<Exchange>();
    ex->done = std::move(done);
    ex->context = context;
    // Only a grade passes the grader itself as context. Other requests stay out of m_exchange, so
    // cancel() does not touch them and they may run beside a grade.
    if (context == this)
        m_exchange = ex;
    const auto fail = [ex](Failure f) {
        // Never from within the caller's call, and not at all once cancelled.
        QMetaObject::invokeMethod(ex->context, [ex, f] {
            if (auto done = std::exchange(ex->done, {}))
                done(f, 0, {});
        }, Qt::QueuedConnection);
    };
    switch (reach(settings.server, settings.confirmedHost)) {
    case Reach::Local:
    case Reach::Confirmed: break;
    case Reach::NeedsHttps: return fail(Failure::NeedsHttps);
    case Reach::NeedsConfirmation: return fail(Failure::NotConfirmed);
    case Reach::BadAddress: return fail(Failure::BadAddress);
    }
    const QUrl server(settings.server);
    // Reached at once or after the secret store has answered, so the exchange may have been
    // cancelled in the meantime. The total time starts here and does not include reading the key.
    const auto send = [this, ex, server, body, models, totalMs](const QByteArray &key) {
        if (!ex->context || !ex->done)
            return;
        HttpTransport::Request request;
        request.url = models ? GradeExchange::modelsUrl(server) : GradeExchange::chatUrl(server);
        request.body = body;
        request.bearer = key;
        request.connectTimeoutMs = m_connectMs;
        request.maxReplyBytes = GradeExchange::maxReplyBytes;
        ex->total = new QTimer;
        ex->total->setSingleShot(true);
        // The transport's callback holds the exchange; the timer only looks it up.
        const std::weak_ptr<Exchange> weak = ex;
        QObject::connect(ex->total, &QTimer::timeout, ex->context, [this, weak] {
            // Held for the whole handler, as aborting may release the transport's callback and
            // with it the last other reference to the exchange.
            const std::shared_ptr<Exchange> held = weak.lock();
            if (!held)
                return;
            // Emptied before the abort, so a callback the transport might still make finds nothing
            // to do.
            auto done = std::exchange(held->done, {});
            m_transport.abort(held->id);
            if (done)
                done(Failure::TimedOut, 0, {});
        });
        ex->total->start(totalMs);
        ex->id = m_transport.start(request, [ex](const HttpTransport::Reply &reply) {
            if (!ex->context || !ex->done)
                return;
            ex->total->stop();
            std::exchange(ex->done, {})(failureOf(reply), reply.status, reply);
        });
    };
    const QString name = secretName(server);
    if (!settings.keyStored || !m_secrets) {
        send({});
    } else if (m_keys.contains(name)) {
        send(m_keys.value(name));
    } else {
        m_secrets->read(name, [this, ex, name, send](bool found, const QString &secret, const QString &error) {
            if (!ex->context || !ex->done)
                return;
            if (!error.isEmpty()) {
                std::exchange(ex->done, {})(Failure::KeyUnavailable, 0, {});
                return;
            }
            const QByteArray key = found ? secret.toUtf8() : QByteArray();
            // A key that was not found is cached as empty, which spares further reads until
            // storeKey() or a settings change clears it. A store error is not cached, so the next
            // request tries again.
            m_keys.insert(name, key);
            send(key);
        });
    }
}

void Grader::finish(Failure failure, int httpStatus, std::optional<Grade> grade)
{
    if (!m_asking)
        return;
    // m_asking is cleared before the signals go out. A slot that calls grade() may thus start a
    // job at once, and the startNext() at the end then finds one in hand and returns.
    const Job job = *std::exchange(m_asking, std::nullopt);
    m_exchange.reset();
    m_failure = failure;
    m_failureStatus = httpStatus;
    remember(job, {grade ? Phase::Graded : Phase::Failed, failure, httpStatus});
    if (grade) {
        grade->date = ReferenceDate::fromUnixMSecs(m_clock->nowMSecsSinceEpoch());
        grade->model = m_askingModel;
        Q_EMIT graded(job.id, job.date, *grade);
    }
    // Emitted before startNext(), which resets m_failure; otherwise listeners would miss this
    // failure whenever another job is waiting.
    Q_EMIT changed();
    startNext();
}

void Grader::cancel()
{
    if (!m_asking)
        return;
    if (m_exchange) {
        // done is emptied even when nothing has been sent yet: a pending key read or queued
        // failure then ends without calling finish() for a later job.
        m_exchange->done = {};
        if (m_exchange->total)
            m_transport.abort(m_exchange->id);
        m_exchange.reset();
    }
    const Job job = *std::exchange(m_asking, std::nullopt);
    remember(job, {Phase::Unknown});
    Q_EMIT changed();
    startNext();
}

void Grader::dismissFailure()
{
    if (m_failure == Failure::None)
        return;
    m_failure = Failure::None;
    m_failureStatus = 0;
    Q_EMIT changed();
}

void Grader::remember(const Job &job, Status status)
{
    // The older entry for the same answer goes first, so each answer appears once and moves to the
    // end. With 16 entries kept, a 17th answer pushes out the oldest, whose statusOf() is then
    // Unknown.
    m_outcomes.removeIf([&](const auto &o) { return o.first.date == job.date && o.first.id == job.id; });
    m_outcomes.append({job, status});
    while (m_outcomes.size() > keptOutcomes)
        m_outcomes.removeFirst();
}

Grader::Status Grader::statusOf(const QString &id, double date) const
{
    for (const auto &[job, status] : m_outcomes)
        if (job.date == date && job.id == id)
            return status;
    return {};
}

void Grader::listModels(const Settings &settings, QObject *context, std::function<void(const Probe &)> done)
{
    // Shared because the callback outlives this call. It starts before exchange(), so the elapsed
    // time includes reading the key.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    exchange(settings, {}, true, m_modelsMs, context,
             [done, timer](Failure failure, int status, const HttpTransport::Reply &reply) {
                 Probe probe{failure, status, timer->elapsed(), std::nullopt, {}};
                 if (failure == Failure::None) {
                     if (const auto models = GradeExchange::readModels(reply.body))
                         probe.models = *models;
                     else
                         probe.failure = Failure::Unreadable;
                 }
                 done(probe);
             });
}

void Grader::test(const Settings &settings, QObject *context, std::function<void(const Probe &)> done)
{
    if (settings.model.isEmpty()) {
        QMetaObject::invokeMethod(context, [done] { done(Probe{Failure::NoModel}); }, Qt::QueuedConnection);
        return;
    }
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    const GradeExchange::Asked sample{QStringLiteral("geography"), QStringLiteral("What is the capital of France?"),
                                      QStringLiteral("Paris")};
    // The sample takes the same path as a real grade, but finish() is not involved: its verdict
    // carries no date or model, and no signal is emitted.
    exchange(settings, GradeExchange::requestBody(settings.model, sample), false, m_totalMs, context,
             [done, timer](Failure failure, int status, const HttpTransport::Reply &reply) {
                 Probe probe{failure, status, timer->elapsed(), std::nullopt, {}};
                 if (failure == Failure::None) {
                     probe.grade = GradeExchange::readReply(reply.body);
                     if (!probe.grade)
                         probe.failure = Failure::Unreadable;
                 }
                 done(probe);
             });
}

void Grader::storeKey(const QString &server, const QString &key, QObject *context,
                      std::function<void(const QString &error)> done)
{
    if (!m_secrets) {
        QMetaObject::invokeMethod(context, [done] { done(QStringLiteral("no secret store")); }, Qt::QueuedConnection);
        return;
    }
    const QString name = secretName(QUrl(server));
    // Forgotten before the store is changed, so a later request reads the new key instead of the
    // cached one.
    m_keys.remove(name);
    const QPointer<QObject> guard(context);
    auto answer = [guard, done](const QString &error) {
        if (guard)
            done(error);
    };
    if (key.isEmpty())
        m_secrets->remove(name, answer);
    else
        m_secrets->write(name, key, answer);
}

QString Grader::failureName(Failure failure, int httpStatus)
{
    switch (failure) {
    case Failure::None: return {};
    case Failure::NotRunning: return QStringLiteral("not running");
    case Failure::NoSuchModel: return QStringLiteral("no such model");
    case Failure::ServerError: return QStringLiteral("server error %1").arg(httpStatus);
    case Failure::Unreadable: return QStringLiteral("reply unreadable");
    case Failure::TimedOut: return QStringLiteral("timed out");
    case Failure::Cut: return QStringLiteral("connection cut");
    case Failure::NeedsHttps: return QStringLiteral("needs https");
    case Failure::NotConfirmed: return QStringLiteral("server not confirmed");
    case Failure::NoModel: return QStringLiteral("no model chosen");
    case Failure::KeyUnavailable: return QStringLiteral("secret store unavailable");
    case Failure::BadAddress: return QStringLiteral("not a server address");
    }
    return {};
}
