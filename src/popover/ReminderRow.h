#pragma once

#include <QTime>
#include <QWidget>
#include <optional>

class MiniCheckBox;
class QTimeEdit;
class Reminder;

// The reminder's setting in the panel: "Remind me at" and the time.
class ReminderRow : public QWidget
{
    Q_OBJECT

public:
    explicit ReminderRow(Reminder &reminder, QWidget *parent = nullptr);

    MiniCheckBox *toggle() const { return m_toggle; }
    QTimeEdit *timeEdit() const { return m_time; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showSetting();

    Reminder &m_reminder;
    MiniCheckBox *m_toggle;
    QTimeEdit *m_time;
};
