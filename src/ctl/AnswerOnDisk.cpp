#include "AnswerOnDisk.h"

#include "model/StateFile.h"

namespace AnswerOnDisk {

namespace {
// The app stamps the record when it takes the command, a little after it was sent; clocks of
// two processes may still differ by a rounding.
constexpr double slackSeconds = 1.0;
}

bool find(const QString &dataFolder, const QString &answer, qint64 sentAtMs)
{
    if (dataFolder.isEmpty() || answer.isEmpty())
        return false;
    const StateFile::Peek peek = StateFile::peek(dataFolder);
    if (peek.outcome != StateFile::Peek::Outcome::Read)
        return false;
    const double sentAt = ReferenceDate::fromUnixMSecs(sentAtMs) - slackSeconds;
    const QList<AnswerRecord> &history = peek.state->history;
    // The newest records are at the end.
    for (auto it = history.crbegin(); it != history.crend(); ++it) {
        if (it->answer == answer && it->date >= sentAt)
            return true;
    }
    return false;
}

}
