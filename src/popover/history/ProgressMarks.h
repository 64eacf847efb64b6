#pragma once

#include <QStringList>
#include <QWidget>

// Today's three marks: "✓" on a stronger accent circle for each answered question, "?" on a
// faint one otherwise. Never more than three, however many were answered.
class ProgressMarks : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QStringList marks READ marks)

public:
    static constexpr int markCount = 3;

    explicit ProgressMarks(QWidget *parent = nullptr);

    void setAnsweredCount(int answered);
    int answeredCount() const { return m_answered; }
    QStringList marks() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    int baseline() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_answered = 0;
};

// Three "?" in the three accents.
class HeaderMark : public QWidget
{
    Q_OBJECT

public:
    explicit HeaderMark(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    int baseline() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
