#pragma once

#include <QSortFilterProxyModel>
#include <vector>

// The history rows that match a search: one flag per record, by the record's position in the
// Store's list, so the cards keep their cached heights while the filter changes.
class HistoryFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit HistoryFilterModel(QObject *parent = nullptr);

    void setMatches(std::vector<bool> matches);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    std::vector<bool> m_matches;
};
