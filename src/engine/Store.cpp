#include "Store.h"

#include "DayChoice.h"
#include "HandOff.h"
#include "QuitBound.h"
#include "model/QuestionBank.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int dayCheckIntervalMs = 60 * 1000;
constexpr double verdictAskSeconds = 12 * 3600;
Store *sharedStore = nullptr;
}

Store::Store(StoreEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
    , m_stateFile(std::make_shared<StateFile>(m_env.dataFolder,
                                              [clock = m_env.clock] { return clock->nowMSecsSinceEpoch(); }))
    , m_writer(m_env.writer ? m_env.writer : std::make_shared<InlineStateWriter>())
{
    // Reported on the writer's side; the result is taken here, on this thread.
    m_writer->setNotify([this] { QMetaObject::invokeMethod(this, [this] { collectSave(); }, Qt::QueuedConnection); });

    connect(this, &Store::historyChanged, this, [this] { ++m_historyRevision; });
    // The first value comes from the system, without running the login-item update.
    m_launchAtLogin = m_env.loginItems && m_env.loginItems->status() == LoginItemStatus::Enabled;
    for (const QString &folder : QStringList{m_env.bankFolder} + m_env.moreBankFolders) {
        const QString clean = folder.isEmpty() ? folder : QDir::cleanPath(folder);
        if (!clean.isEmpty() && !m_bankFolders.contains(clean))
            m_bankFolders.append(clean);
    }
    m_saveRetry = new QTimer(this);
    m_saveRetry->setSingleShot(true);
    m_saveRetry->setTimerType(Qt::CoarseTimer);
    m_saveRetry->setInterval(m_firstRetryMs);
    connect(m_saveRetry, &QTimer::timeout, this, &Store::retrySave);
    m_bank = loadBank();
    loadState();
    checkDay();

    m_rollTimer = new QTimer(this);
    m_rollTimer->setInterval(dayCheckIntervalMs);
    m_rollTimer->setTimerType(Qt::VeryCoarseTimer);
    // The tick only queues the check, so it never runs inside another operation.
    connect(m_rollTimer, &QTimer::timeout, this,
            [this] { QMetaObject::invokeMethod(this, &Store::checkDay, Qt::QueuedConnection); });
    m_rollTimer->start();
}

Store::~Store()
{
    flushSaves(quitBoundMs);
    m_writer->setNotify({});
    if (sharedStore == this)
        sharedStore = nullptr;
}

Store &Store::shared()
{
    Q_ASSERT_X(sharedStore, "Store::shared", "the application has not made its Store yet");
    return *sharedStore;
}

void Store::setShared(Store &store)
{
    Q_ASSERT_X(!sharedStore || sharedStore == &store, "Store::setShared", "the process has one Store");
    sharedStore = &store;
}

const QStringList &Store::subjects()
{
    return QuestionBank::subjects();
}

QList<Question> Store::remaining() const
{
    QList<Question> open;
    for (const Question &q : m_today) {
        if (!m_answeredToday.contains(q.id))
            open.append(q);
    }
    return open;
}

std::optional<Question> Store::current() const
{
    for (const Question &q : m_today) {
        if (!m_answeredToday.contains(q.id))
            return q;
    }
    return std::nullopt;
}

QString Store::statusText() const
{
    qsizetype open = 0;
    for (const Question &q : m_today)
        open += m_answeredToday.contains(q.id) ? 0 : 1;
    return open > 0 ? QString(open, QLatin1Char('?')) : QString(QChar(0x2713));
}

void Store::emitDerived(const std::optional<Question> &oldCurrent, int oldRemaining)
{
    if (remaining().size() != oldRemaining)
        Q_EMIT remainingChanged();
    if (current() != oldCurrent)
        Q_EMIT currentChanged();
}

void Store::setToday(QList<Question> today)
{
    const auto oldCurrent = current();
    const int oldRemaining = int(remaining().size());
    Q_EMIT aboutToChange();
    const bool changed = today != m_today;
    m_today = std::move(today);
    if (changed) {
        Q_EMIT todayChanged();
        // A swap keeps the count but is still a new remaining list.
        Q_EMIT remainingChanged();
        if (current() != oldCurrent)
            Q_EMIT currentChanged();
    } else {
        emitDerived(oldCurrent, oldRemaining);
    }
}

void Store::setAnsweredToday(QSet<QString> answered)
{
    const auto oldCurrent = current();
    const int oldRemaining = int(remaining().size());
    Q_EMIT aboutToChange();
    const bool changed = answered != m_answeredToday;
    m_answeredToday = std::move(answered);
    if (changed)
        Q_EMIT answeredTodayChanged();
    emitDerived(oldCurrent, oldRemaining);
}

void Store::setHistory(QList<AnswerRecord> history)
{
    Q_EMIT aboutToChange();
    m_history = std::move(history);
    m_revisits.reset();
    Q_EMIT historyChanged();
}

const QList<AnswerRecord> &Store::history() const
{
    decodeHistory();
    return m_history;
}

qsizetype Store::historySize() const
{
    return m_pendingHistory ? m_pendingHistory->head.historyCount : m_history.size();
}

std::optional<AnswerRecord> Store::lastRecord() const
{
    if (m_pendingHistory) {
        if (!m_pendingHistory->head.lastRecord)
            return std::nullopt;
        return m_pendingHistory->head.lastRecord->toRecord();
    }
    if (m_history.isEmpty())
        return std::nullopt;
    return m_history.last();
}

void Store::decodeHistory() const
{
    if (!m_pendingHistory)
        return;
    std::optional<RecordList> history = m_pendingHistory->decodeHistory();
    m_pendingHistory.reset();
    if (history) {
        m_history = history->toRecords();
        return;
    }
    // A record's text did not decode after all: as with a file unreadable at start, it is set
    // aside at the next write and the history starts empty; the views and that write follow.
    m_history.clear();
    m_stateFile->setUnreadable();
    // Readers of a const Store get here too; the change itself is the Store's own.
    Store *self = const_cast<Store *>(this);
    QMetaObject::invokeMethod(self, [self] {
        Q_EMIT self->aboutToChange();
        Q_EMIT self->historyChanged();
        self->save();
    }, Qt::QueuedConnection);
}

void Store::completeHistory() const
{
    decodeHistory();
    revisits();
}

QDate Store::clockDay() const
{
    return QDate::fromString(dayKeyFor(m_env.clock->nowMSecsSinceEpoch()), Qt::ISODate);
}

const Revisit::Index &Store::revisits() const
{
    return revisitsFor(clockDay());
}

const Revisit::Index &Store::revisitsFor(const QDate &today) const
{
    if (!m_revisits || m_revisitsDay != today) {
        decodeHistory();
        m_revisits.emplace(m_history, QTimeZone::systemTimeZone());
        m_revisitsDay = today;
    }
    return *m_revisits;
}

void Store::setLaunchAtLogin(bool enabled)
{
    // One further request after a failure, then the switch just shows what the system reports.
    constexpr int furtherRequests = 1;
    int requestsLeft = 1 + furtherRequests;
    for (;;) {
        Q_EMIT aboutToChange();
        const bool changed = enabled != m_launchAtLogin;
        m_launchAtLogin = enabled;
        if (changed)
            Q_EMIT launchAtLoginChanged();
        if (!m_env.loginItems || requestsLeft-- == 0)
            return;
        const bool ok = enabled ? m_env.loginItems->registerItem() : m_env.loginItems->unregisterItem();
        if (ok)
            return;
        enabled = m_env.loginItems->status() == LoginItemStatus::Enabled;
    }
}

void Store::checkDay()
{
    // Only the timer's checks: the start-up has just loaded the bank.
    if (m_bank.isEmpty() && m_rollTimer)
        reloadEmptyBank();
    const QString key = dayKeyFor(m_env.clock->nowMSecsSinceEpoch());
    if (key == m_dayKey)
        return;
    m_dayKey = key;
    setAnsweredToday({});
    setToday(DayChoice::pickToday(m_bank, m_answeredEver, *m_env.random));
    save();
}

void Store::loadState()
{
    if (m_env.stateReadAhead.valid()) {
        m_stateFile->takeAhead(m_env.stateReadAhead.get());
        m_env.stateReadAhead = {}; // its bytes are the Store's now, or nobody's
    }
    std::optional<StateFile::Start> start = m_stateFile->readForStart();
    if (!start)
        return;
    StoredState &state = start->head.state;
    m_dayKey = state.day;
    setToday(std::move(state.today));
    setAnsweredToday(QSet<QString>(state.answeredToday.cbegin(), state.answeredToday.cend()));
    m_answeredEver.clear();
    for (auto it = start->head.firstDates.cbegin(); it != start->head.firstDates.cend(); ++it)
        m_answeredEver.insert(it.key());
    if (start->head.historyDecoded || start->head.historyCount == 0) {
        setHistory(state.history.toRecords());
        return;
    }
    // The records stay in the bytes until a reader needs them; the history is already what it
    // will read, so views learn of it now.
    m_pendingHistory = std::move(start);
    setHistory({});
}

void Store::save()
{
    ++m_changeSerial;
    if (m_inFlightSerial == 0)
        submitSave();
}

void Store::submitSave()
{
    State state;
    state.day = m_dayKey;
    state.today = m_today;
    state.answeredToday = QStringList(m_answeredToday.cbegin(), m_answeredToday.cend());
    // Shared, not copied: the encode runs on the writer's side.
    state.history = m_history;
    // A history not decoded yet is decoded there too, from the same bytes (shared as well).
    std::optional<StateFile::Start> pending = m_pendingHistory;
    m_inFlightSerial = m_changeSerial;
    m_writer->submit([file = m_stateFile, state = std::move(state), pending = std::move(pending)]() mutable {
        StateWriter::Result result;
        StoredState stored{state.day, state.today, state.answeredToday, {}, {}};
        if (pending) {
            std::optional<RecordList> history = pending->decodeHistory();
            // Never a state without its history over the file that holds it.
            if (!history) {
                result.historyUnreadable = true;
                result.error = QStringLiteral("the saved answers could not be read");
                return result;
            }
            stored.history = std::move(*history);
        } else {
            stored.history = RecordList(state.history);
        }
        const StateFile::WriteResult written = file->write(stored);
        result.ok = written.ok;
        result.error = written.error;
        result.quarantinedPath = written.quarantinedPath;
        return result;
    });
    if (auto result = m_writer->take(0))
        finishSave(*result);
}

void Store::collectSave()
{
    if (m_inFlightSerial == 0)
        return;
    if (auto result = m_writer->take(0))
        finishSave(*result);
}

void Store::finishSave(const StateWriter::Result &result)
{
    m_finishedSerial = m_inFlightSerial;
    m_inFlightSerial = 0;
    if (result.ok)
        m_savedSerial = m_finishedSerial;
    // Found out on the writer's side: the same here, which sets the file aside and saves again
    // at once; that save reports how it went.
    if (result.historyUnreadable)
        decodeHistory();
    else
        onSaveFinished(result.ok, result.error);
    // A write that set the old file aside: the panel says where it went.
    if (!result.quarantinedPath.isEmpty() && result.quarantinedPath != m_reportedQuarantine) {
        m_reportedQuarantine = result.quarantinedPath;
        Q_EMIT saveStatusChanged();
    }

    std::vector<SavedCallback> due;
    for (auto it = m_whenSaved.begin(); it != m_whenSaved.end();) {
        if (it->serial <= m_finishedSerial) {
            due.push_back(std::move(*it));
            it = m_whenSaved.erase(it);
        } else {
            ++it;
        }
    }
    for (const SavedCallback &c : due) {
        if (c.context)
            c.fn();
    }
    // Every change made while that write ran goes into one more.
    if (m_inFlightSerial == 0 && m_changeSerial > m_finishedSerial)
        submitSave();
}

// Every finished write is reported here, however it was made.
void Store::onSaveFinished(bool ok, const QString &error)
{
    m_lastSaveSucceeded = ok;
    const bool wasFailing = m_savesFailing;
    const QString oldReason = m_saveFailureReason;
    m_savesFailing = !ok;
    if (ok) {
        m_saveFailureReason.clear();
        m_saveRetry->stop();
        m_saveRetry->setInterval(m_firstRetryMs);
    } else {
        m_saveFailureReason = error.isEmpty() ? QStringLiteral("unknown error") : error;
        // A change in between saves anyway; the timer keeps its own pace.
        if (!m_saveRetry->isActive())
            m_saveRetry->start();
    }
    if (wasFailing != m_savesFailing || oldReason != m_saveFailureReason)
        Q_EMIT saveStatusChanged();
}

bool Store::flushSaves(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // A failed save is tried once more, when there is time to wait for it: the disk may be back.
    if (timeoutMs > 0 && m_inFlightSerial == 0 && m_savesFailing)
        submitSave();
    while (m_inFlightSerial != 0) {
        const std::optional<StateWriter::Result> result = m_writer->take(int(deadline.remainingTime()));
        if (!result)
            return false;
        finishSave(*result);
    }
    return !hasUnsavedChanges();
}

void Store::whenSaved(QObject *context, std::function<void()> fn)
{
    if (m_finishedSerial >= m_changeSerial) {
        fn();
        return;
    }
    m_whenSaved.push_back({m_changeSerial, context, std::move(fn)});
}

QUrl Store::submitAnswer(const QString &answer)
{
    return recordAnswer(answer).address;
}

HandOff::Submission Store::recordAnswer(const QString &answer)
{
    const std::optional<Question> question = current();
    if (!question)
        return {};
    const QString text = HandOff::trimmed(answer);
    if (text.isEmpty())
        return {};

    const int oldRemaining = int(remaining().size());
    Q_EMIT aboutToChange();
    m_answeredToday.insert(question->id);
    Q_EMIT answeredTodayChanged();
    emitDerived(question, oldRemaining);

    m_answeredEver.insert(question->id);
    completeHistory();

    AnswerRecord record{question->id, question->subject, question->text, text,
                        ReferenceDate::fromUnixMSecs(m_env.clock->nowMSecsSinceEpoch())};
    Q_EMIT aboutToChange();
    m_history.append(std::move(record));
    if (m_revisits)
        m_revisits->append(m_history.constLast(), m_history.size() - 1);
    Q_EMIT historyChanged();

    save();
    HandOff::Submission submission;
    submission.recorded = true;
    submission.prompt = HandOff::prompt(*question, text);
    submission.address = HandOff::address(m_env.chatUrl, submission.prompt);
    return submission;
}

HandOff::Submission Store::handOffFor(const AnswerRecord &record) const
{
    HandOff::Submission submission;
    submission.recorded = true;
    submission.prompt = HandOff::prompt(Question{record.id, record.subject, record.question}, record.answer);
    submission.address = HandOff::address(m_env.chatUrl, submission.prompt);
    return submission;
}

void Store::skipQuestion()
{
    const std::optional<Question> question = current();
    if (!question)
        return;
    const QList<Question> pool = DayChoice::replacementPool(m_bank, m_today, m_answeredEver);
    if (pool.isEmpty())
        return;
    const Question replacement = pool.at(qsizetype(m_env.random->randomIndex(quint32(pool.size())) % pool.size()));
    const qsizetype at = m_today.indexOf(*question);
    if (at < 0)
        return;
    QList<Question> today = m_today;
    today[at] = replacement;
    setToday(std::move(today));
    save();
}

void Store::askAnother()
{
    const QList<Question> pool = DayChoice::replacementPool(m_bank, m_today, m_answeredEver);
    if (pool.isEmpty())
        return;
    const Question extra = pool.at(qsizetype(m_env.random->randomIndex(quint32(pool.size())) % pool.size()));
    QList<Question> today = m_today;
    today.append(extra);
    setToday(std::move(today));
    save();
}

bool Store::setVerdict(qsizetype recordIndex, Verdict verdict)
{
    completeHistory();
    if (recordIndex < 0 || recordIndex >= m_history.size())
        return false;
    if (m_history.at(recordIndex).verdict == verdict)
        return true;
    Q_EMIT aboutToChange();
    m_history[recordIndex].verdict = verdict;
    if (m_revisits)
        m_revisits->recount(m_history, m_history.at(recordIndex).id);
    Q_EMIT historyChanged();
    save();
    return true;
}

std::optional<qsizetype> Store::recordAwaitingVerdict() const
{
    const std::optional<AnswerRecord> last = lastRecord();
    if (!last || last->verdict != Verdict::None)
        return std::nullopt;
    const double now = ReferenceDate::fromUnixMSecs(m_env.clock->nowMSecsSinceEpoch());
    // A record from the future (the clock went back) is still the latest answer.
    if (now - last->date > verdictAskSeconds)
        return std::nullopt;
    return historySize() - 1;
}

std::optional<Revisit::Due> Store::dueRevisit() const
{
    const QDate today = clockDay();
    DueCache &c = m_dueCache;
    if (!c.valid || c.historyRevision != m_historyRevision || c.day != today || c.today != m_today) {
        c = DueCache{true, m_historyRevision, today, m_today,
                     revisitsFor(today).mostOverdue(history(), m_today, m_bank, today)};
    }
    return c.due;
}

void Store::revisitOne()
{
    const std::optional<Revisit::Due> due = dueRevisit();
    if (!due)
        return;
    QList<Question> today = m_today;
    today.append(due->question);
    setToday(std::move(today));
    save();
}

QDate Store::firstAnswered(const QString &id) const
{
    // The day of each id's first record is known from the start.
    if (m_pendingHistory) {
        const auto it = m_pendingHistory->head.firstDates.constFind(id);
        return it == m_pendingHistory->head.firstDates.cend() ? QDate()
                                                              : Revisit::localDay(*it, QTimeZone::systemTimeZone());
    }
    return revisits().firstAnswered(id);
}

void Store::retrySave()
{
    m_saveRetry->setInterval(std::min(m_saveRetry->interval() * 2, m_maxRetryMs));
    save();
}

QString Store::saveError() const
{
    if (!m_savesFailing)
        return {};
    return QDir::toNativeSeparators(m_stateFile->path()) + QLatin1String(": ") + m_saveFailureReason;
}

QString Store::stateFolder() const
{
    return QDir::toNativeSeparators(QFileInfo(m_stateFile->path()).absolutePath());
}

void Store::setSaveRetryBackoff(int firstMs, int maxMs)
{
    m_firstRetryMs = std::max(1, firstMs);
    m_maxRetryMs = std::max(m_firstRetryMs, maxMs);
    if (!m_saveRetry->isActive())
        m_saveRetry->setInterval(m_firstRetryMs);
}

QList<Question> Store::loadBank()
{
    QStringList skipped;
    QList<Question> bank = QuestionBank::load(m_bankFolders, &skipped);
    for (const QString &path : std::as_const(skipped)) {
        if (!m_reportedBankFiles.contains(path)) {
            m_reportedBankFiles.insert(path);
            QuestionBank::warnSkipped(path);
        }
    }
    return bank;
}

void Store::reloadEmptyBank()
{
    QList<Question> bank = loadBank();
    if (bank.isEmpty())
        return;
    m_bank = std::move(bank);
    Q_EMIT bankChanged();
    // A day left without questions by the missing bank gets its choice now, as at a new day;
    // on a new day the rollover below does it.
    if (m_today.isEmpty() && m_dayKey == dayKeyFor(m_env.clock->nowMSecsSinceEpoch())) {
        setAnsweredToday({});
        setToday(DayChoice::pickToday(m_bank, m_answeredEver, *m_env.random));
        save();
    }
}
