#pragma once

#include "engine/history/HistorySearch.h"
#include "model/RecordList.h"
#include "popover/history/RowHeights.h"

#include <QFutureWatcher>
#include <QListView>
#include <QWidget>

class HistoryDelegate;
class HistoryFilterModel;
class HistoryModel;
class QLabel;

// The list of records, its delegate told the viewport's width on every resize. Its rows are
// laid out by RowHeights, not by QListView, which asks every row its size: a row is measured
// when it is first painted or scrolled to, and until then it is assumed to be of a typical
// height. So a long history opens at once, and the scroll bar spans every row from the start.
class HistoryListView : public QListView
{
    Q_OBJECT

public:
    HistoryListView(HistoryDelegate *delegate, QWidget *parent = nullptr);

    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;
    // A card changed in place (a grade came): measured again, as it may have grown.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles = {}) override;
    const RowHeights &rows() const { return m_rows; }

    // Where the list stands: the card at the top of the view, by record index, and how far
    // it is scrolled past the card's top; record -1 for the list's top.
    struct Place
    {
        int record = -1;
        int offset = 0;
    };
    Place place() const;
    // Scrolls to a place (the nearest older card when that card is not listed any more).
    void restorePlace(const Place &place);
    // The card Return opens while the list has the keyboard focus: the first one shown from
    // its top.
    int focusedRow() const;
    // The record index of the card in that row, as the model shown now orders them.
    int recordAt(int row) const;
    // "Show more" or "Show less" on a card; the cards above stay where they are.
    void toggleExpanded(int row);

Q_SIGNALS:
    void painted();
    // A card was clicked, or Return pressed on it: the record index of its answer.
    void recordActivated(int record);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    QSize viewportSizeHint() const override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;

private:
    // Measures the row if it was not yet; true when its height changed.
    bool measure(int row);
    // The row of a record in the model shown, or of the nearest older record listed.
    int rowOfRecord(int record) const;

    HistoryDelegate *m_delegate;
    RowHeights m_rows;
    bool m_geometryDue = false;
    bool m_anchoring = false; // the paint moves the view to keep what is shown in place
    QPersistentModelIndex m_pressed; // the card a click began on
};

// The centred empty-state text: the block is centred, its wrapped lines keep the leading edge.
class EmptyHistoryText : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text)

public:
    explicit EmptyHistoryText(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

// Every answer, newest first, in a 340-point area with a visible scroll bar; or the empty text.
class HistoryList : public QWidget
{
    Q_OBJECT

public:
    static constexpr int areaHeight = 340;

    explicit HistoryList(QWidget *parent = nullptr);
    ~HistoryList() override;

    // opened: the screen has just come into view, so it starts afresh at the newest record.
    void setState(const RecordList &history, bool opened);

    HistoryListView *view() const { return m_view; }
    HistoryModel *model() const { return m_model; }
    HistoryDelegate *delegate() const { return m_delegate; }

    QSize sizeHint() const override;

    // Shows only the records that match, and how many; an empty filter shows them all.
    // Nothing matching says so in place of the list.
    void setFilter(const HistorySearch::Filter &filter);
    bool isFiltering() const;
    // The cards the list holds now, after the filter.
    int shownCount() const;
    // Starts folding the texts for searching on a worker (the user is about to search, or the
    // list has just been painted), so that no keystroke waits.
    void prepareSearch();
    // Opens the first card shown, as a click on it does; while the search still folds the
    // texts, once its matches are there.
    void openFirstMatch();
    // Lets go of the records (the screen was left), so that the history's next answer appends to
    // a list nobody else holds; the heights and the search's folded texts go too. The next
    // setState takes them again, and, unless opened, comes back to the same place, with the
    // same cards expanded.
    void release();

Q_SIGNALS:
    // A card was chosen: the record index of its answer.
    void recordActivated(int record);

private:
    void applyFilter();
    // Whether the index holds every record; if not, a worker has been set to it.
    bool indexReady();
    void indexBuilt();

    HistoryModel *m_model;
    HistoryDelegate *m_delegate;
    HistoryListView *m_view;
    EmptyHistoryText *m_empty;

    // The search: folded texts kept as the history grows, and the rows that match.
    HistoryFilterModel *m_filter;
    EmptyHistoryText *m_noMatch;
    QWidget *m_results = nullptr; // the list under the number of matches
    QLabel *m_matchCount = nullptr;
    HistorySearch::Filter m_filterValue;
    bool m_openFirstDue = false; // Return was pressed before the matches were there
    HistorySearch::Index m_searchIndex;
    QFutureWatcher<HistorySearch::Index> *m_indexing;
    // Where the list stood when it let go of the records.
    HistoryListView::Place m_place;
};
