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

// The day as the tray icon shows it: a "?" for each open question in the accents, "✓" when
// none is left (the day's status text).
class HeaderMark : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text)

public:
    explicit HeaderMark(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    int baseline() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text = QStringLiteral("???");
};
