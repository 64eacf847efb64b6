/*
 * Keeps the stored draft in step with the question on screen by listening to DaySession. It relies
 * on leaving and newDay arriving before currentChanged: the draft is then already discarded, and
 * only a change of question without them carries the text over.
 */
#include "engine/day/Draft.h"

#include "engine/day/DaySession.h"
#include "engine/persist/AnswerDraft.h"

Draft::Draft(DaySession &day, AnswerDraft &file, QObject *parent)
    : QObject(parent)
    , m_day(day)
    , m_file(file)
{
    // Compares ids, so a draft that belongs to another question survives.
    connect(&m_day, &DaySession::leaving, this, [this](const QString &questionId) {
        if (m_file.entry() && m_file.entry()->questionId == questionId)
            m_file.discard();
    });
    connect(&m_day, &DaySession::newDay, this, [this] {
        if (m_file.entry())
            m_file.discard();
    });
    connect(&m_day, &DaySession::currentChanged, this, [this] {
        const std::optional<Question> current = m_day.current();
        if (current && m_file.entry() && m_file.entry()->questionId != current->id)
            m_file.keep({current->id, m_day.dayKey(), m_file.entry()->text});
    });
    // A draft of a question no longer on screen (or no draft at all) has nothing to go back to.
    if (text().isEmpty())
        m_file.discard();
}

QString Draft::text() const
{
    const std::optional<Question> question = m_day.current();
    return question ? m_file.textFor(question->id, m_day.dayKey()) : QString();
}

void Draft::keep(const QString &text)
{
    // With no current question there is nothing to file the text under, and it is not stored.
    if (const std::optional<Question> question = m_day.current())
        m_file.keep({question->id, m_day.dayKey(), text});
}
