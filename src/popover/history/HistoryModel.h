#pragma once

#include "model/RecordList.h"

#include <QAbstractListModel>
#include <QList>

// The history newest first. Row r is the record r places from the end of the Store's list;
// rows are positions, not ids, since a question answered on two days is two records.
// Rows are handed out a batch at a time as the view scrolls towards them, so a long history
// costs the view only what has been shown.
class HistoryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        SubjectRole = Qt::UserRole + 1,
        DateRole,         // double, seconds since 2001-01-01 UTC
        QuestionRole,
        AnswerRole,
        RecordIndexRole,  // int, the record's position in the Store's list (oldest first)
    };

    static constexpr int fetchBatch = 32;

    explicit HistoryModel(QObject *parent = nullptr);

    // Records appended since the last call become new rows at the top; any other change, or
    // restart, starts the model afresh.
    void setHistory(const RecordList &history, bool restart = false);

    const StoredRecord &record(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

Q_SIGNALS:
    // The new history is not the old one with records appended: earlier rows changed.
    void historyReplaced();

private:
    RecordList m_history; // oldest first, sharing the history's records
    qsizetype m_shown = 0;         // rows handed out, newest first
};
