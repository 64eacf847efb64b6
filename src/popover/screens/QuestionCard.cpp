/*
 * Paints one question as a card, with no child widgets: the text blocks hold the words, and
 * paintEvent draws them over a rounded background. The setters store new content, then ask for
 * both a new size and a repaint. layout() turns a width into positions and a total height, and
 * both heightForWidth and paintEvent go through it, so the height asked for matches what is drawn.
 * It also sets the wrapping width of the text blocks, so it has to run at the real width before
 * they are painted.
 */
#include "popover/screens/QuestionCard.h"

#include "popover/widgets/ContinuousShape.h"
#include "popover/widgets/Palette.h"
#include "popover/SubjectNames.h"
#include "popover/widgets/Typography.h"

#include <QPainter>
#include <cmath>

namespace {
constexpr qreal padding = 16;
constexpr qreal cornerRadius = 15;
constexpr qreal pillPaddingX = 9;
constexpr qreal pillPaddingY = 4;
constexpr qreal pillToText = 10;
constexpr qreal accentBarWidth = 4;
constexpr qreal textToNote = 8;
constexpr int defaultWidth = 348;

QFont pillFont()
{
    QFont font = Typography::rounded(10, Typography::Weight::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return font;
}
}

QuestionCard::QuestionCard(QWidget *parent)
    : QWidget(parent)
    , m_accent(Palette::coral())
    , m_pill(QString(), pillFont())
    , m_text(QString(), Typography::rounded(16, Typography::Weight::Semibold), 3.5)
    , m_note(QString(), Typography::caption(Typography::Weight::Semibold))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void QuestionCard::setQuestion(const Question &question)
{
    // An equal question costs no relayout. This holds for the first call too: a question equal to
    // a default-built one leaves the constructor's coral accent and empty texts in place.
    if (question == m_question)
        return;
    m_question = question;
    m_accent = Palette::subjectColor(question.subject);
    m_pill.setText(SubjectNames::pillText(question.subject));
    m_text.setText(question.text);
    setAccessibleName(accessibleText(question));
    updateGeometry();
    update();
}

void QuestionCard::setNote(const QString &note)
{
    if (note == m_note.text())
        return;
    m_note.setText(note);
    setAccessibleDescription(note);
    updateGeometry();
    update();
}

QString QuestionCard::accessibleText(const Question &question)
{
    return tr("%1: %2").arg(SubjectNames::displayName(question.subject), question.text);
}

QuestionCard::Geometry QuestionCard::layout(qreal width) const
{
    Geometry g;
    // Kept at 1 or more, so a card narrower than its two paddings (32) never gives the text blocks
    // a zero or negative width.
    const qreal inner = std::max<qreal>(width - 2 * padding, 1);
    // A width far beyond any pill label keeps it on one line, so naturalWidth() measures the
    // unwrapped text.
    m_pill.setWidth(1e6);
    const QSizeF pillText(std::ceil(m_pill.naturalWidth()), m_pill.height());
    // At width 348 the inner width is 316; a label 60 wide gives a pill of 60 + 18 = 78, at x =
    // 16, or at 348 - 16 - 78 = 254 when the layout runs right to left.
    const qreal pillWidth = std::min(pillText.width() + 2 * pillPaddingX, inner);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal pillX = rtl ? width - padding - pillWidth : padding;
    g.pill = QRectF(pillX, padding, pillWidth, pillText.height() + 2 * pillPaddingY);
    g.pillText = QPointF(pillX + pillPaddingX, padding + pillPaddingY);

    m_text.setWidth(inner);
    g.text = QPointF(padding, g.pill.bottom() + pillToText);
    qreal bottom = g.text.y() + m_text.height();
    // Without a note neither its height nor the gap above it is added, and g.note stays at its
    // default; paintEvent makes the same test before it draws.
    if (!m_note.text().isEmpty()) {
        m_note.setWidth(inner);
        g.note = QPointF(padding, bottom + textToNote);
        bottom = g.note.y() + m_note.height();
    }
    // Rounded up because heightForWidth cuts to int: a bottom of 100.2 must become 101, or the
    // padding would lose a fraction.
    g.height = std::ceil(bottom + padding);
    return g;
}

int QuestionCard::heightForWidth(int width) const
{
    return int(layout(width).height);
}

QSize QuestionCard::sizeHint() const
{
    const int w = width() > 0 ? width() : defaultWidth;
    return {w, heightForWidth(w)};
}

QSize QuestionCard::minimumSizeHint() const
{
    // The height is measured at the default width, since text wrapped into the minimum of 72 would
    // demand a far taller card.
    return {2 * int(padding) + 40, heightForWidth(defaultWidth)};
}

std::optional<SoftShadow::Spec> QuestionCard::castShadow() const
{
    return SoftShadow::Spec{QRectF(rect()), cornerRadius, 8, Palette::at(Palette::cocoa(), 0.06), QPointF(0, 3)};
}

void QuestionCard::paintEvent(QPaintEvent *)
{
    // Laid out afresh at the real width: a size query may have left the text blocks wrapped for
    // another one.
    const Geometry g = layout(width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const QPainterPath card = ContinuousShape::roundedRect(QRectF(rect()), cornerRadius);
    p.setPen(Qt::NoPen);
    p.fillPath(card, Palette::at(Qt::white, 0.9));

    // The bar follows the card's own rounded leading corners.
    p.save();
    p.setClipPath(card);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF bar(rtl ? width() - accentBarWidth : 0, 0, accentBarWidth, height());
    p.fillRect(bar, Palette::at(m_accent, 0.75));
    p.restore();

    p.fillPath(ContinuousShape::capsule(g.pill), Palette::at(m_accent, 0.13));
    m_pill.paint(p, g.pillText, m_accent);
    m_text.paint(p, g.text, Palette::cocoa());
    if (!m_note.text().isEmpty())
        m_note.paint(p, g.note, Palette::at(m_accent, 0.95));
}
