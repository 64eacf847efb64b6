#pragma once

#include "model/AnswerRecord.h"
#include "model/RecordList.h"

#include <QList>

class History;

// Which of this machine's answers are only in memory, for a quit while saves fail to say
// what it would lose. An answer is dated when it is given, so one mark suffices: the newest of
// this machine's answers that a write has put on disk; every later one is not there. Another
// machine's answers are left out: its own file holds them.
class UnsavedAnswers
{
public:
    // What a start read is on disk.
    void read(const History &history);
    // A write put these records on disk (the state persistence's saved()).
    void saved(const RecordList &records);

    // Oldest first.
    QList<AnswerRecord> in(const History &history) const;

private:
    double m_onDisk = 0;
};
