#include "popover/history/HistoryScreen.h"

#include "popover/history/HistoryList.h"
#include "popover/history/HistorySearchBar.h"
#include "popover/history/ProgressHeader.h"

#include <QVBoxLayout>

HistoryScreen::HistoryScreen(QWidget *parent)
    : QWidget(parent)
    , m_progress(new ProgressHeader(this))
    , m_search(new HistorySearchBar(this))
    , m_list(new HistoryList(this))
{
    setObjectName(QStringLiteral("historyPage"));
    connect(m_search, &HistorySearchBar::filterChanged, this, [this] { m_list->setFilter(m_search->filter()); });
    connect(m_search, &HistorySearchBar::searchStarting, m_list, &HistoryList::prepareSearch);
    connect(m_search, &HistorySearchBar::exportRequested, this, &HistoryScreen::exportRequested);
    connect(m_search, &HistorySearchBar::subjectsRequested, this, &HistoryScreen::subjectsRequested);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_progress);
    column->addWidget(m_search);
    column->addWidget(m_list);
}

void HistoryScreen::prepare(const RecordList &history, quint64 revision, const QDate &today)
{
    m_progress->setHistory(history, revision, today);
}

void HistoryScreen::setState(const RecordList &history, bool opened, quint64 revision, const QDate &today)
{
    m_progress->setHistory(history, revision, today);
    // The current screen of a closed panel: holding the records would make the Store's next
    // answer copy them.
    if (!isHidden() && !isVisible())
        return;
    m_released = false;
    if (opened && m_list->isFiltering()) {
        m_search->clear();
        m_list->setFilter({});
    }
    m_list->setState(history, opened);
}

void HistoryScreen::hideEvent(QHideEvent *event)
{
    // Left for another screen or with the panel closing: the records go until it is shown again.
    m_list->release();
    m_released = true;
    QWidget::hideEvent(event);
}

void HistoryScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Opened as a screen, setState came first; shown with the panel, the records come next.
    if (m_released)
        Q_EMIT recordsWanted();
}
