/*
 * Lays out the panel's header by hand, because its children must share a text baseline rather than
 * a top edge or a centre. place() works out the rectangles for a given width without moving
 * anything; the size hints read them and relayout() applies them. A new state, a resize or a
 * child's layout request each lead to relayout(), so positions are recomputed from the children's
 * current sizes and never stored.
 */
#include "popover/HeaderRow.h"

#include "popover/widgets/ChevronButton.h"
#include "popover/widgets/Palette.h"
#include "popover/history/ProgressMarks.h"
#include "popover/widgets/Typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <algorithm>

namespace {
constexpr int defaultSpacing = 8;
}

LookBackControls::LookBackControls(QWidget *parent)
    : QWidget(parent)
    , m_back(new ChevronButton(ChevronButton::Direction::Left, this))
    , m_forward(new ChevronButton(ChevronButton::Direction::Right, this))
{
    setFont(Typography::plain(11, Typography::Weight::Semibold));
    auto *row = new QHBoxLayout(this);
    // The left margin comes on top of the header's own spacing: left to right, the mark and the
    // first chevron button are 8 + 8 = 16 pixels apart.
    row->setContentsMargins(8, 0, 0, 0);
    row->setSpacing(9);
    for (ChevronButton *b : {m_back, m_forward}) {
        b->setColour(Palette::cocoaSoft());
        b->setDisabledOpacity(0.3);
        row->addWidget(b, 0, Qt::AlignVCenter);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int LookBackControls::baseline() const
{
    // Both chevrons are the same size and sit at the top of the row.
    return m_back->baseline();
}

HeaderRow::HeaderRow(QWidget *parent)
    : QWidget(parent)
    , m_mark(new HeaderMark(this))
    , m_lookBack(new LookBackControls(this))
    , m_progress(new ProgressMarks(this))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

HeaderRow::Placement HeaderRow::place(int width) const
{
    struct Item
    {
        QWidget *widget;
        QSize size;
        int baseline;
    };
    const Item items[3] = {
        {m_mark, m_mark->sizeHint(), m_mark->baseline()},
        {m_lookBack, m_lookBack->sizeHint(), m_lookBack->baseline()},
        {m_progress, m_progress->sizeHint(), m_progress->baseline()},
    };
    int above = 0, below = 0;
    for (const Item &it : items) {
        // isHidden() tells only whether the child itself was hidden. isVisible() would be false
        // for each child until the panel is on screen, and the header would measure as empty.
        if (it.widget->isHidden())
            continue;
        // Heights 20 and 12 with baselines 14 and 10 give above 14 and below 6: the row is 20 high
        // and the second item starts at y = 4.
        above = std::max(above, it.baseline);
        below = std::max(below, it.size.height() - it.baseline);
    }
    Placement p;
    p.height = above + below;
    auto at = [&](const Item &it, int x) { return QRect(QPoint(x, above - it.baseline), it.size); };
    p.mark = at(items[0], 0);
    int x = p.mark.right() + 1;
    if (!m_lookBack->isHidden()) {
        p.lookBack = at(items[1], x + defaultSpacing);
        x = p.lookBack.right() + 1;
    }
    // Right-aligned, but never closer than the spacing. With a mark 60, look-back 40 and progress
    // 50 wide, x is 108 here: width 300 puts the progress at 250, width 150 at 116, past the edge
    // rather than over the chevrons.
    p.progress = at(items[2], std::max(x + defaultSpacing, width - items[2].size.width()));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The positions above are worked out left to right and mirrored only at the end, so the
    // spacing rules exist once.
    if (rtl) {
        for (QRect *r : {&p.mark, &p.lookBack, &p.progress})
            *r = QStyle::visualRect(Qt::RightToLeft, QRect(0, 0, width, p.height), *r);
    }
    return p;
}

QSize HeaderRow::sizeHint() const
{
    const Placement p = place(0);
    return {p.progress.right() + 1, p.height};
}

QSize HeaderRow::minimumSizeHint() const
{
    return sizeHint();
}

void HeaderRow::setState(bool lookBackShown, bool backEnabled, bool forwardShown, int answered, const QString &mark)
{
    m_mark->setText(mark);
    m_lookBack->backButton()->setEnabled(backEnabled);
    m_lookBack->forwardButton()->setVisible(forwardShown);
    m_lookBack->setVisible(lookBackShown);
    m_progress->setAnsweredCount(answered);
    // Showing or hiding the forward chevron only posts a layout request; activating now settles
    // the row before relayout() measures it.
    if (QLayout *row = m_lookBack->layout())
        row->activate();
    relayout();
}

void HeaderRow::relayout()
{
    const Placement p = place(width());
    m_mark->setGeometry(p.mark);
    if (!m_lookBack->isHidden())
        m_lookBack->setGeometry(p.lookBack);
    m_progress->setGeometry(p.progress);
}

bool HeaderRow::event(QEvent *event)
{
    // A child shown, hidden or resized asks its parent (which has no layout) to lay out again.
    if (event->type() == QEvent::LayoutRequest) {
        // The parent's layout must hear that the size hint may have changed. If it then leaves the
        // header's size alone, no resize event comes, so the children are placed here as well.
        updateGeometry();
        relayout();
    }
    return QWidget::event(event);
}

void HeaderRow::resizeEvent(QResizeEvent *)
{
    relayout();
}
