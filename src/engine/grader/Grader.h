#pragma once

#include "engine/Environment.h"
#include "engine/grader/GradeExchange.h"
#include "engine/grader/HttpTransport.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

// The optional verdict from a model: each answer recorded while it is on goes to a model server
// speaking the OpenAI-compatible chat API, one at a time in the order answered, and its
// verdict comes back as a suggestion (graded). Off by default; its settings live under
// [grader] in the settings file. Answers go only to this machine, or to a server the user
// confirmed by name over https. Nothing here ticks: one single-shot timer bounds the request
// in hand, and none runs while idle.
class Grader : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        bool enabled = false;
        QString server = QString::fromLatin1(GradeExchange::ollamaServer);
        QString model;
        bool handOffToo = true;     // the answer still goes to the chat as well
        bool keyStored = false;     // an API key for the server is in the secret store
        QString confirmedHost;      // the one server off this machine the user confirmed
        friend bool operator==(const Settings &, const Settings &) = default;
    };

    enum class Failure {
        None,
        NotRunning,     // nothing answers at the server's address
        NoSuchModel,    // the server has no model of that name
        ServerError,    // another HTTP status
        Unreadable,     // the reply is not a verdict
        TimedOut,       // no connection in 3 s, or no whole reply in 120 s
        Cut,            // the connection closed mid-reply
        NeedsHttps,     // a server off this machine over plain http
        NotConfirmed,   // a server off this machine the user has not confirmed
        NoModel,        // no model chosen
        KeyUnavailable, // the secret store would not give the API key
        BadAddress,     // the server's address is not an http(s) address
    };

    struct Job
    {
        QString id;
        double date = 0; // the record's, which with id names it
        GradeExchange::Asked asked;
    };

    // Where one answer's grade stands, while this run knows (the grade itself is the record's).
    enum class Phase { Unknown, Queued, Asking, Graded, Failed };
    struct Status
    {
        Phase phase = Phase::Unknown;
        Failure failure = Failure::None;
        int httpStatus = 0;
    };

    // What the settings dialog's "Test" and model list found.
    struct Probe
    {
        Failure failure = Failure::None;
        int httpStatus = 0;
        qint64 elapsedMs = 0;
        std::optional<Grade> grade = std::nullopt;
        QStringList models = {};
    };

    Grader(std::shared_ptr<Clock> clock, const QString &settingsPath, HttpTransport &transport,
           SecretStore *secrets = nullptr, QObject *parent = nullptr);
    ~Grader() override;

    const Settings &settings() const { return m_settings; }
    // Kept in the settings file; turning grading off drops what waits, and the grade in hand.
    void setSettings(const Settings &settings);
    bool enabled() const { return m_settings.enabled; }

    // Whether answers may go to a server: one on this machine may, one elsewhere only over
    // https and once its host is confirmed (Settings::confirmedHost).
    enum class Reach { Local, Confirmed, NeedsHttps, NeedsConfirmation, BadAddress };
    Reach reach(const QString &server, const QString &confirmedHost) const;
    Reach reach() const { return reach(m_settings.server, m_settings.confirmedHost); }
    // Which hosts count as this machine; loopback addresses and "localhost" unless a test says.
    void setLocalHosts(std::function<bool(const QString &host)> isLocal) { m_isLocal = std::move(isLocal); }
    static bool isLoopback(const QString &host);

    // Queues an answer for a verdict; nothing while off.
    void grade(const Job &job);
    // Stops the grade in hand (the answer stays as it is); the next one in the queue goes on.
    void cancel();
    const std::optional<Job> &asking() const { return m_asking; }
    // When the grade in hand was asked for (Unix ms) and of which model.
    qint64 askingSinceMs() const { return m_askingSince; }
    const QString &askingModel() const { return m_askingModel; }
    qsizetype queued() const { return m_queue.size(); }
    Status statusOf(const QString &id, double date) const;
    // The last grade's failure, until the next grade starts or it is waved away.
    Failure failure() const { return m_failure; }
    int failureStatus() const { return m_failureStatus; }
    void dismissFailure();

    // The server's models, for the settings dialog; done runs on context's thread unless it is gone.
    void listModels(const Settings &settings, QObject *context, std::function<void(const Probe &)> done);
    // One small request with those settings: how long it took, or what failed.
    void test(const Settings &settings, QObject *context, std::function<void(const Probe &)> done);
    // Keeps (or with an empty key removes) the API key for the server in the secret store.
    void storeKey(const QString &server, const QString &key, QObject *context, std::function<void(const QString &error)> done);
    bool hasSecretStore() const { return m_secrets; }

    // Connect time, whole request, and the model list's whole request.
    void setTimeouts(int connectMs, int totalMs, int modelsMs);

    // A failure in a few English words, for stderr and scripts ("not running", "timed out").
    static QString failureName(Failure failure, int httpStatus = 0);

    // The name the API key of a server is kept under.
    static QString secretName(const QUrl &server);

Q_SIGNALS:
    // The grade in hand, the queue, the failure or the settings changed.
    void changed();
    // A model's verdict on the answer known by id and date, dated and named.
    void graded(const QString &id, double date, const Grade &grade);

private:
    struct Exchange;
    void startNext();
    void finish(Failure failure, int httpStatus, std::optional<Grade> grade);
    // Runs one request with settings' server and key; done gets the outcome.
    void exchange(const Settings &settings, const QByteArray &body, bool models, int totalMs, QObject *context,
                  std::function<void(Failure, int status, const HttpTransport::Reply &)> done);
    void remember(const Job &job, Status status);
    void readSettings();
    // The [grader] group of settings.ini; the state file is not this part's.
    void writeSettings() const;

    std::shared_ptr<Clock> m_clock;
    QString m_settingsPath;
    HttpTransport &m_transport;
    SecretStore *m_secrets;
    Settings m_settings;
    std::function<bool(const QString &)> m_isLocal = &Grader::isLoopback;
    int m_connectMs = 3000;
    int m_totalMs = 120000;
    int m_modelsMs = 10000;

    QList<Job> m_queue;
    std::optional<Job> m_asking;
    qint64 m_askingSince = 0;
    QString m_askingModel;
    std::shared_ptr<Exchange> m_exchange; // the grade in hand's request
    Failure m_failure = Failure::None;
    int m_failureStatus = 0;
    // The last answers' outcomes, newest last, a few only.
    QList<std::pair<Job, Status>> m_outcomes;
    // The key read from the secret store, per server, for this run.
    QHash<QString, QByteArray> m_keys;
};
