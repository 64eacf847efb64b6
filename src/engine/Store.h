#pragma once

#include "Environment.h"
#include "Revisit.h"
#include "HandOff.h"
#include "model/AnswerRecord.h"
#include "model/Question.h"
#include "model/StateFile.h"
#include "StateWriter.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

// The one observable model of the user's day. Every operation runs on the main thread,
// changes its published properties (aboutToChange before each, the NOTIFY after a real
// change), then saves the whole state.
class Store : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Question> today READ today NOTIFY todayChanged)
    Q_PROPERTY(QSet<QString> answeredToday READ answeredToday NOTIFY answeredTodayChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(QList<AnswerRecord> history READ history NOTIFY historyChanged)
    Q_PROPERTY(QList<Question> remaining READ remaining NOTIFY remainingChanged)
    Q_PROPERTY(Question current READ currentOrEmpty NOTIFY currentChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY remainingChanged)

public:
    // Runs the start-up: login-item status, bank, state file, day check, 60 s timer.
    explicit Store(StoreEnvironment environment, QObject *parent = nullptr);
    ~Store() override;

    // The process's one Store: the one the application made and announced with setShared().
    // Creates nothing; only the application's wiring calls these.
    static Store &shared();
    static void setShared(Store &store);

    const QList<Question> &today() const { return m_today; }
    const QSet<QString> &answeredToday() const { return m_answeredToday; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    // The whole history, oldest first. A start decodes only what its first screen needs; the
    // first call decodes the rest (from the bytes read at start, never from the disk again).
    const QList<AnswerRecord> &history() const;
    qsizetype historySize() const;
    // Decodes the rest of the history now and indexes it, so that no later reader waits for it.
    void completeHistory() const;
    bool historyComplete() const { return !m_pendingHistory.has_value(); }
    // The newest record, known from the start.
    std::optional<AnswerRecord> lastRecord() const;

    const QList<Question> &bank() const { return m_bank; }
    const QSet<QString> &answeredEver() const { return m_answeredEver; }
    const QString &dayKey() const { return m_dayKey; }
    QTimer *rollTimer() const { return m_rollTimer; }
    static const QStringList &subjects();

    QList<Question> remaining() const;
    std::optional<Question> current() const;
    Question currentOrEmpty() const { return current().value_or(Question{}); }
    // "?" once per remaining question, "✓" when none is left.
    QString statusText() const;

    // Every assignment runs the login-item update, also one that keeps the value.
    void setLaunchAtLogin(bool enabled);

    // Records an answer to current and returns the hand-off address; an empty QUrl when
    // nothing was recorded (no current question, blank answer) or no address could be formed.
    QUrl submitAnswer(const QString &answer);
    // The same, telling "nothing recorded" apart from "recorded, but no address formed".
    HandOff::Submission recordAnswer(const QString &answer);
    // The hand-off of an earlier answer, as it was made then.
    HandOff::Submission handOffFor(const AnswerRecord &record) const;
    const QString &chatUrl() const { return m_env.chatUrl; }
    void skipQuestion();
    void askAnother();

    // The user's own verdict on the record at `recordIndex` (oldest first); Verdict::None
    // clears it. Saved like any other change; false when there is no such record.
    bool setVerdict(qsizetype recordIndex, Verdict verdict);
    // The most recent record, when it is at most 12 hours old and has no verdict yet.
    std::optional<qsizetype> recordAwaitingVerdict() const;

    // The answered question most overdue for another go, outside today; nothing when none is due.
    std::optional<Revisit::Due> dueRevisit() const;
    // Appends dueRevisit()'s question to today, as askAnother appends a new one.
    void revisitOne();
    // The day a question of today was first answered, when it was answered before (a revisit).
    QDate firstAnswered(const QString &id) const;
    qint64 nowMSecsSinceEpoch() const { return m_env.clock->nowMSecsSinceEpoch(); }
    // Changes with every change of the history, so views can keep what they worked out from it.
    quint64 historyRevision() const { return m_historyRevision; }

    // False when the last save did not reach the disk; the state is then kept in memory.
    bool lastSaveSucceeded() const { return m_lastSaveSucceeded; }
    // The quarantined file's path the writer reported, when a write set one aside.
    const QString &quarantinedPath() const { return m_reportedQuarantine; }
    // Whether the start took the state file as read ahead, or read it again.
    bool tookReadAhead() const { return m_stateFile->tookAhead(); }

    // Saves: each change is handed to the writer at once when it is idle; the changes made
    // while a write runs go to the disk together in the next one. A failed save keeps
    // everything in memory and is retried with every further change and on a backoff timer;
    // nothing is retried while saves succeed.
    bool savesFailing() const { return m_savesFailing; }
    // While saves fail: the state file's path and the system's reason.
    QString saveError() const;
    QString saveFailureReason() const { return m_saveFailureReason; }
    // The folder the answers are saved to.
    QString stateFolder() const;
    // Some change is not on disk yet: its write failed or has not finished.
    bool hasUnsavedChanges() const { return m_savedSerial < m_changeSerial; }
    // Waits up to timeoutMs for the writes still to come, retrying a failed one once; true
    // when everything is on disk.
    bool flushSaves(int timeoutMs);
    // Runs fn on this thread once every change made so far has been written, or its write
    // failed; at once when none is pending. Nothing runs once context is gone.
    void whenSaved(QObject *context, std::function<void()> fn);
    void setSaveRetryBackoff(int firstMs, int maxMs);
    QTimer *saveRetryTimer() const { return m_saveRetry; }

    // The question bank: the folders looked in, in order. While it is empty the day check
    // tries to load it again; a bank that loaded is kept.
    const QStringList &bankFolders() const { return m_bankFolders; }
    bool bankEmpty() const { return m_bank.isEmpty(); }

public Q_SLOTS:
    void checkDay();

Q_SIGNALS:
    // Sent immediately before each change of a published property.
    void aboutToChange();
    void todayChanged();
    void answeredTodayChanged();
    void launchAtLoginChanged();
    void historyChanged();
    void remainingChanged();
    void currentChanged();
    void saveStatusChanged();
    // The bank was empty and has loaded.
    void bankChanged();

private:
    void loadState();
    void decodeHistory() const;
    void save();
    void setToday(QList<Question> today);
    void setAnsweredToday(QSet<QString> answered);
    void setHistory(QList<AnswerRecord> history);
    void emitDerived(const std::optional<Question> &oldCurrent, int oldRemaining);
    void applyLoginItem(int depth);
    void submitSave();
    void collectSave();
    void finishSave(const StateWriter::Result &result);
    // The one place a finished write is reported.
    void onSaveFinished(bool ok, const QString &error);
    void retrySave();
    void reloadEmptyBank();
    QList<Question> loadBank();

    StoreEnvironment m_env;
    // Shared with the writer's jobs, which may outlive a Store cut short at quit.
    std::shared_ptr<StateFile> m_stateFile;

    QList<Question> m_today;
    QSet<QString> m_answeredToday;
    bool m_launchAtLogin = false;
    QList<Question> m_bank;
    // Until the history is complete: the state as read, whose bytes still hold the records.
    mutable std::optional<StateFile::Start> m_pendingHistory;
    mutable QList<AnswerRecord> m_history;
    QSet<QString> m_answeredEver;
    QString m_dayKey;
    QTimer *m_rollTimer = nullptr;
    bool m_lastSaveSucceeded = true;

    struct SavedCallback
    {
        quint64 serial;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    std::shared_ptr<StateWriter> m_writer;
    quint64 m_changeSerial = 0;   // one per change that asked for a save
    quint64 m_inFlightSerial = 0; // the newest change the running write holds; 0: none runs
    quint64 m_finishedSerial = 0; // the newest change whose write finished, well or not
    quint64 m_savedSerial = 0;    // the newest change on disk
    std::vector<SavedCallback> m_whenSaved;
    quint64 m_historyRevision = 0;
    // dueRevisit() goes through every answered question and the bank; its answer holds until
    // the history, the day or today's questions change.
    struct DueCache
    {
        bool valid = false;
        quint64 historyRevision = 0;
        QDate day;
        QList<Question> today;
        std::optional<Revisit::Due> due;
    };
    mutable DueCache m_dueCache;
    // Kept with every change of the complete history; built on its first need, and again on a
    // new day, whose local days a changed zone may move.
    const Revisit::Index &revisits() const;
    const Revisit::Index &revisitsFor(const QDate &today) const;
    // The local day of the clock's now (not the Store's day, which follows it once a minute).
    QDate clockDay() const;
    mutable std::optional<Revisit::Index> m_revisits;
    mutable QDate m_revisitsDay;

    bool m_savesFailing = false;
    QString m_reportedQuarantine;
    QString m_saveFailureReason;
    int m_pendingSaves = 0;
    QTimer *m_saveRetry = nullptr;
    int m_firstRetryMs = 5 * 1000;
    int m_maxRetryMs = 5 * 60 * 1000;

    QStringList m_bankFolders;
    QSet<QString> m_reportedBankFiles; // said once, not at every retry
};
