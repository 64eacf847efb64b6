#include "popover/history/HistoryFilterModel.h"

#include "popover/history/HistoryModel.h"

HistoryFilterModel::HistoryFilterModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void HistoryFilterModel::setSourceModel(HistoryModel *source)
{
    beginResetModel();
    m_source = source;
    m_records.clear();
    endResetModel();
    // Another history: the positions may mean other records now, until the next search.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        m_records.clear();
        endResetModel();
    });
}

void HistoryFilterModel::setMatches(const std::vector<bool> &matches)
{
    // One reset rather than the removal and insertion of every changed run of rows, which for
    // a long history scattered across matches would be thousands of signals to the view.
    beginResetModel();
    m_records.clear();
    const int records = m_source ? m_source->rowCount() : 0;
    for (size_t i = 0; i < matches.size() && i < size_t(records); ++i) {
        if (matches[i])
            m_records.push_back(int(i));
    }
    endResetModel();
}

int HistoryFilterModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant HistoryFilterModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int record = m_records[m_records.size() - 1 - size_t(index.row())];
    return m_source->index(m_source->rowCount() - 1 - record, 0).data(role);
}

QHash<int, QByteArray> HistoryFilterModel::roleNames() const
{
    return m_source ? m_source->roleNames() : QAbstractListModel::roleNames();
}
