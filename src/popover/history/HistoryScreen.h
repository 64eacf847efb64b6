#pragma once

#include "model/RecordList.h"

#include <QDate>
#include <QWidget>

class HistoryList;
class HistorySearchBar;
class PlainButton;
class ProgressHeader;
class QLabel;

// The history as the footer opens it: the progress header, the search row and the list.
class HistoryScreen : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryScreen(QWidget *parent = nullptr);

    // opened: the page has just come into view, so the search starts empty and the list at the
    // newest record; otherwise (back from a card) it is where the user left it. revision: the history's revision, so the progress is worked out
    // once per change. While the panel is closed on this screen the list does not take the
    // records; it asks for them when the panel opens again. subjects: the session's, shipped then
    // own; the filter and the progress also name any subject answered that is no longer among them.
    void setState(const RecordList &history, bool opened, quint64 revision, const QDate &today,
                  const QStringList &subjects);

    // The progress of a history not shown yet, so that opening the page finds it worked out.
    void prepare(const RecordList &history, quint64 revision, const QDate &today, const QStringList &subjects);

    // Where syncing stands, in words (empty while off), and whether "Stop syncing" is offered.
    void setSyncState(const QString &text, bool syncing);

    ProgressHeader *progress() const { return m_progress; }
    HistorySearchBar *searchBar() const { return m_search; }
    HistoryList *list() const { return m_list; }

Q_SIGNALS:
    void exportRequested();
    // A card was chosen: the record index of its answer, oldest first.
    void recordOpened(int record);
    void syncFolderRequested();
    void stopSyncingRequested();
    void subjectsRequested();
    // Shown again after the list let go of the records: setState is due.
    void recordsWanted();

protected:
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setProgress(const RecordList &history, quint64 revision, const QDate &today, const QStringList &subjects);

    ProgressHeader *m_progress;
    HistorySearchBar *m_search;
    HistoryList *m_list;
    QLabel *m_syncStatus;
    PlainButton *m_syncFolder;
    PlainButton *m_stopSyncing;
    bool m_released = false; // the list let go of the records when the screen hid
};
