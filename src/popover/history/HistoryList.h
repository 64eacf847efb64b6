#pragma once

#include "engine/HistorySearch.h"
#include "model/RecordList.h"

#include <QListView>
#include <QWidget>

class HistoryDelegate;
class HistoryFilterModel;
class HistoryModel;

// The list of records, its delegate told the viewport's width on every resize.
class HistoryListView : public QListView
{
    Q_OBJECT

public:
    HistoryListView(HistoryDelegate *delegate, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    HistoryDelegate *m_delegate;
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

    // opened: the screen has just come into view, so it starts afresh at the newest record.
    void setState(const RecordList &history, bool opened);

    HistoryListView *view() const { return m_view; }
    HistoryModel *model() const { return m_model; }
    HistoryDelegate *delegate() const { return m_delegate; }

    QSize sizeHint() const override;

    // Shows only the records that match; an empty filter shows them all. Nothing matching
    // says so in place of the list.
    void setFilter(const HistorySearch::Filter &filter);
    bool isFiltering() const;
    // The cards the list holds now, after the filter.
    int shownCount() const;
    // Folds the texts for searching now (the user is about to search), so that no keystroke waits.
    void prepareSearch();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void applyFilter();

    HistoryModel *m_model;
    HistoryDelegate *m_delegate;
    HistoryListView *m_view;
    EmptyHistoryText *m_empty;

    // The search: folded texts kept as the history grows, and the rows that match.
    HistoryFilterModel *m_filter;
    EmptyHistoryText *m_noMatch;
    HistorySearch::Filter m_filterValue;
    HistorySearch::Index m_searchIndex;
    RecordList m_records;
};
