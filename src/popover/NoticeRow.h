#pragma once

#include <QWidget>

class PlainButton;
class QLabel;

// A short message above the footer about something that did not work, with an optional action
// and an optional way to dismiss it.
class NoticeRow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text)

public:
    explicit NoticeRow(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    // An empty label hides the action.
    void setAction(const QString &label);
    void setDismissable(bool dismissable);

    PlainButton *actionButton() const { return m_action; }
    PlainButton *dismissButton() const { return m_dismiss; }

    // Long paths carry no spaces: let them break after each separator.
    static QString breakablePath(const QString &path);

Q_SIGNALS:
    void actionRequested();
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_text;
    PlainButton *m_action;
    PlainButton *m_dismiss;
};
