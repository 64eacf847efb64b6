#pragma once

#include "model/RecordList.h"

#include <QAbstractListModel>
#include <QList>

// The history newest first. Row r is the record r places from the end of the history's list;
// rows are positions, not ids, since a question answered on two days is two records.
// Every record is a row at once, so the scroll bar and the search cover the whole history;
// the view reads only the rows it paints. The list's one holder of the history's records: the
// search reads them from here too.
class HistoryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        SubjectRole = Qt::UserRole + 1,
        DateRole,         // double, seconds since 2001-01-01 UTC
        QuestionRole,
        AnswerRole,
        RecordIndexRole,  // int, the record's position in the history's list (oldest first)
        VerdictRole,      // int, a Verdict
        RememberRole,     // the model's line to remember, empty without a grade
    };

    explicit HistoryModel(QObject *parent = nullptr);

    // Records appended since the last call become new rows at the top; any other change, or
    // restart, starts the model afresh.
    void setHistory(const RecordList &history, bool restart = false);

    const StoredRecord &record(int row) const;
    // Oldest first, as the history holds them.
    const RecordList &records() const { return m_history; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    // The new history is not the old one with records appended: earlier rows changed.
    void historyReplaced();

private:
    RecordList m_history; // oldest first, sharing the history's records
};
