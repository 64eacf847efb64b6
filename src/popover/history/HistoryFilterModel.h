#pragma once

#include <QAbstractListModel>
#include <vector>

class HistoryModel;

// The history rows that match a search, newest first. The matches are kept by the record's
// position in the history's list, which a new answer does not move, and a keystroke over a long
// history costs one pass over the flags, not a filter call per row.
class HistoryFilterModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit HistoryFilterModel(QObject *parent = nullptr);

    void setSourceModel(HistoryModel *source);
    // One flag per record, oldest first: the search's answer. Records newer than the flags
    // wait for the next search.
    void setMatches(const std::vector<bool> &matches);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    HistoryModel *m_source = nullptr;
    std::vector<int> m_records; // the matching records' positions, oldest first
};
