/*
 * Builds the card that closes the day: a row of three painted check marks, a title, a tally and up
 * to two buttons. The constructor creates everything once and passes the button clicks on as the
 * card's own signals, so the card itself decides nothing about what happens next. setState() then
 * updates the tally and decides whether the second button is offered. The background is painted by
 * the card beneath its children.
 */
#include "popover/screens/DoneCard.h"

#include "popover/widgets/ContinuousShape.h"
#include "popover/widgets/OutlinedButton.h"
#include "popover/widgets/Palette.h"
#include "popover/widgets/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Asked for anew on every use, so that the size hint and the painting follow the same scale.
int circle() { return Typography::scaled(42); }
int circleGap() { return Typography::scaled(6); }

// Wrapped and centred, so that a long translation grows downwards and does not widen the card. The
// colour goes into WindowText, the role QLabel draws its text with.
QLabel *centredLabel(const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}
}

CheckMarkRow::CheckMarkRow(QWidget *parent)
    : QWidget(parent)
{
    setFont(Typography::rounded(26, Typography::Weight::Heavy));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CheckMarkRow::sizeHint() const
{
    // Three circles with two gaps between them: at 42 and 6 that makes 126 + 12 = 138 wide.
    return {3 * circle() + 2 * circleGap(), circle()};
}

void CheckMarkRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    for (int i = 0; i < 3; ++i) {
        // The step is a circle plus a gap, so at 42 and 6 the circles start at 0, 48 and 96, and
        // the last one ends exactly at the width of sizeHint().
        const QRectF frame(i * (circle() + circleGap()), 0, circle(), circle());
        const QColor accent = Palette::accent(i);
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::at(accent, 0.14));
        p.drawEllipse(frame);
        // The pen was switched off for the circle and has to be set again, or the check mark would
        // not be drawn.
        p.setPen(accent);
        p.drawText(frame, Qt::AlignCenter, QString(QChar(0x2713)));
    }
}

DoneCard::DoneCard(QWidget *parent)
    : QWidget(parent)
    , m_title(centredLabel(Typography::headline(), Palette::cocoa(), this))
    , m_tally(centredLabel(Typography::caption(), Palette::cocoaSoft(), this))
    , m_ask(new OutlinedButton(QString(), this))
    , m_revisit(new OutlinedButton(QString(), this))
{
    setObjectName(QStringLiteral("doneCard"));
    m_title->setObjectName(QStringLiteral("doneTitle"));
    m_title->setText(tr("Congratulations — you're done for today!"));
    m_tally->setObjectName(QStringLiteral("doneTally"));
    m_ask->setObjectName(QStringLiteral("askAnotherButton"));
    m_ask->setText(tr("Ask me another"));
    m_ask->setToolTip(tr("One more question, just for today — it won't change tomorrow's three"));
    // Signal to signal: whoever owns the card connects to it and needs to know nothing of the
    // button.
    connect(m_ask, &QAbstractButton::clicked, this, &DoneCard::askAnotherRequested);
    m_ask->setFont(Typography::caption(Typography::Weight::Semibold));
    m_ask->setColour(Palette::coral());
    // The two extra points above the button lie outside it.
    m_ask->setPadding(QMargins(0, 2, 0, 0));

    m_revisit->setObjectName(QStringLiteral("revisitButton"));
    m_revisit->setText(tr("Revisit one"));
    m_revisit->setToolTip(tr("A question you answered before, due again — see what stuck"));
    connect(m_revisit, &QAbstractButton::clicked, this, &DoneCard::revisitRequested);
    m_revisit->setFont(Typography::caption(Typography::Weight::Semibold));
    m_revisit->setColour(Palette::plum());
    m_revisit->setPadding(QMargins(0, 2, 0, 0));
    // Hidden until setState() reports that a revisit is due, so the card starts with one button.
    m_revisit->hide();

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Equal stretches on both sides keep the buttons in the middle. A hidden button takes no room
    // in the layout, so "Ask me another" is centred when it stands alone.
    buttons->addStretch(1);
    buttons->addWidget(m_ask);
    buttons->addWidget(m_revisit);
    buttons->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 22, 0, 22);
    column->setSpacing(10);
    // The row has a fixed size policy and is centred by its alignment, while the labels below take
    // the full width for wrapping.
    column->addWidget(new CheckMarkRow(this), 0, Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addWidget(m_tally);
    column->addLayout(buttons);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void DoneCard::setState(int answeredAllTime, bool revisitDue)
{
    // Set on every call, both ways: a call that leaves out revisitDue hides the button again.
    m_revisit->setVisible(revisitDue);
    // %Ln picks the plural form by the count and writes the number in the way of the locale, such
    // as 1,000 in English.
    m_tally->setText(tr("New questions tomorrow. %Ln answered all-time.", nullptr, answeredAllTime));
}

void DoneCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(ContinuousShape::roundedRect(QRectF(rect()), 14), Palette::card());
}
