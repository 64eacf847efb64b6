#pragma once

#include <QWidget>

class PlainButton;
class QLabel;

// A short message above the footer, with an optional action and an optional way to dismiss it:
// about something that did not work (coral, the panel's alarm), or a plain note of what was
// done (in the panel's own cocoa).
class NoticeRow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
    Q_PROPERTY(Tone tone READ tone)

public:
    enum class Tone { Alert, Note };
    Q_ENUM(Tone)

    explicit NoticeRow(QWidget *parent = nullptr);

    Tone tone() const { return m_tone; }
    void setTone(Tone tone);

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
    Tone m_tone = Tone::Alert;
};
