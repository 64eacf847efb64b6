#include "popover/history/HistoryFilterModel.h"

#include "popover/history/HistoryModel.h"

HistoryFilterModel::HistoryFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(false);
}

void HistoryFilterModel::setMatches(std::vector<bool> matches)
{
    // One reset rather than the removal and insertion of every changed run of rows, which for
    // a long history scattered across matches would be thousands of signals to the view.
    beginResetModel();
    m_matches = std::move(matches);
    endResetModel();
}

bool HistoryFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    bool ok = false;
    const int record = index.data(HistoryModel::RecordIndexRole).toInt(&ok);
    // A row newer than the last search waits for the next one.
    return ok && record >= 0 && size_t(record) < m_matches.size() && m_matches[size_t(record)];
}
