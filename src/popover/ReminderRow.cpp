/*
 * Shows and edits a Reminder's daily time as a tick box beside a time field. The Reminder holds
 * the setting: a click or an edit is written to it, and its timeChanged signal brings the widgets
 * up to date through showSetting. No time in the Reminder means it is off.
 */
#include "popover/ReminderRow.h"

#include "popover/widgets/ContinuousShape.h"
#include "popover/widgets/MiniCheckBox.h"
#include "popover/widgets/Palette.h"
#include "popover/widgets/Typography.h"
#include "engine/reminder/Reminder.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace {
// Off by default; the time offered first.
const QTime suggestedTime(9, 0);
}

ReminderRow::ReminderRow(Reminder &reminder, QWidget *parent)
    : QWidget(parent)
    , m_reminder(reminder)
    , m_toggle(new MiniCheckBox(tr("Remind me at", "followed by the time field"), this))
    , m_time(new QTimeEdit(this))
{
    setObjectName(QStringLiteral("reminderRow"));
    m_toggle->setObjectName(QStringLiteral("reminderToggle"));
    m_toggle->setFont(Typography::caption2());
    m_toggle->setToolTip(tr("One notification a day at this time while questions are still open"));
    m_time->setObjectName(QStringLiteral("reminderTime"));
    m_time->setFont(Typography::caption());
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_time->setAccessibleName(tr("Reminder time"));

    connect(m_toggle, &QAbstractButton::clicked, this, [this] {
        // The Reminder, not the box's own state, decides which way a click goes: with 07:30 set it
        // clears the time, and the next click sets the one in the field.
        m_reminder.setTime(m_reminder.time() ? std::nullopt : std::optional<QTime>(m_time->time()));
    });
    // While the reminder is off an edit changes only the field; the click that turns it on reads
    // it from there.
    connect(m_time, &QTimeEdit::timeChanged, this, [this](QTime time) {
        if (m_reminder.time())
            m_reminder.setTime(time);
    });
    connect(&m_reminder, &Reminder::timeChanged, this, &ReminderRow::showSetting);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 5, 8, 5);
    row->setSpacing(8);
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    row->addWidget(m_time, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    showSetting();
}

void ReminderRow::showSetting()
{
    const std::optional<QTime> time = m_reminder.time();
    m_toggle->setValue(time.has_value());
    if (time) {
        // Unblocked, setTime would emit timeChanged and write the value just read back into the
        // Reminder.
        const QSignalBlocker blocker(m_time);
        m_time->setTime(*time);
    } else if (!m_time->time().isValid() || m_time->time() == QTime(0, 0)) {
        // A field at 00:00, where a new QTimeEdit starts, gets the suggested time; a 07:30 left
        // from before switching off is kept.
        const QSignalBlocker blocker(m_time);
        m_time->setTime(suggestedTime);
    }
}

void ReminderRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(ContinuousShape::roundedRect(QRectF(rect()), 10), Palette::at(Qt::white, 0.7));
}
