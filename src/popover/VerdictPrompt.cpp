#include "popover/VerdictPrompt.h"

#include "engine/Store.h"

VerdictPrompt::VerdictPrompt(Store &store)
    : m_store(store)
{
}

void VerdictPrompt::panelOpened()
{
    const std::optional<qsizetype> awaiting = m_store.recordAwaitingVerdict();
    m_ask = awaiting == m_dismissed ? std::nullopt : awaiting;
}

std::optional<AnswerRecord> VerdictPrompt::asked(bool besideToday) const
{
    const qsizetype records = m_store.historySize();
    if (!besideToday || !m_ask || *m_ask >= records)
        return std::nullopt;
    // The newest record is known without the whole history.
    const std::optional<AnswerRecord> record =
        *m_ask == records - 1 ? m_store.lastRecord() : std::optional<AnswerRecord>(m_store.history().at(*m_ask));
    // Judged meanwhile, in looking back or the history.
    if (!record || record->verdict != Verdict::None)
        return std::nullopt;
    return record;
}

void VerdictPrompt::choose(Verdict verdict)
{
    if (m_ask)
        m_store.setVerdict(*m_ask, verdict);
    m_ask.reset();
}

void VerdictPrompt::dismiss()
{
    if (m_ask)
        m_dismissed = m_ask;
    m_ask.reset();
}
