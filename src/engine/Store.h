#pragma once

#include "Environment.h"
#include "HandOff.h"
#include "History.h"
#include "Revisit.h"
#include "SaveQueue.h"
#include "SyncFolder.h"
#include "UnsavedAnswers.h"
#include "model/AnswerRecord.h"
#include "model/OwnQuestions.h"
#include "model/Question.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class AnswerDraft;
class QTimer;
class StateFile;
template <typename T>
class QFutureWatcher;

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

    // Every question of the shipped subjects and the user's own, on or off.
    const QList<Question> &bank() const { return m_bank; }
    // Every question answered on any day: today's choice leaves them out.
    const QSet<QString> &answeredEver() const { return m_answeredEver; }
    const QString &dayKey() const { return m_dayKey; }
    QTimer *rollTimer() const { return m_rollTimer; }
    qint64 nowMSecsSinceEpoch() const { return m_env.clock->nowMSecsSinceEpoch(); }
    // The shipped ten, then the user's own in name order.
    const QStringList &subjects() const { return m_subjects; }
    // Whether the day's choice takes from the subject; which are off is kept in the settings
    // file, and at least one subject with questions stays on.
    bool isSubjectOn(const QString &subject) const;
    // Whether it is on and turning it off leaves questions to ask.
    bool canTurnOff(const QString &subject) const;
    // false, changing nothing, when it would leave no question on. Today's questions stay;
    // the next pick follows it.
    bool setSubjectOn(const QString &subject, bool on);
    // The own-question files passed over at the last look: names that are not subject names,
    // and paths of files that did not read.
    const QStringList &refusedOwnFiles() const { return m_own.refusedNames; }
    const QStringList &malformedOwnFiles() const { return m_own.malformed; }
    const QString &ownQuestionsFolder() const { return m_env.ownQuestionsFolder; }
    // Imports a file of questions as an own subject (OwnQuestions::import) and takes it in at once.
    std::variant<QString, OwnQuestions::Problem> importQuestions(const QString &path);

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
    // The start found no state file: Pondly's very first start for this user.
    bool startedWithoutState() const { return m_startedWithoutState; }
    // Waits up to timeoutMs for the history's records (a save waits for them) and the writes
    // still to come, retrying a failed one once; true when everything is on disk.
    bool flushSaves(int timeoutMs);
    // The answers given on this machine that no write has put on disk yet, oldest first: what
    // quitting now would lose. (Another machine's answers are in its own file.)
    QList<AnswerRecord> unsavedAnswers() const;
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

    // Syncing through a folder that a sync tool (Syncthing, Nextcloud, Dropbox, a share) keeps
    // alike on several machines: each writes its own device file there and merges the others'.
    // The folder is kept in the settings as "sync/folder"; empty while off.
    QString syncFolder() const { return m_sync ? m_sync->folder() : QString(); }
    // Starts syncing through `folder` and keeps it; an empty one stops syncing.
    void setSyncFolder(const QString &folder);
    // This device's id in the folder ("sync/device"); empty while off.
    QString syncDevice() const { return m_sync ? m_sync->device() : QString(); }
    // Where syncing stands; nothing while off.
    std::optional<SyncFolder::Status> syncStatus() const;
    // Another machine wrote this device's file (a copied home folder): this one took a new id.
    bool syncIdRenewed() const { return m_syncIdRenewed; }
    // Reads the folder now, as the minute's check does (else at a change in it and after a save).
    void syncNow();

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
    // The bank was empty and has loaded, or the own questions changed.
    void bankChanged();
    // syncFolder(), syncStatus() or syncIdRenewed() changed.
    void syncStatusChanged();
    // A reading of the sync folder has been merged into the history and the day (changed or not).
    void synced();
    // The subjects, or which of them are on, changed.
    void subjectsChanged();

private:
    void loadState();
    void save();
    StateWriter::Job saveJob() const;
    void setToday(QList<Question> today);
    void setAnsweredToday(QSet<QString> answered);
    void emitDerived(const std::optional<Question> &oldCurrent, int oldRemaining);
    void reloadBank();
    QList<Question> loadBank();
    // Reads the own-questions folder again when its files changed; whether anything did.
    bool loadOwnQuestions();
    void setBank();
    // The questions of the subjects that are on: what every pick draws from.
    QList<Question> pickable() const;
    bool leavesQuestions(const QSet<QString> &off) const;
    void readSubjectsOff();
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
    QList<Question> m_shippedBank;
    OwnQuestions::Folder m_own;
    QByteArray m_ownLook; // the folder's names, sizes and times at the last read
    QStringList m_subjects;
    QSet<QString> m_off;
    QSet<QString> m_answeredEver;
    QString m_dayKey;
    // The file's members this version does not know, written back as they were read.
    UnknownMembers m_unknownMembers;
    QTimer *m_rollTimer = nullptr;
    bool m_startedWithoutState = false;
    // Made when a save job is, which saveJob() is asked for from a const context.
    mutable UnsavedAnswers m_unsaved;

    struct SyncPass;
    void startSync(const QString &folder, QString device);
    void stopSync();
    void takeScan(const DeviceFolder::Scan &scan);
    void startMerge();
    void finishMerge(const SyncPass &pass);
    void publishOwn();
    void renewSyncDevice();
    void syncTick();

    // Syncing: the folder's reader and writer, the newest reading not yet merged, the merge on
    // its way, and when today's questions were picked (seconds since 2001; 0: not known).
    SyncFolder *m_sync = nullptr;
    std::optional<DeviceFolder::Scan> m_nextScan;
    std::unique_ptr<QFutureWatcher<std::shared_ptr<SyncPass>>> m_merge;
    bool m_waitingForHistory = false;
    bool m_publishPending = false;
    bool m_syncIdRenewed = false;
    double m_picked = 0;
    // The state as the last save wrote it: what this device's file tells the others.
    mutable std::optional<StoredState> m_savedState;
    QStringList m_reportedSyncFiles; // said once
    QStringList m_heldCopies; // this device's conflict copies, merged, to go once its file is written

    QStringList m_bankFolders;
    QSet<QString> m_reportedBankFiles; // said once, not at every retry
};
