#pragma once

#include "StoredRecord.h"

#include <QList>
#include <algorithm>
#include <vector>

// The history's records, oldest first, in chunks that copies share: a copy (a save's snapshot
// for the writer thread) costs a pointer per chunk, and a later change copies at most the one
// chunk it falls in while a copy still holds it.
class RecordList
{
public:
    static constexpr qsizetype chunkSize = 1024;

    RecordList() = default;
    explicit RecordList(const QList<AnswerRecord> &records);

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const StoredRecord &at(qsizetype i) const { return m_chunks[size_t(i / chunkSize)].at(i % chunkSize); }
    const StoredRecord &last() const { return at(m_size - 1); }

    void append(StoredRecord record);
    void replace(qsizetype i, StoredRecord record);
    void setVerdict(qsizetype i, Verdict verdict, std::optional<double> verdictDate = std::nullopt);
    void reserve(qsizetype count);
    // No copy shares a chunk with it: the next change copies nothing.
    bool isDetached() const
    {
        return std::all_of(m_chunks.cbegin(), m_chunks.cend(), [](const QList<StoredRecord> &c) { return c.isDetached(); });
    }

    template <class F>
    void forEach(F &&f) const
    {
        for (const QList<StoredRecord> &chunk : m_chunks)
            for (const StoredRecord &r : chunk)
                f(r);
    }

    // Calls f(i), oldest first, for each record below count whose verdict differs in other, passing
    // over the chunks the two share (a copy's chunks are the same until one of them changes).
    template <class F>
    void forEachVerdictChange(const RecordList &other, qsizetype count, F &&f) const
    {
        for (size_t c = 0; c < m_chunks.size() && c < other.m_chunks.size(); ++c) {
            const QList<StoredRecord> &mine = m_chunks[c];
            const QList<StoredRecord> &theirs = other.m_chunks[c];
            if (mine.constData() == theirs.constData())
                continue;
            const qsizetype base = qsizetype(c) * chunkSize;
            const qsizetype end = std::min({mine.size(), theirs.size(), count - base});
            for (qsizetype i = 0; i < end; ++i) {
                if (mine.at(i).verdict() != theirs.at(i).verdict())
                    f(base + i);
            }
        }
    }

    QList<AnswerRecord> toRecords() const;
    friend bool operator==(const RecordList &a, const RecordList &b);

private:
    std::vector<QList<StoredRecord>> m_chunks;
    qsizetype m_size = 0;
};
