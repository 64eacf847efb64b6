/*
 * Shows an answer as selectable text under a line with a heading and a date, growing with the text
 * up to a maximum height and scrolling beyond it. The same text is kept in two labels, one placed
 * directly in the box and one inside a scroll area, and one of the two is shown at a time.
 * layout() only measures, for any width; place() applies its result to the children at the current
 * width. There is no QLayout inside, so whatever changes the content or the size has to call
 * place().
 */
#include "popover/widgets/AnswerBox.h"

#include "popover/widgets/ContinuousShape.h"
#include "popover/widgets/Palette.h"
#include "popover/widgets/Typography.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {
constexpr int padding = 14;
constexpr int headingToText = 6;
constexpr qreal cornerRadius = 13;
constexpr int defaultWidth = 348;

QPalette textPalette(const QColor &colour)
{
    QPalette pal;
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    // Transparent backgrounds let the card drawn in paintEvent show through the labels.
    pal.setColor(QPalette::Window, Qt::transparent);
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Highlight, Palette::at(Palette::coral(), 0.28));
    pal.setColor(QPalette::HighlightedText, Palette::cocoa());
    return pal;
}

QLabel *answerLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Plain text, so an answer that contains something like <b> is shown as typed and not taken
    // for markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFont(Typography::rounded(13));
    label->setPalette(textPalette(Palette::cocoa()));
    label->setContentsMargins(0, 0, 0, 0);
    label->setCursor(Qt::IBeamCursor);
    return label;
}
}

AnswerBox::AnswerBox(QWidget *parent)
    : QWidget(parent)
    , m_heading(new QLabel(this))
    , m_date(new QLabel(this))
    , m_plain(answerLabel(this))
    , m_scroll(new QScrollArea(this))
    , m_scrolled(answerLabel(nullptr))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    QFont small = Typography::rounded(10, Typography::Weight::Semibold);
    // The date takes its font before the letter spacing is added. setFont keeps a copy, so the
    // change below reaches the heading alone.
    m_date->setFont(small);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    m_heading->setFont(small);
    for (QLabel *l : {m_heading, m_date}) {
        l->setTextFormat(Qt::PlainText);
        l->setPalette(textPalette(Palette::cocoaSoft()));
    }
    m_heading->setObjectName(QStringLiteral("answerHeading"));
    m_date->setObjectName(QStringLiteral("answerDate"));
    m_plain->setObjectName(QStringLiteral("answerText"));
    m_scrolled->setObjectName(QStringLiteral("answerScrolledText"));
    m_scroll->setObjectName(QStringLiteral("answerScroll"));

    m_scroll->setFrameShape(QFrame::NoFrame);
    // The label takes the viewport's width, so long lines wrap; with the horizontal bar off, they
    // could not be reached otherwise.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area is shown just for text that overflows, so a permanent bar is never idle, and
    // the wrapping width does not shift as it comes and goes.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the label, which was made without a parent.
    m_scroll->setWidget(m_scrolled);
    // Has to follow setWidget, which turns the label's background filling on.
    m_scrolled->setAutoFillBackground(false);
    m_scroll->verticalScrollBar()->setStyleSheet(Palette::scrollBarStyle({7, 0, 70.0 / 255, 24, 14.0 / 255}));
    m_scroll->hide();
}

void AnswerBox::setHeading(const QString &heading)
{
    if (heading == m_heading->text())
        return;
    m_heading->setText(heading);
    place();
}

void AnswerBox::setDate(const QString &date)
{
    if (date == m_date->text())
        return;
    m_date->setText(date);
    place();
}

void AnswerBox::setAnswer(const QString &answer)
{
    if (answer == m_plain->text())
        return;
    m_plain->setText(answer);
    // Both labels get the text, since a later change of width can switch from one to the other
    // without a new answer.
    m_scrolled->setText(answer);
    // A new answer starts at its top, not where the last one was scrolled to.
    m_scroll->verticalScrollBar()->setValue(0);
    updateGeometry();
    // Called directly as well: if the box keeps its size, no resize event comes to switch labels
    // or move them.
    place();
}

QString AnswerBox::answer() const
{
    return m_plain->text();
}

AnswerBox::Geometry AnswerBox::layout(int width) const
{
    Geometry g;
    const int inner = std::max(width - 2 * padding, 1);
    const int headingHeight = std::max(m_heading->sizeHint().height(), m_date->sizeHint().height());
    const QSize dateSize = m_date->sizeHint();
    g.heading = QRect(padding, padding, std::min(m_heading->sizeHint().width(), inner), headingHeight);
    g.date = QRect(padding + inner - dateSize.width(), padding, dateSize.width(), headingHeight);
    const int top = padding + headingHeight + headingToText;
    // QLabel's own height for the width, so that what is measured is what is shown.
    const int full = m_plain->heightForWidth(inner);
    // Text of exactly the maximum height still fits and stays in the plain label.
    g.scrolling = full > maximumTextHeight;
    g.text = QRect(padding, top, inner, std::min(full, int(maximumTextHeight)));
    // At width 348 the text gets 320; with a heading 12 high it starts at 14 + 12 + 6 = 32, and 40
    // of text makes the box 32 + 40 + 14 = 86 high.
    g.height = top + g.text.height() + padding;
    if (layoutDirection() == Qt::RightToLeft) {
        std::swap(g.heading, g.date);
        g.heading.moveLeft(width - padding - g.heading.width());
        g.date.moveLeft(padding);
    }
    return g;
}

int AnswerBox::heightForWidth(int width) const
{
    return layout(width).height;
}

QSize AnswerBox::sizeHint() const
{
    const int w = width() > 0 ? width() : defaultWidth;
    return {w, heightForWidth(w)};
}

QSize AnswerBox::minimumSizeHint() const
{
    // The minimum width is 68, but the height is taken at the default width; at 68 the wrapped
    // text would force a much taller box.
    return {2 * padding + 40, heightForWidth(defaultWidth)};
}

void AnswerBox::place()
{
    const Geometry g = layout(width());
    m_heading->setGeometry(g.heading);
    m_date->setGeometry(g.date);
    m_scrolling = g.scrolling;
    // Both visibilities are set on each pass, so the label not in use never stays on top of the
    // other.
    m_plain->setVisible(!g.scrolling);
    m_scroll->setVisible(g.scrolling);
    (g.scrolling ? static_cast<QWidget *>(m_scroll) : m_plain)->setGeometry(g.text);
}

void AnswerBox::resizeEvent(QResizeEvent *)
{
    place();
}

void AnswerBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(ContinuousShape::roundedRect(QRectF(rect()), cornerRadius), Palette::at(Qt::white, 0.9));
}
