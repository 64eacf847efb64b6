#pragma once

#include "Environment.h"
#include "HandOff.h"
#include "History.h"
#include "Revisit.h"
#include "SaveQueue.h"
#include "model/AnswerRecord.h"
#include "model/Question.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class AnswerDraft;
class QTimer;
class StateFile;

// The user's day: today's questions and what was done with them, the bank, the login item and
// the check for a new day, on the main thread. Each operation announces itself (aboutToChange),
// changes its published properties (their NOTIFY after a real change) or the history, and, when
// it changed what the state file holds, asks the save queue for a save: the whole state is then
// encoded and written on the writer's side while the panel goes on.
class Store : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Question> today READ today NOTIFY todayChanged)
    Q_PROPERTY(QSet<QString> answeredToday READ answeredToday NOTIFY answeredTodayChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(QList<Question> remaining READ remaining NOTIFY remainingChanged)
    Q_PROPERTY(Question current READ currentOrEmpty NOTIFY currentChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY remainingChanged)

public:
    // Runs the start-up: login-item status, bank, state file, day check, 60 s timer. The records
    // still in the state file's bytes are decoded on a worker; history() says when they are here.
    explicit Store(StoreEnvironment environment, QObject *parent = nullptr);
    ~Store() override;

    const QList<Question> &today() const { return m_today; }
    const QSet<QString> &answeredToday() const { return m_answeredToday; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    // Every answer, oldest first; its own signals say when it changes.
    const History &history() const { return *m_history; }

    const QList<Question> &bank() const { return m_bank; }
    // Every question answered on any day: today's choice leaves them out.
    const QSet<QString> &answeredEver() const { return m_answeredEver; }
    const QString &dayKey() const { return m_dayKey; }
    QTimer *rollTimer() const { return m_rollTimer; }
    qint64 nowMSecsSinceEpoch() const { return m_env.clock->nowMSecsSinceEpoch(); }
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

    // The half-typed answer to the current question, kept on disk until it is answered, so
    // that it outlives the process. keepDraft stores the text typed under current(); the
    // draft() of the current question is what was kept for it, also by an earlier run.
    void keepDraft(const QString &text);
    QString draft() const;
    const AnswerDraft &answerDraft() const { return *m_draft; }

    // The user's own verdict on the record at `recordIndex` (oldest first); Verdict::None
    // clears it. Saved like any other change; false when there is no such record.
    bool setVerdict(qsizetype recordIndex, Verdict verdict);
    // The most recent record, when it is at most 12 hours old and has no verdict yet.
    std::optional<qsizetype> recordAwaitingVerdict() const;

    // The answered question most overdue for another go, outside today; nothing when none is
    // due, or before the history's records are all here.
    std::optional<Revisit::Due> dueRevisit() const;
    // Appends dueRevisit()'s question to today, as askAnother appends a new one.
    void revisitOne();

    // The saves and how they go.
    const SaveQueue &saves() const { return *m_saves; }
    bool savesFailing() const { return m_saves->failing(); }
    // A write has been on its way for some seconds: the disk may hang.
    bool savesSlow() const { return m_saves->slow(); }
    const QString &saveFailureReason() const { return m_saves->failureReason(); }
    // The failure's errno, where the system gave one; 0 otherwise.
    int saveFailureNumber() const { return m_saves->failureNumber(); }
    // While saves fail: tries again now.
    void retrySaves() { m_saves->retryNow(); }
    // The file a write set aside because it could not be read.
    const QString &quarantinedPath() const { return m_saves->quarantinedPath(); }
    // While saves fail: the state file's path and the system's reason.
    QString saveError() const;
    // The folder the answers are saved to.
    QString stateFolder() const;
    // Whether the start took the state file as read ahead, or read it again.
    bool tookReadAhead() const;
    // Waits up to timeoutMs for the history's records (a save waits for them) and the writes
    // still to come, retrying a failed one once; true when everything is on disk.
    bool flushSaves(int timeoutMs);
    // Runs fn on this thread once every change made so far has been written, or its write
    // failed. Nothing runs once context is gone.
    void whenSaved(QObject *context, std::function<void()> fn);
    void setSaveRetryBackoff(int firstMs, int maxMs);
    // How long a write may take before it is said to be slow.
    void setSaveSlowAfter(int ms);

    // The question bank: the folders looked in, in order. While it is empty the day check
    // tries to load it again; a bank that loaded is kept.
    const QStringList &bankFolders() const { return m_bankFolders; }
    bool bankEmpty() const { return m_bank.isEmpty(); }

public Q_SLOTS:
    void checkDay();

Q_SIGNALS:
    // Sent immediately before each change of a published property or of the history.
    void aboutToChange();
    void todayChanged();
    void answeredTodayChanged();
    void launchAtLoginChanged();
    void remainingChanged();
    void currentChanged();
    void saveStatusChanged();
    // The bank was empty and has loaded.
    void bankChanged();

private:
    void loadState();
    void save();
    StateWriter::Job saveJob() const;
    void setToday(QList<Question> today);
    void setAnsweredToday(QSet<QString> answered);
    void emitDerived(const std::optional<Question> &oldCurrent, int oldRemaining);
    void reloadEmptyBank();
    QList<Question> loadBank();
    // The local day of the clock's now (not the Store's day, which follows it once a minute).
    QDate clockDay() const;

    StoreEnvironment m_env;
    // Shared with the writer's jobs, which may outlive a Store cut short at quit.
    std::shared_ptr<StateFile> m_stateFile;
    History *m_history = nullptr;
    SaveQueue *m_saves = nullptr;
    AnswerDraft *m_draft = nullptr;

    QList<Question> m_today;
    QSet<QString> m_answeredToday;
    bool m_launchAtLogin = false;
    QList<Question> m_bank;
    QSet<QString> m_answeredEver;
    QString m_dayKey;
    // The file's members this version does not know, written back as they were read.
    UnknownMembers m_unknownMembers;
    QTimer *m_rollTimer = nullptr;

    QStringList m_bankFolders;
    QSet<QString> m_reportedBankFiles; // said once, not at every retry
};
