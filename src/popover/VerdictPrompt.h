#pragma once

#include "model/AnswerRecord.h"

#include <optional>

class History;

// What the "How did it go?" row asks about: the history's latest answer still awaiting a verdict,
// chosen when the panel opens (never while it is open, so the row does not pop up under the
// user's hands), shown only beside today's screens, and never again once waved away. The row
// widget only shows it; this holds no widget, so its rules are tested without one.
class VerdictPrompt
{
public:
    explicit VerdictPrompt(History &history);

    // The panel opens: ask about the latest answer awaiting a verdict, unless it was waved away.
    void panelOpened();
    // The record the row asks about now; nothing when the row stays hidden. Looking back and
    // the history have verdict buttons of their own, so the row is only beside today's screens.
    std::optional<AnswerRecord> asked(bool besideToday) const;
    // The user's verdict on the asked record; the row goes.
    void choose(Verdict verdict);
    // Waved away: that record is not asked about again, also at later openings.
    void dismiss();

private:
    History &m_history;
    std::optional<qsizetype> m_ask;
    std::optional<qsizetype> m_dismissed;
};
