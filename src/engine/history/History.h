#pragma once

// history/: the answers and what is worked out from them: revisits, progress, search.

#include "engine/history/Revisit.h"
#include "engine/persist/Persisted.h"
#include "model/RecordList.h"
#include "model/StateFile.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

template <typename T>
class QFutureWatcher;

// The user's answers, oldest first: the one list of records. Only load (what the state file
// holds) and the changes that send modified() (append, setVerdict, merge, take) change it; the
// records and the changes waiting for them are Persisted, so no change can skip modified().
// The records a start left in the bytes it read are decoded on a worker thread and arrive
// later; until then the history knows its size, its last record and each id's first date from
// the start, and keeps the changes made meanwhile to apply them to the records when they come.
class History : public QObject
{
    Q_OBJECT

public:
    // today: the local day of the clock's now; the revisit index is worked out again when it
    // changes. now: the clock's now in seconds since 2001, which dates verdicts; none: undated.
    explicit History(std::function<QDate()> today, std::function<double()> now = {}, QObject *parent = nullptr);
    ~History() override;

    // Replaces everything with the start's history: at once when its head holds the records
    // (or there are none), else once the worker has decoded them.
    void load(StateFile::Start start);
    void load(RecordList records);

    // Whether the records are all here; until then only size(), last() and firstAnswered() know.
    bool isComplete() const { return !m_decode; }
    // Waits up to timeoutMs on this thread for the records and takes them now; true when complete.
    bool waitForComplete(int timeoutMs);
    // Runs fn on this thread once the history is complete; at once when it is.
    void whenComplete(QObject *context, std::function<void()> fn);

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Record i, oldest first; only while complete.
    const StoredRecord &at(qsizetype i) const { return m_records->at(i); }
    // A copy that shares the records: the views' and the writer's snapshot.
    RecordList records() const { return *m_records; }
    // The newest record, known from the start.
    std::optional<StoredRecord> last() const;
    // The day `id` was first answered; invalid when never.
    QDate firstAnswered(const QString &id) const;
    // The day `id` comes back for a revisit; invalid while incomplete or when never answered.
    QDate dueDay(const QString &id) const;
    // The answered question most overdue for another go, outside `todayQuestions`; nothing while
    // incomplete or when none is due.
    std::optional<Revisit::Due> dueRevisit(const QList<Question> &todayQuestions, const QList<Question> &bank,
                                           const QSet<QString> &offSubjects = {}) const;
    // The newest record before `index` with the same id; nothing while incomplete.
    std::optional<qsizetype> earlierRecord(qsizetype index) const;
    // No view or save holds a copy of the records: the next change copies nothing.
    bool isDetached() const { return m_records->isDetached(); }
    // Changes with every change, so views can keep what they worked out from the records.
    quint64 revision() const { return m_revision; }

    void append(StoredRecord record);
    void append(const AnswerRecord &record) { append(StoredRecord(record)); }
    // Verdict::None clears it; false when there is no such record. verdictDate: when it was given.
    bool setVerdict(qsizetype index, Verdict verdict, std::optional<double> verdictDate);
    // The same, given now, so that verdicts given on two machines settle alike on both.
    bool setVerdict(qsizetype index, Verdict verdict);
    // The most recent record, when it is at most 12 hours old and has no verdict yet.
    std::optional<qsizetype> recordAwaitingVerdict() const;
    // Takes in records from elsewhere by date, oldest first, by HistoryMerge's rules: none held
    // is dropped, and one held already (the same id and date) keeps its own verdict unless the
    // other's was given later. device: the machine they came from; ownDevice: this one's id.
    void merge(const RecordList &records, const QString &device = {}, const QString &ownDevice = {});

    // A merge worked out on a worker from records() at revision(), so that the GUI thread only
    // takes the result; taking it fails when the history changed meanwhile.
    struct Source
    {
        QString device;
        RecordList records;
    };
    struct Merged
    {
        RecordList records;
        quint64 revision = 0;
        bool changed = false;
        std::optional<Revisit::Index> index;
        QDate day;
    };
    static Merged mergeAway(RecordList held, quint64 revision, const QList<Source> &sources,
                            const QString &ownDevice, const QDate &day);
    // false: the history changed since the merge began (nothing is taken; merge again).
    bool take(Merged merged);

Q_SIGNALS:
    // Before every change.
    void aboutToChange();
    // One record was added at the end.
    void appended();
    // The record at `index` changed in place.
    void changed(qsizetype index);
    // Anything else: the records arrived, or a merge put records in between.
    void reset();
    // The records are all here.
    void completed();
    // The start's records did not decode after all: the history went on without them.
    void unreadable();
    // Something the state file holds changed (not sent for load, which is what it holds).
    void modified();

private:
    struct Decoded;
    struct Verdicted
    {
        qsizetype index;
        Verdict verdict;
        std::optional<double> date;
    };
    struct Merge
    {
        RecordList records;
        QString device, ownDevice;
    };
    using Change = std::variant<StoredRecord, Verdicted, Merge>;

    void takeDecoded(Decoded decoded);
    void applyVerdict(RecordList &records, qsizetype index, Verdict verdict, std::optional<double> date);
    // Whether anything changed.
    bool applyMerge(RecordList &records, const Merge &merge);
    void changedAll();
    const Revisit::Index &revisits() const;

    std::function<QDate()> m_today;
    std::function<double()> m_now;
    Persisted<RecordList> m_records;
    qsizetype m_size = 0;
    quint64 m_revision = 0;

    // While the worker decodes: what the start knew, and the changes made since, in order.
    struct Head
    {
        std::optional<StoredRecord> last;
        QHash<QString, double> firstDates;
        qsizetype count = 0;
    };
    Head m_head;
    Persisted<std::vector<Change>> m_queued;
    std::unique_ptr<QFutureWatcher<std::shared_ptr<Decoded>>> m_decode;

    struct Waiting
    {
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    std::vector<Waiting> m_whenComplete;

    // Built on the worker with the records, kept with every change, and again on a new day,
    // whose local days a changed zone may move.
    mutable std::optional<Revisit::Index> m_revisits;
    mutable QDate m_revisitsDay;
    struct DueCache
    {
        quint64 revision = 0;
        QDate day;
        QList<Question> today;
        QSet<QString> off;
        std::optional<Revisit::Due> due;
    };
    mutable std::optional<DueCache> m_due;
};
