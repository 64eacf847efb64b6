#pragma once

#include "UpdateFeed.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;

struct UpdateCheckResult
{
    enum class Outcome { Newer, UpToDate, Failed, NotConfigured };
    Outcome outcome = Outcome::Failed;
    UpdateFeed::Release release; // for Newer
    QString error;               // for Failed
};

// Checks the feed shortly after start and then daily; a user can ask for a check at any time.
// Only reads the feed: whatever it names is opened in the browser by the user, never run here.
class UpdateController : public QObject
{
    Q_OBJECT

public:
    struct Timing
    {
        int firstCheckMs = 30 * 1000;
        int intervalMs = 24 * 60 * 60 * 1000;
        int timeoutMs = 15 * 1000;
    };

    // An empty feed means updates come from the package manager: no automatic checks.
    UpdateController(const QUrl &feed, const QString &currentVersion, Timing timing, QObject *parent = nullptr);
    UpdateController(const QUrl &feed, const QString &currentVersion, QObject *parent = nullptr);
    ~UpdateController() override;

    // The feed given at build time.
    static QUrl configuredFeed();

    bool isConfigured() const { return !m_feed.isEmpty(); }
    QUrl feed() const { return m_feed; }
    QString currentVersion() const { return m_currentVersion; }
    bool isChecking() const { return m_reply != nullptr; }

public Q_SLOTS:
    // The result always arrives through userCheckFinished, never synchronously.
    void requestUserCheck();
    void checkAutomatically();

Q_SIGNALS:
    // A check the user asked for is under way; its result follows.
    void userCheckStarted();
    void userCheckFinished(const UpdateCheckResult &result);
    // Automatic checks report only this.
    void newerVersionFound(const UpdateFeed::Release &release);

private:
    void startRequest();
    void fail(const QString &error);
    void finishReply();
    void deliver(const UpdateCheckResult &result);

    QUrl m_feed;
    QString m_currentVersion;
    Timing m_timing;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer m_firstCheck;
    QTimer m_dailyCheck;
    QTimer m_timeout;
    QString m_failure; // set when we abort the reply ourselves
    bool m_userWaiting = false;
};

Q_DECLARE_METATYPE(UpdateCheckResult)
