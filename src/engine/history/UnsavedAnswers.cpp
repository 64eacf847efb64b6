#include "engine/history/UnsavedAnswers.h"

#include "engine/history/History.h"

#include <algorithm>

void UnsavedAnswers::read(const History &history)
{
    if (const std::optional<StoredRecord> last = history.last())
        m_onDisk = last->date();
}

void UnsavedAnswers::saved(const RecordList &records)
{
    for (qsizetype i = records.size(); i-- > 0;) {
        if (records.at(i).device().isEmpty()) {
            m_onDisk = std::max(m_onDisk, records.at(i).date());
            return;
        }
    }
}

QList<AnswerRecord> UnsavedAnswers::in(const History &history) const
{
    QList<AnswerRecord> unsaved;
    if (!history.isComplete()) {
        // Before the start's records are here only the newest is known, and only it can be new.
        if (const std::optional<StoredRecord> last = history.last(); last && last->device().isEmpty() && last->date() > m_onDisk)
            unsaved.append(last->toRecord());
        return unsaved;
    }
    // Oldest first by date: the unsaved ones are at the end.
    for (qsizetype i = history.size(); i-- > 0;) {
        const StoredRecord &r = history.at(i);
        if (r.date() <= m_onDisk)
            break;
        if (r.device().isEmpty())
            unsaved.prepend(r.toRecord());
    }
    return unsaved;
}
