/*
 * Lays out and paints one notice: wrapped text with a dismiss button beside it and an action
 * button below, on a rounded box. The buttons stay hidden until setAction and setDismissable ask
 * for them, and their clicks are passed on as signals, so the owner decides what happens. The tone
 * changes the painting alone, not the layout or the buttons.
 */
#include "popover/NoticeRow.h"

#include "popover/widgets/ContinuousShape.h"
#include "popover/widgets/Palette.h"
#include "popover/widgets/PlainButton.h"
#include "popover/widgets/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

NoticeRow::NoticeRow(QWidget *parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
    , m_action(new PlainButton(QString(), this))
    , m_dismiss(new PlainButton(QString(QChar(0x00D7)), this))
{
    m_text->setObjectName(QStringLiteral("noticeText"));
    // Texts carry paths and system messages; as plain text, a "<" in one of them is shown as it is
    // and not read as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_text->setFont(Typography::rounded(11, Typography::Weight::Semibold));
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::WindowText, Palette::cocoa());
    m_text->setPalette(pal);

    m_action->setObjectName(QStringLiteral("noticeAction"));
    m_action->setFont(Typography::caption(Typography::Weight::Semibold));
    m_action->setColour(Palette::coral());
    m_action->hide();
    connect(m_action, &QAbstractButton::clicked, this, &NoticeRow::actionRequested);

    m_dismiss->setObjectName(QStringLiteral("noticeDismiss"));
    m_dismiss->setFont(Typography::rounded(14, Typography::Weight::Bold));
    m_dismiss->setColour(Palette::cocoaSoft());
    m_dismiss->setToolTip(tr("Dismiss"));
    m_dismiss->setAccessibleName(tr("Dismiss"));
    m_dismiss->hide();
    connect(m_dismiss, &QAbstractButton::clicked, this, &NoticeRow::dismissRequested);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    // The stretch gives the text all the spare width, and the dismiss button keeps its own size at
    // the top even when the text runs over several lines.
    top->addWidget(m_text, 1);
    top->addWidget(m_dismiss, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 9, 10, 9);
    column->setSpacing(6);
    column->addLayout(top);
    column->addWidget(m_action, 0, Qt::AlignTrailing);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void NoticeRow::setText(const QString &text)
{
    m_text->setText(text);
    m_text->setAccessibleName(text);
}

QString NoticeRow::text() const
{
    return m_text->text();
}

void NoticeRow::setTone(Tone tone)
{
    if (tone == m_tone)
        return;
    m_tone = tone;
    update();
}

void NoticeRow::setAction(const QString &label)
{
    m_action->setText(label);
    m_action->setVisible(!label.isEmpty());
}

void NoticeRow::setDismissable(bool dismissable)
{
    m_dismiss->setVisible(dismissable);
}

QString NoticeRow::breakablePath(const QString &path)
{
    // A zero-width space after each slash gives the label a place to wrap without a visible mark,
    // so "/home/data" may break before "home" and before "data". The result is for display only:
    // it no longer equals the path and can't open a file.
    QString out = path;
    out.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    return out;
}

void NoticeRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen one unit wide is centred on its path, so the half-unit inset puts the outline on whole
    // pixels inside the widget: at a width of 100 the box runs from 0.5 to 99.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = ContinuousShape::roundedRect(box, 12);
    // The near-white ground comes first, because both tones lay a thin tint over it.
    p.fillPath(shape, Palette::at(Qt::white, 0.9));
    if (m_tone == Tone::Note) {
        // Nothing to worry about: no alarm colour, no bar.
        p.fillPath(shape, Palette::at(Palette::cocoa(), 0.04));
        p.setPen(QPen(Palette::at(Palette::cocoa(), 0.16), 1));
        p.drawPath(shape);
        return;
    }
    p.fillPath(shape, Palette::at(Palette::coral(), 0.10));
    p.setPen(QPen(Palette::at(Palette::coral(), 0.45), 1));
    p.drawPath(shape);
    // A coral bar along the leading edge, as the question card's accent.
    p.save();
    // The clip cuts the square bar to the rounded corners; restore lifts it again.
    p.setClipPath(shape);
    p.fillRect(QRectF(box.left(), box.top(), 4, box.height()), Palette::at(Palette::coral(), 0.75));
    p.restore();
}
