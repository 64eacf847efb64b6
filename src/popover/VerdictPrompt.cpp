#include "popover/VerdictPrompt.h"

#include "engine/history/History.h"

VerdictPrompt::VerdictPrompt(History &history)
    : m_history(history)
{
}

void VerdictPrompt::panelOpened()
{
    const std::optional<qsizetype> awaiting = m_history.recordAwaitingVerdict();
    m_ask = awaiting == m_dismissed ? std::nullopt : awaiting;
}

std::optional<AnswerRecord> VerdictPrompt::asked(bool besideToday) const
{
    const History &history = m_history;
    const qsizetype records = history.size();
    if (!besideToday || !m_ask || *m_ask >= records)
        return std::nullopt;
    // The newest record is known before the rest have arrived; an older one only after.
    std::optional<StoredRecord> record;
    if (*m_ask == records - 1)
        record = history.last();
    else if (history.isComplete())
        record = history.at(*m_ask);
    // Judged meanwhile, in looking back or the history.
    if (!record || record->verdict() != Verdict::None)
        return std::nullopt;
    return record->toRecord();
}

void VerdictPrompt::choose(Verdict verdict)
{
    if (m_ask)
        m_history.setVerdict(*m_ask, verdict);
    m_ask.reset();
}

void VerdictPrompt::dismiss()
{
    if (m_ask)
        m_dismissed = m_ask;
    m_ask.reset();
}
