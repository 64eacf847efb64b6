#pragma once

#include "model/RecordList.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// Finding old answers by words, subject and verdict. Words are plain text, matched anywhere in
// the question or the answer regardless of case and accents: "ETE" finds "été".
namespace HistorySearch {

// Case- and accent-free form: compatibility decomposition without the combining marks, folded
// case, and the few letters that do not decompose (ß, æ, ø, œ, ł, đ, ı) spelt out.
QString fold(const QString &text);

struct Filter
{
    QString words;
    QString subject;                // empty: every subject
    std::optional<Verdict> verdict; // nothing: any; Verdict::None: records without one
    bool isEmpty() const { return words.trimmed().isEmpty() && subject.isEmpty() && !verdict; }
};

// The query's distinct folded words, longest first, without those another word contains.
QStringList queryWords(const QString &words);
// The same as UTF-8, the form the index keeps.
QList<QByteArray> queryBytes(const QString &words);

// The folded texts of a history, kept as the history grows.
class Index
{
public:
    // Folds the records not seen yet; starts afresh when the history is not the old one extended.
    // `stopped` is asked now and then; when it says so, the records folded so far are kept.
    void update(const RecordList &history, const std::function<bool()> &stopped = {});
    // The same, the new records split into `chunks` runs folded at once: this thread folds the
    // first and takes any other that no helper thread has taken, so it never waits for a thread
    // that has not started. Only this thread asks `stopped`.
    void update(const RecordList &history, const std::function<bool()> &stopped, int chunks);
    // How many records update() would fold for this history: the new ones, or all of them.
    qsizetype pending(const RecordList &history) const;
    qsizetype size() const { return qsizetype(m_starts.size()); }
    // Record i's question, a line feed and its answer, folded, in UTF-8 (a byte search finds a
    // word only where its characters are).
    QByteArray folded(qsizetype i) const;

    // One flag per record: the word occurs in it. One pass over all the texts at once, which lie
    // end to end in one buffer, each ended by a line feed that no word holds.
    // Only the records flagged in `among` are searched, and only they can be flagged.
    std::vector<bool> recordsWith(const QByteArray &word, const std::vector<bool> &among) const;

private:
    // Starts afresh when the history is not the one folded so far, extended.
    void follow(const RecordList &history);
    void noteLast(const RecordList &history);

    QByteArray m_text;
    std::vector<qsizetype> m_starts; // where each record's text begins in m_text
    double m_lastDate = 0;
    QString m_lastId;
};

// `from` updated for the history on a worker thread (and, for a long history, a few more at
// once), so that folding a long history never holds up the GUI; the worker lets go of the records before the result is ready, and soon
// after the future is cancelled (with no result then).
QFuture<Index> indexInBackground(RecordList history, Index from = {});
// How many runs the worker folds that many new records in: one for each thread the machine
// runs at once, up to four, once there are enough to be worth the threads.
int foldRuns(qsizetype records);

// One flag per record of `history` (oldest first); `index` must have been updated for it.
std::vector<bool> matching(const RecordList &history, const Index &index, const Filter &filter);

}
