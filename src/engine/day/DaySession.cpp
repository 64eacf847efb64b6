#include "engine/day/DaySession.h"

#include "engine/bank/QuestionSource.h"
#include "engine/day/DayChoice.h"
#include "engine/history/History.h"
#include "engine/persist/SaveGate.h"
#include "model/QuestionKey.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>

namespace {
// Long enough for any folder the size bound lets through; a stuck disk does not hold the start.
constexpr int ownQuestionsWaitMs = 2000;
}

DaySession::DaySession(Links links, QuestionSource &questions, History &history, SaveGate &gate, QObject *parent)
    : QObject(parent)
    , m_links(std::move(links))
    , m_questions(questions)
    , m_history(history)
    , m_gate(gate)
    , m_day([this] { Q_EMIT modified(); })
    , m_today([this] { Q_EMIT modified(); })
    , m_answeredToday([this] { Q_EMIT modified(); })
    , m_midnight(new QTimer(this))
{
    m_midnight->setSingleShot(true);
    m_midnight->setTimerType(Qt::PreciseTimer);
    connect(m_midnight, &QTimer::timeout, this, [this] {
        checkDay();
        armMidnight();
    });
    // A day left without questions by a missing bank gets its choice once the bank is there,
    // as at a new day; on a new day the rollover does it.
    connect(&m_questions, &QuestionSource::aboutToChange, this, [this] { m_bankWasEmpty = m_questions.bankEmpty(); });
    connect(&m_questions, &QuestionSource::bankChanged, this, [this] {
        if (m_bankWasEmpty && !m_questions.bankEmpty() && m_today->isEmpty() && *m_day == dayKeyFor(nowMSecsSinceEpoch())) {
            const SaveGate::Batch batch = m_gate.batch();
            pickAfresh();
        }
    });
    // The start knows the ids answered; the records know the questions, own ones by wording.
    connect(&m_history, &History::completed, this, [this] { m_answeredEver = m_history.answeredKeys(); });
}

void DaySession::start(Start start)
{
    // A new day's choice takes from the own questions too, whose first reading is on its way.
    if (start.day != dayKeyFor(nowMSecsSinceEpoch()))
        m_questions.waitForOwnQuestions(ownQuestionsWaitMs);
    const SaveGate::Batch batch = m_gate.batch();
    const auto oldCurrent = current();
    m_day.restore(std::move(start.day));
    m_today.restore(std::move(start.today));
    m_answeredToday.restore(QSet<QString>(start.answeredToday.cbegin(), start.answeredToday.cend()));
    m_answeredEver = m_history.isComplete() ? m_history.answeredKeys() : std::move(start.answeredEver);
    if (!m_today->isEmpty()) {
        Q_EMIT todayChanged();
        Q_EMIT remainingChanged();
    }
    if (!m_answeredToday->isEmpty())
        Q_EMIT answeredTodayChanged();
    if (current() != oldCurrent)
        Q_EMIT currentChanged();
    rollOver();
    armMidnight();
}

void DaySession::armMidnight()
{
    const qint64 now = nowMSecsSinceEpoch();
    const QDateTime next = QDateTime::fromMSecsSinceEpoch(now).date().addDays(1).startOfDay();
    // A few milliseconds past it, so that the clock read then is on the new day.
    const qint64 wait = std::clamp<qint64>(next.toMSecsSinceEpoch() - now + 5, 5, 25LL * 3600 * 1000);
    m_midnight->start(int(wait));
}

QDate DaySession::clockDay() const
{
    return QDate::fromString(dayKeyFor(nowMSecsSinceEpoch()), Qt::ISODate);
}

double DaySession::now() const
{
    return ReferenceDate::fromUnixMSecs(nowMSecsSinceEpoch());
}

QList<Question> DaySession::remaining() const
{
    QList<Question> open;
    for (const Question &q : *m_today) {
        if (!m_answeredToday->contains(q.id))
            open.append(q);
    }
    return open;
}

std::optional<Question> DaySession::current() const
{
    for (const Question &q : *m_today) {
        if (!m_answeredToday->contains(q.id))
            return q;
    }
    return std::nullopt;
}

QString DaySession::statusText() const
{
    qsizetype open = 0;
    for (const Question &q : *m_today)
        open += m_answeredToday->contains(q.id) ? 0 : 1;
    return open > 0 ? QString(open, QLatin1Char('?')) : QString(QChar(0x2713));
}

void DaySession::emitDerived(const std::optional<Question> &oldCurrent, int oldRemaining)
{
    if (remaining().size() != oldRemaining)
        Q_EMIT remainingChanged();
    if (current() != oldCurrent)
        Q_EMIT currentChanged();
}

void DaySession::setToday(QList<Question> today)
{
    const auto oldCurrent = current();
    const int oldRemaining = int(remaining().size());
    Q_EMIT aboutToChange();
    if (m_today.set(std::move(today))) {
        Q_EMIT todayChanged();
        // A swap keeps the count but is still a new remaining list.
        Q_EMIT remainingChanged();
        if (current() != oldCurrent)
            Q_EMIT currentChanged();
    } else {
        emitDerived(oldCurrent, oldRemaining);
    }
}

void DaySession::setAnsweredToday(QSet<QString> answered)
{
    const auto oldCurrent = current();
    const int oldRemaining = int(remaining().size());
    Q_EMIT aboutToChange();
    if (m_answeredToday.set(std::move(answered)))
        Q_EMIT answeredTodayChanged();
    emitDerived(oldCurrent, oldRemaining);
}

void DaySession::checkDay()
{
    const SaveGate::Batch batch = m_gate.batch();
    m_questions.reload();
    rollOver();
}

void DaySession::rollOver()
{
    const QString key = dayKeyFor(nowMSecsSinceEpoch());
    if (key == *m_day)
        return;
    const SaveGate::Batch batch = m_gate.batch();
    Q_EMIT newDay();
    m_day.set(key);
    pickAfresh();
}

void DaySession::pickAfresh()
{
    m_picked = now();
    setAnsweredToday({});
    setToday(DayChoice::pickToday(m_questions.pickable(), m_answeredEver, *m_links.random));
}

Question DaySession::pickReplacement(const QList<Question> &pool) const
{
    return pool.at(qsizetype(m_links.random->randomIndex(quint32(pool.size())) % pool.size()));
}

HandOff::Submission DaySession::recordAnswer(const QString &answer)
{
    const std::optional<Question> question = current();
    if (!question)
        return {};
    const QString text = HandOff::trimmed(answer);
    if (text.isEmpty())
        return {};

    const SaveGate::Batch batch = m_gate.batch();
    // Past midnight the answer is the new day's, not one of yesterday's questions answered:
    // the day turns first, and the answer is kept for the question it was written to.
    const bool turned = dayKeyFor(nowMSecsSinceEpoch()) != *m_day;
    if (turned)
        rollOver();
    // Before the next question comes up: what the panel keeps typing is that one's draft.
    Q_EMIT leaving(question->id);
    if (!turned || m_today->contains(*question)) {
        const std::optional<Question> oldCurrent = current();
        const int oldRemaining = int(remaining().size());
        Q_EMIT aboutToChange();
        m_answeredToday.edit([&](QSet<QString> &answered) { answered.insert(question->id); });
        Q_EMIT answeredTodayChanged();
        emitDerived(oldCurrent, oldRemaining);
    }

    m_answeredEver.insert(QuestionKey::of(*question));
    m_history.append(AnswerRecord{question->id, question->subject, question->text, text, now()});

    HandOff::Submission submission;
    submission.recorded = true;
    submission.prompt = HandOff::prompt(*question, text);
    submission.address = HandOff::address(m_links.chatUrl, submission.prompt);
    return submission;
}

HandOff::Submission DaySession::handOffFor(const AnswerRecord &record) const
{
    HandOff::Submission submission;
    submission.recorded = true;
    submission.prompt = HandOff::prompt(Question{record.id, record.subject, record.question}, record.answer);
    submission.address = HandOff::address(m_links.chatUrl, submission.prompt);
    return submission;
}

void DaySession::skipQuestion()
{
    const std::optional<Question> question = current();
    if (!question)
        return;
    const QList<Question> pool = DayChoice::replacementPool(m_questions.pickable(), *m_today, m_answeredEver);
    if (pool.isEmpty())
        return;
    const Question replacement = pickReplacement(pool);
    const qsizetype at = m_today->indexOf(*question);
    if (at < 0)
        return;
    QList<Question> today = *m_today;
    today[at] = replacement;
    Q_EMIT leaving(question->id);
    setToday(std::move(today));
}

void DaySession::askAnother()
{
    const QList<Question> pool = DayChoice::replacementPool(m_questions.pickable(), *m_today, m_answeredEver);
    if (pool.isEmpty())
        return;
    QList<Question> today = *m_today;
    today.append(pickReplacement(pool));
    setToday(std::move(today));
}

std::optional<Revisit::Due> DaySession::dueRevisit() const
{
    // A subject turned off sends no revisits either; none at all is off when every one is.
    return m_history.dueRevisit(*m_today, m_questions.bank(), m_questions.offSubjects());
}

void DaySession::revisitOne()
{
    const std::optional<Revisit::Due> due = dueRevisit();
    if (!due)
        return;
    QList<Question> today = *m_today;
    today.append(due->question);
    setToday(std::move(today));
}

SharedDay::Day DaySession::shared() const
{
    return SharedDay::Day{*m_day, *m_today, answeredList(), m_picked};
}

void DaySession::takeShared(const SharedDay::Day &began, const SharedDay::Day &shared,
                            const std::optional<QSet<QString>> &answeredEver)
{
    const SaveGate::Batch batch = m_gate.batch();
    // Worked out from the whole merged history, which nothing changed since: taken as it is.
    if (answeredEver)
        m_answeredEver = *answeredEver;
    // The day as it was when the merge began; a change made since (a skip) waits for the next.
    if (shared.day != *m_day || began.today != *m_today)
        return;
    m_picked = shared.picked;
    if (shared.today != *m_today)
        setToday(shared.today);
    QSet<QString> answered = *m_answeredToday;
    for (const QString &id : shared.answeredToday) {
        if (std::any_of(m_today->cbegin(), m_today->cend(), [&id](const Question &q) { return q.id == id; }))
            answered.insert(id);
    }
    if (answered != *m_answeredToday)
        setAnsweredToday(std::move(answered));
}
