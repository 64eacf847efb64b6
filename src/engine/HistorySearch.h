#pragma once

#include "model/AnswerRecord.h"

#include <QList>
#include <QString>
#include <QStringList>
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

// The folded texts of a history, kept as the history grows.
class Index
{
public:
    // Folds the records not seen yet; starts afresh when the history is not the old one extended.
    void update(const QList<AnswerRecord> &history);
    qsizetype size() const { return qsizetype(m_folded.size()); }
    const QString &folded(qsizetype i) const { return m_folded[size_t(i)]; }

private:
    std::vector<QString> m_folded; // question, a line feed, answer
    double m_lastDate = 0;
    QString m_lastId;
};

bool matches(const AnswerRecord &record, const QString &folded, const QStringList &words, const Filter &filter);

// One flag per record of `history` (oldest first); `index` must have been updated for it.
std::vector<bool> matching(const QList<AnswerRecord> &history, const Index &index, const Filter &filter);

}
