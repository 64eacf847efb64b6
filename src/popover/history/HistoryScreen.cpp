#include "popover/history/HistoryScreen.h"

#include "popover/history/HistoryList.h"
#include "popover/history/HistorySearchBar.h"
#include "popover/history/ProgressHeader.h"

#include "popover/widgets/Palette.h"
#include "popover/widgets/PlainButton.h"
#include "popover/widgets/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

HistoryScreen::HistoryScreen(QWidget *parent)
    : QWidget(parent)
    , m_progress(new ProgressHeader(this))
    , m_search(new HistorySearchBar(this))
    , m_list(new HistoryList(this))
    , m_syncStatus(new QLabel(this))
    , m_syncFolder(new PlainButton(tr("Sync folder…"), this))
    , m_stopSyncing(new PlainButton(tr("Stop syncing"), this))
{
    setObjectName(QStringLiteral("historyPage"));
    connect(m_search, &HistorySearchBar::filterChanged, this, [this] { m_list->setFilter(m_search->filter()); });
    connect(m_search, &HistorySearchBar::searchStarting, m_list, &HistoryList::prepareSearch);
    connect(m_search, &HistorySearchBar::exportRequested, this, &HistoryScreen::exportRequested);
    connect(m_search, &HistorySearchBar::firstMatchRequested, m_list, &HistoryList::openFirstMatch);
    connect(m_list, &HistoryList::recordActivated, this, &HistoryScreen::recordOpened);

    // The sync row: where it stands, and the folder to sync through.
    const QFont caption = Typography::caption();
    m_syncStatus->setObjectName(QStringLiteral("syncStatus"));
    m_syncStatus->setFont(caption);
    m_syncStatus->setWordWrap(true);
    m_syncStatus->setTextFormat(Qt::PlainText);
    QPalette palette = m_syncStatus->palette();
    palette.setColor(QPalette::WindowText, Palette::cocoaSoft());
    m_syncStatus->setPalette(palette);
    m_syncFolder->setObjectName(QStringLiteral("syncFolderButton"));
    m_syncFolder->setToolTip(tr("Keep one history on several computers through a folder that a sync tool keeps alike"));
    m_stopSyncing->setObjectName(QStringLiteral("stopSyncingButton"));
    m_stopSyncing->hide();
    for (PlainButton *button : {m_syncFolder, m_stopSyncing}) {
        button->setFont(caption);
        button->setColour(Palette::cocoaSoft());
    }
    connect(m_syncFolder, &QAbstractButton::clicked, this, &HistoryScreen::syncFolderRequested);
    connect(m_stopSyncing, &QAbstractButton::clicked, this, &HistoryScreen::stopSyncingRequested);
    // The words get the whole width: they name every other machine, and the buttons are long
    // in some languages.
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_syncFolder, 0, Qt::AlignVCenter);
    buttons->addWidget(m_stopSyncing, 0, Qt::AlignVCenter);
    auto *sync = new QVBoxLayout;
    sync->setContentsMargins(0, 0, 0, 0);
    sync->setSpacing(2);
    sync->addWidget(m_syncStatus);
    sync->addLayout(buttons);
    m_syncStatus->hide();
    connect(m_search, &HistorySearchBar::subjectsRequested, this, &HistoryScreen::subjectsRequested);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_progress);
    column->addWidget(m_search);
    column->addWidget(m_list);
    column->addLayout(sync);
}

void HistoryScreen::setSyncState(const QString &text, bool syncing)
{
    if (m_syncStatus->text() != text)
        m_syncStatus->setText(text);
    m_syncStatus->setVisible(!text.isEmpty());
    m_stopSyncing->setVisible(syncing);
}

void HistoryScreen::setProgress(const RecordList &history, quint64 revision, const QDate &today,
                                const QStringList &subjects)
{
    // Has to come first: the tallies read below belong to the summary this call brings up to date.
    m_progress->setHistory(history, revision, today, subjects);
    // A subject whose file was removed keeps its answers findable: the summary's tallies name
    // every subject answered, without another pass over the records.
    QStringList offered = subjects;
    // With A and B offered and answers in A and C, the filter lists A, B, C.
    for (const Progress::SubjectTally &t : m_progress->summary().subjects) {
        if (!subjects.contains(t.subject))
            offered.append(t.subject);
    }
    // If the chosen subject is gone, this emits filterChanged, and the list gets its new filter
    // before setState hands it the new records.
    m_search->setSubjects(offered);
}

void HistoryScreen::prepare(const RecordList &history, quint64 revision, const QDate &today, const QStringList &subjects)
{
    // Leaves the list alone, so no records are held for a page that is not open.
    setProgress(history, revision, today, subjects);
}

void HistoryScreen::setState(const RecordList &history, bool opened, quint64 revision, const QDate &today,
                             const QStringList &subjects)
{
    // Comes before the early return, so the figures stay current even while the panel is closed.
    setProgress(history, revision, today, subjects);
    // The current screen of a closed panel: holding the records would make the history's next
    // answer copy them.
    if (!isHidden() && !isVisible())
        return;
    // Reached when the screen is visible, or when it is itself hidden and about to be opened.
    // Clearing the flag keeps the coming showEvent from asking for records it already has.
    m_released = false;
    if (opened && m_list->isFiltering()) {
        // The bar clears itself silently, so the list's filter has to be emptied by hand, and
        // before the new records arrive.
        m_search->clear();
        m_list->setFilter({});
    }
    m_list->setState(history, opened);
}

void HistoryScreen::hideEvent(QHideEvent *event)
{
    // Left for another screen or with the panel closing: the records go until it is shown again.
    m_list->release();
    // Hiding a parent brings this event too, so closing the panel also sets the flag.
    m_released = true;
    QWidget::hideEvent(event);
}

// Asks for records only when a hide has come since setState last reached the list. Before a first
// hide the flag is false and nothing is asked.
void HistoryScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Opened as a screen, setState came first; shown with the panel, the records come next.
    if (m_released)
        Q_EMIT recordsWanted();
}
