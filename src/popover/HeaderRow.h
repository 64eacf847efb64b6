#pragma once

#include <QWidget>

class ChevronButton;
class HeaderMark;
class ProgressMarks;

// The chevrons that step back through the history and forward again.
class LookBackControls : public QWidget
{
    Q_OBJECT

public:
    explicit LookBackControls(QWidget *parent = nullptr);

    ChevronButton *backButton() const { return m_back; }
    ChevronButton *forwardButton() const { return m_forward; }
    int baseline() const;

private:
    ChevronButton *m_back;
    ChevronButton *m_forward;
};

// The header: the mark, the look-back controls, flexible space, the progress marks, all
// standing on one baseline.
class HeaderRow : public QWidget
{
    Q_OBJECT

public:
    explicit HeaderRow(QWidget *parent = nullptr);

    HeaderMark *mark() const { return m_mark; }
    LookBackControls *lookBack() const { return m_lookBack; }
    ProgressMarks *progress() const { return m_progress; }

    // Everything the header shows, set in one go; mark: the day's status text, as the tray's.
    void setState(bool lookBackShown, bool backEnabled, bool forwardShown, int answered, const QString &mark);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Always there, so the panel's column always answers height-for-width questions, even
    // on screens without wrapping text (a layout's owner widget is asked through its layout).
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return sizeHint().height(); }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Placement
    {
        QRect mark, lookBack, progress;
        int height = 0;
    };
    Placement place(int width) const;
    void relayout();

    HeaderMark *m_mark;
    LookBackControls *m_lookBack;
    ProgressMarks *m_progress;
};
