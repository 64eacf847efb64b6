#include "Store.h"

#include "AnswerDraft.h"
#include "DayChoice.h"
#include "HandOff.h"
#include "QuitBound.h"
#include "model/QuestionBank.h"
#include "model/StateFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QSettings>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int dayCheckIntervalMs = 60 * 1000;
constexpr double verdictAskSeconds = 12 * 3600;
const QString subjectsOffKey = QStringLiteral("subjects/off");
}

Store::Store(StoreEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
    , m_stateFile(std::make_shared<StateFile>(m_env.dataFolder,
                                              [clock = m_env.clock] { return clock->nowMSecsSinceEpoch(); }))
    , m_history(new History([this] { return clockDay(); }, this))
    , m_saves(new SaveQueue(m_env.writer, [this] { return saveJob(); }, this))
{
    connect(m_history, &History::aboutToChange, this, &Store::aboutToChange);
    // A save holds the whole history: it waits for the records still being decoded.
    connect(m_history, &History::completed, m_saves, [this] { m_saves->setHeld(false); });
    // As with a file unreadable at start, it is set aside at the next write, which follows.
    connect(m_history, &History::unreadable, this, [this] {
        m_stateFile->setUnreadable();
        save();
    });
    connect(m_saves, &SaveQueue::statusChanged, this, &Store::saveStatusChanged);
    connect(m_saves, &SaveQueue::written, this, [this] { m_unsaved.written(); });

    // The first value comes from the system, without running the login-item update.
    m_launchAtLogin = m_env.loginItems && m_env.loginItems->status() == LoginItemStatus::Enabled;
    for (const QString &folder : QStringList{m_env.bankFolder} + m_env.moreBankFolders) {
        const QString clean = folder.isEmpty() ? folder : QDir::cleanPath(folder);
        if (!clean.isEmpty() && !m_bankFolders.contains(clean))
            m_bankFolders.append(clean);
    }
    readSubjectsOff();
    m_shippedBank = loadBank();
    loadOwnQuestions();
    setBank();
    loadState();
    checkDay();
    m_draft = new AnswerDraft(QFileInfo(m_stateFile->path()).absolutePath() + QLatin1String("/draft.json"),
                              m_env.draftWriter, this);
    // A draft of a question no longer on screen (or no draft at all) has nothing to go back to.
    if (draft().isEmpty())
        m_draft->discard();
    if (!m_env.settingsPath.isEmpty()) {
        // A user or a test may have written the folder there before the start.
        const QSettings settings(m_env.settingsPath, QSettings::IniFormat);
        const QString folder = settings.value(QStringLiteral("sync/folder")).toString();
        if (!folder.isEmpty())
            startSync(folder, settings.value(QStringLiteral("sync/device")).toString());
    }

    m_rollTimer = new QTimer(this);
    m_rollTimer->setInterval(dayCheckIntervalMs);
    m_rollTimer->setTimerType(Qt::VeryCoarseTimer);
    // The tick only queues the check, so it never runs inside another operation.
    connect(m_rollTimer, &QTimer::timeout, this, [this] {
        QMetaObject::invokeMethod(this, &Store::checkDay, Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, &Store::syncTick, Qt::QueuedConnection);
    });
    m_rollTimer->start();
}

Store::~Store()
{
    flushSaves(quitBoundMs);
}

bool Store::leavesQuestions(const QSet<QString> &off) const
{
    if (m_bank.isEmpty())
        return !std::all_of(m_subjects.cbegin(), m_subjects.cend(), [&off](const QString &s) { return off.contains(s); });
    return std::any_of(m_bank.cbegin(), m_bank.cend(), [&off](const Question &q) { return !off.contains(q.subject); });
}

bool Store::isSubjectOn(const QString &subject) const
{
    // A list that leaves nothing to ask (a hand edit) is not followed.
    return !m_off.contains(subject) || !leavesQuestions(m_off);
}

bool Store::canTurnOff(const QString &subject) const
{
    QSet<QString> off = m_off;
    off.insert(subject);
    return isSubjectOn(subject) && leavesQuestions(off);
}

bool Store::setSubjectOn(const QString &subject, bool on)
{
    if (!m_subjects.contains(subject))
        return false;
    QSet<QString> off = m_off;
    if (on)
        off.remove(subject);
    else
        off.insert(subject);
    if (!leavesQuestions(off))
        return false;
    if (off == m_off)
        return true;
    Q_EMIT aboutToChange();
    m_off = std::move(off);
    if (!m_env.settingsPath.isEmpty()) {
        QStringList names(m_off.cbegin(), m_off.cend());
        names.sort();
        QSettings settings(m_env.settingsPath, QSettings::IniFormat);
        settings.setValue(subjectsOffKey, names.join(QLatin1Char(',')));
        settings.sync();
    }
    Q_EMIT subjectsChanged();
    return true;
}

void Store::readSubjectsOff()
{
    if (m_env.settingsPath.isEmpty())
        return;
    const QSettings settings(m_env.settingsPath, QSettings::IniFormat);
    // QSettings reads an unquoted "a,b" as a list, a quoted one as one string.
    const QVariant value = settings.value(subjectsOffKey);
    const QStringList names = value.typeId() == QMetaType::QStringList ? value.toStringList()
                                                                       : value.toString().split(QLatin1Char(','));
    for (const QString &name : names) {
        if (!name.trimmed().isEmpty())
            m_off.insert(name.trimmed());
    }
}

QList<Question> Store::pickable() const
{
    if (m_off.isEmpty() || !leavesQuestions(m_off))
        return m_bank;
    QList<Question> on;
    for (const Question &q : m_bank) {
        if (!m_off.contains(q.subject))
            on.append(q);
    }
    return on;
}

std::variant<QString, OwnQuestions::Problem> Store::importQuestions(const QString &path)
{
    if (m_env.ownQuestionsFolder.isEmpty()) {
        OwnQuestions::Problem nowhere;
        nowhere.kind = OwnQuestions::Problem::Unwritable;
        return nowhere;
    }
    std::variant<QString, OwnQuestions::Problem> imported = OwnQuestions::import(path, m_env.ownQuestionsFolder);
    if (std::holds_alternative<QString>(imported))
        reloadBank();
    return imported;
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

QDate Store::clockDay() const
{
    return QDate::fromString(dayKeyFor(m_env.clock->nowMSecsSinceEpoch()), Qt::ISODate);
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
    if (m_rollTimer)
        reloadBank();
    const QString key = dayKeyFor(m_env.clock->nowMSecsSinceEpoch());
    if (key == m_dayKey)
        return;
    m_dayKey = key;
    m_picked = ReferenceDate::fromUnixMSecs(m_env.clock->nowMSecsSinceEpoch());
    if (m_draft && m_draft->entry())
        m_draft->discard();
    setAnsweredToday({});
    setToday(DayChoice::pickToday(pickable(), m_answeredEver, *m_env.random));
    save();
}

void Store::loadState()
{
    if (m_env.stateReadAhead.valid()) {
        m_stateFile->takeAhead(m_env.stateReadAhead.get());
        m_env.stateReadAhead = {}; // its bytes are the Store's now, or nobody's
    }
    std::optional<StateFile::Start> start = m_stateFile->readForStart();
    // Not one that could not be read: that is kept aside, and its owner has been here before.
    m_startedWithoutState = !start && !QFileInfo::exists(m_stateFile->path());
    if (!start)
        return;
    StoredState &state = start->head.state;
    m_dayKey = state.day;
    setToday(std::move(state.today));
    setAnsweredToday(QSet<QString>(state.answeredToday.cbegin(), state.answeredToday.cend()));
    m_unknownMembers = std::move(state.extra);
    m_answeredEver.clear();
    for (auto it = start->head.firstDates.cbegin(); it != start->head.firstDates.cend(); ++it)
        m_answeredEver.insert(it.key());
    m_history->load(std::move(*start));
    m_unsaved.read(*m_history);
    m_saves->setHeld(!m_history->isComplete());
}

void Store::save()
{
    m_saves->save();
    // This device's file follows the state file once that is on disk, never ahead of it.
    if (m_sync) {
        m_saves->whenSaved(this, [this] {
            if (!m_saves->failing())
                publishOwn();
        });
    }
}

StateWriter::Job Store::saveJob() const
{
    // Shared, not copied: the encode runs on the writer's side.
    StoredState state{m_dayKey, m_today, QStringList(m_answeredToday.cbegin(), m_answeredToday.cend()),
                      m_history->records(), m_unknownMembers};
    // Kept only while syncing, and only until this device's file takes it: a copy held here
    // would make the next answer copy the records it shares.
    if (m_sync)
        m_savedState = state;
    m_unsaved.jobMade(state.history);
    return [file = m_stateFile, state = std::move(state)] {
        const StateFile::WriteResult written = file->write(state);
        return StateWriter::Result{written.ok, written.error, written.errorNumber, written.quarantinedPath};
    };
}

bool Store::flushSaves(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The draft first: it is small, and it is what was typed last.
    const bool draftWritten = m_draft->flush(int(deadline.remainingTime()));
    if (!m_history->waitForComplete(int(deadline.remainingTime())))
        return false;
    return m_saves->flush(int(deadline.remainingTime())) && draftWritten;
}

QList<AnswerRecord> Store::unsavedAnswers() const
{
    return m_unsaved.in(*m_history);
}

void Store::whenSaved(QObject *context, std::function<void()> fn)
{
    m_saves->whenSaved(context, std::move(fn));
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

    // Before the next question comes up: what the panel keeps typing is that one's draft.
    m_draft->discard();
    const int oldRemaining = int(remaining().size());
    Q_EMIT aboutToChange();
    m_answeredToday.insert(question->id);
    Q_EMIT answeredTodayChanged();
    emitDerived(question, oldRemaining);

    m_answeredEver.insert(question->id);
    m_history->append(AnswerRecord{question->id, question->subject, question->text, text,
                                   ReferenceDate::fromUnixMSecs(m_env.clock->nowMSecsSinceEpoch())});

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
    const QList<Question> pool = DayChoice::replacementPool(pickable(), m_today, m_answeredEver);
    if (pool.isEmpty())
        return;
    const Question replacement = pool.at(qsizetype(m_env.random->randomIndex(quint32(pool.size())) % pool.size()));
    const qsizetype at = m_today.indexOf(*question);
    if (at < 0)
        return;
    QList<Question> today = m_today;
    today[at] = replacement;
    if (m_draft->entry() && m_draft->entry()->questionId == question->id)
        m_draft->discard();
    setToday(std::move(today));
    save();
}

void Store::askAnother()
{
    const QList<Question> pool = DayChoice::replacementPool(pickable(), m_today, m_answeredEver);
    if (pool.isEmpty())
        return;
    const Question extra = pool.at(qsizetype(m_env.random->randomIndex(quint32(pool.size())) % pool.size()));
    QList<Question> today = m_today;
    today.append(extra);
    setToday(std::move(today));
    save();
}

void Store::keepDraft(const QString &text)
{
    if (const std::optional<Question> question = current())
        m_draft->keep({question->id, m_dayKey, text});
}

QString Store::draft() const
{
    const std::optional<Question> question = current();
    return question ? m_draft->textFor(question->id, m_dayKey) : QString();
}

bool Store::setVerdict(qsizetype recordIndex, Verdict verdict)
{
    const quint64 revision = m_history->revision();
    // Dated, so that verdicts given on two machines settle alike on both.
    const std::optional<double> date = ReferenceDate::fromUnixMSecs(m_env.clock->nowMSecsSinceEpoch());
    if (!m_history->setVerdict(recordIndex, verdict, date))
        return false;
    if (m_history->revision() != revision)
        save();
    return true;
}

std::optional<qsizetype> Store::recordAwaitingVerdict() const
{
    const std::optional<StoredRecord> last = m_history->last();
    if (!last || last->verdict() != Verdict::None)
        return std::nullopt;
    const double now = ReferenceDate::fromUnixMSecs(m_env.clock->nowMSecsSinceEpoch());
    // A record from the future (the clock went back) is still the latest answer.
    if (now - last->date() > verdictAskSeconds)
        return std::nullopt;
    return m_history->size() - 1;
}

std::optional<Revisit::Due> Store::dueRevisit() const
{
    // A subject turned off sends no revisits either; none at all is off when every one is.
    QSet<QString> off;
    for (const QString &subject : m_off) {
        if (!isSubjectOn(subject))
            off.insert(subject);
    }
    return m_history->dueRevisit(m_today, m_bank, off);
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

QString Store::saveError() const
{
    if (!savesFailing())
        return {};
    return QDir::toNativeSeparators(m_stateFile->path()) + QLatin1String(": ") + saveFailureReason();
}

QString Store::stateFolder() const
{
    return QDir::toNativeSeparators(QFileInfo(m_stateFile->path()).absolutePath());
}

bool Store::tookReadAhead() const
{
    return m_stateFile->tookAhead();
}

void Store::setSaveSlowAfter(int ms)
{
    m_saves->setSlowAfter(ms);
}

void Store::setSaveRetryBackoff(int firstMs, int maxMs)
{
    m_saves->setRetryBackoff(firstMs, maxMs);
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

bool Store::loadOwnQuestions()
{
    if (m_env.ownQuestionsFolder.isEmpty())
        return false;
    // What the files look like, so that an unchanged folder is not read again every minute.
    QByteArray look;
    const QFileInfoList files = QDir(m_env.ownQuestionsFolder).entryInfoList({QStringLiteral("*.json")},
                                                                            QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : files) {
        look += info.fileName().toUtf8() + '\0' + QByteArray::number(info.size()) + '\0'
            + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '\n';
    }
    if (!m_ownLook.isNull() && look == m_ownLook)
        return false;
    m_ownLook = look.isNull() ? QByteArray("") : look;
    OwnQuestions::Folder own = OwnQuestions::load(m_env.ownQuestionsFolder);
    for (const QString &path : std::as_const(own.malformed)) {
        if (!m_reportedBankFiles.contains(path)) {
            m_reportedBankFiles.insert(path);
            QuestionBank::warnSkipped(path);
        }
    }
    const bool changed = own.questions != m_own.questions || own.subjects != m_own.subjects
        || own.refusedNames != m_own.refusedNames || own.malformed != m_own.malformed;
    m_own = std::move(own);
    return changed;
}

void Store::setBank()
{
    m_bank = m_shippedBank + m_own.questions;
    m_subjects = QuestionBank::subjects() + m_own.subjects;
}

void Store::reloadBank()
{
    bool changed = false;
    // A shipped bank that loaded is kept; an empty one is looked for again.
    if (m_shippedBank.isEmpty()) {
        m_shippedBank = loadBank();
        changed = !m_shippedBank.isEmpty();
    }
    changed = loadOwnQuestions() || changed;
    if (!changed)
        return;
    const bool wasEmpty = m_bank.isEmpty();
    Q_EMIT aboutToChange();
    setBank();
    Q_EMIT bankChanged();
    Q_EMIT subjectsChanged();
    // A day left without questions by the missing bank gets its choice now, as at a new day;
    // on a new day the rollover does it.
    if (wasEmpty && !m_bank.isEmpty() && m_today.isEmpty() && m_dayKey == dayKeyFor(m_env.clock->nowMSecsSinceEpoch())) {
        m_picked = ReferenceDate::fromUnixMSecs(m_env.clock->nowMSecsSinceEpoch());
        setAnsweredToday({});
        setToday(DayChoice::pickToday(pickable(), m_answeredEver, *m_env.random));
        save();
    }
}
