#pragma once

#include "engine/history/HistorySearch.h"

#include <QComboBox>
#include <QWidget>

class PlainButton;
class QLineEdit;

// A combo box drawn like the panel's other controls: a white rounded field and a chevron.
class FilterComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit FilterComboBox(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Only the first `count` items size the box; a longer one after them is shown shortened.
    // The user's own subject names have no bound, the shipped ones do.
    void setSizingItems(int count);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int textPadding = 8;
    static constexpr int arrowWidth = 13;
    int m_sizingItems = -1; // all
};

// The search field over the history, the subject and verdict filters, "Subjects…" and "Export…".
class HistorySearchBar : public QWidget
{
    Q_OBJECT

public:
    explicit HistorySearchBar(QWidget *parent = nullptr);

    HistorySearch::Filter filter() const;
    // Back to no filter, without announcing it.
    void clear();
    // The subjects the filter offers, after "All subjects". A chosen subject that is no longer
    // offered goes back to all, announced.
    void setSubjects(const QStringList &subjects);

    QLineEdit *field() const { return m_field; }
    QComboBox *subjectFilter() const { return m_subject; }
    QComboBox *verdictFilter() const { return m_verdict; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void filterChanged();
    // The search field took the focus: a search is coming.
    void searchStarting();
    // Return in the search field: the first card found is wanted.
    void firstMatchRequested();
    void exportRequested();
    void subjectsRequested();

private:
    QLineEdit *m_field;
    FilterComboBox *m_subject;
    FilterComboBox *m_verdict;
    PlainButton *m_export;
    PlainButton *m_subjects;
    QStringList m_offered;
};
