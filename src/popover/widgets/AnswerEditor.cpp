/*
 * Draws a rounded writing area and lays a frameless, transparent plain-text editor inside it. The
 * outer widget fills its own rectangle and describes a shadow with the same rectangle and radius,
 * so the two keep one outline; each resize places the editor within the paddings. The inner editor
 * paints its page first and the placeholder after it, as long as the flag is set and the string is
 * not empty. Nothing here ties that flag to the text, so the caller has to switch it as the text
 * changes.
 */
#include "popover/widgets/AnswerEditor.h"

#include "popover/widgets/ContinuousShape.h"
#include "popover/widgets/Palette.h"
#include "popover/widgets/Typography.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>

namespace {
constexpr int areaHeight = 110;
// Left, top, right, bottom. In an area of 348 × 110 the editor gets 332 × 92.
constexpr QMargins areaPadding{8, 10, 8, 8};
constexpr qreal cornerRadius = 13;
}

AnswerTextEdit::AnswerTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setFont(Typography::rounded(13));
    // A text document has a margin of its own by default, which would push the typed text away
    // from the placeholder drawn at the viewport's corner.
    document()->setDocumentMargin(0);
    // The page starts 13 points in from the area's leading edge, like the placeholder.
    setViewportMargins(placeholderOffset.x(), 0, 0, 0);
    // Tab moves on to the next widget instead of typing a tab character.
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    pal.setColor(QPalette::Text, Palette::cocoa());
    pal.setColor(QPalette::Highlight, Palette::at(Palette::coral(), 0.28));
    pal.setColor(QPalette::HighlightedText, Palette::cocoa());
    setPalette(pal);

    verticalScrollBar()->setStyleSheet(Palette::scrollBarStyle({7, 0, 70.0 / 255, 20, 0}));
}

void AnswerTextEdit::setPlaceholder(const QString &text)
{
    m_placeholder = text;
    viewport()->update();
}

void AnswerTextEdit::setPlaceholderShown(bool shown)
{
    if (shown == m_placeholderShown)
        return;
    m_placeholderShown = shown;
    viewport()->update();
}

void AnswerTextEdit::paintEvent(QPaintEvent *event)
{
    // The page comes first, so that the placeholder ends up on top of it.
    QPlainTextEdit::paintEvent(event);
    if (!m_placeholderShown || m_placeholder.isEmpty())
        return;
    // In a scroll area the paint event belongs to the viewport, so the painter has to open on that
    // and not on the widget itself.
    QPainter p(viewport());
    p.setFont(font());
    p.setPen(Palette::cocoaSoft());
    const QRect area = viewport()->rect();
    p.drawText(area, Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap, m_placeholder);
}

AnswerEditor::AnswerEditor(QWidget *parent)
    : QWidget(parent)
    , m_edit(new AnswerTextEdit(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Only the height goes through the scaling; the paddings stay fixed, so the editor takes up
    // the whole difference.
    setFixedHeight(Typography::scaled(areaHeight));
    setCursor(Qt::IBeamCursor);
}

QSize AnswerEditor::sizeHint() const
{
    return {348, Typography::scaled(areaHeight)};
}

std::optional<SoftShadow::Spec> AnswerEditor::castShadow() const
{
    return SoftShadow::Spec{QRectF(rect()), cornerRadius, 6, Palette::at(Palette::cocoa(), 0.05), QPointF(0, 2)};
}

void AnswerEditor::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(ContinuousShape::roundedRect(QRectF(rect()), cornerRadius), Palette::field());
}

void AnswerEditor::resizeEvent(QResizeEvent *)
{
    m_edit->setGeometry(rect().marginsRemoved(areaPadding));
}

void AnswerEditor::mousePressEvent(QMouseEvent *event)
{
    // A click on the padding still means "type here".
    m_edit->setFocus(Qt::MouseFocusReason);
    // An accepted press stops here and does not travel on to the parent widget.
    event->accept();
}
