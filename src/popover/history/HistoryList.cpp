/*
 * Shows the answered records as a scrolling column of painted cards and searches them.
 * HistoryListView lays its rows out from m_rows: a layout gives each row an estimated height, and
 * painting or scrolling to a row puts its measured height in place of the estimate. The scroll
 * bar's value is the view's position, so its range has to be brought up to date before a new value
 * is set. HistoryList holds this view and two messages in a stack, and swaps the view between the
 * whole model and the filtered one. A search needs an index of folded texts, made at once for a
 * few records or by a worker whose result arrives in indexBuilt. release() lets go of the records
 * but keeps the place, which the next setState() uses unless the screen was opened afresh.
 */
#include "popover/history/HistoryList.h"

#include "popover/history/HistoryDelegate.h"
#include "popover/history/HistoryFilterModel.h"
#include "popover/history/HistoryModel.h"
#include "popover/widgets/Palette.h"
#include "popover/widgets/TextBlock.h"
#include "popover/widgets/Typography.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <utility>

namespace {
constexpr int emptyPadding = 20;
// New answers since the index was made are folded at once; more than this (a whole history
// at first) go to a worker.
constexpr qsizetype foldedInPlace = 64;
}

HistoryListView::HistoryListView(HistoryDelegate *delegate, QWidget *parent)
    : QListView(parent)
    , m_delegate(delegate)
{
    setItemDelegate(delegate);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar permanently there, the viewport keeps its width when the list grows past the
    // view. A bar that came and went would change the card width and with it drop the measured
    // heights.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setMouseTracking(false);
    setFocusPolicy(Qt::TabFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Every card opens its answer.
    viewport()->setCursor(Qt::PointingHandCursor);

    // Transparent, so that what lies behind the list shows between the cards.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    setPalette(pal);

    verticalScrollBar()->setStyleSheet(Palette::scrollBarStyle({10, 3, 80.0 / 255, 28, 14.0 / 255}));
}

void HistoryListView::resizeEvent(QResizeEvent *event)
{
    // A new width wraps the texts differently, so the rows go back to estimates. A change of
    // height alone leaves the measured rows as they are.
    if (m_delegate->setWidth(viewport()->width()))
        scheduleDelayedItemsLayout();
    QListView::resizeEvent(event);
}

void HistoryListView::doItemsLayout()
{
    // Every row at the typical height: no row is asked its size here.
    m_rows.reset(model() ? model()->rowCount(rootIndex()) : 0, m_delegate->estimatedHeight());
    // The base class's version, because QListView's would ask each row for its size. It goes on to
    // updateGeometries(), which reads m_rows, so the rows are reset before it.
    QAbstractItemView::doItemsLayout();
}

void HistoryListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Bounded by m_rows too: while a layout is still pending, the model can have more rows than
    // have been laid out.
    for (int row = topLeft.row(); row <= bottomRight.row() && row < m_rows.count(); ++row) {
        // Forgotten first, or the size hint could answer with the cached old height. The height is
        // then set directly, since measure() returns early for a row already measured.
        m_delegate->forget(recordAt(row));
        m_rows.setMeasured(row, std::max(m_delegate->sizeHint(option, model()->index(row, 0, rootIndex())).height(), 1));
    }
    updateGeometries();
    viewport()->update();
}

// The result tells whether positions below the row moved: a card that turns out exactly as tall as
// its estimate gives false. The floor of one pixel keeps a row from taking up no space.
bool HistoryListView::measure(int row)
{
    if (m_rows.isMeasured(row))
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int height = m_delegate->sizeHint(option, model()->index(row, 0, rootIndex())).height();
    return m_rows.setMeasured(row, std::max(height, 1));
}

void HistoryListView::paintEvent(QPaintEvent *)
{
    // A layout still waiting runs now, so that the rows looked up below agree with the model.
    executeDelayedItemsLayout();
    if (m_rows.count() == 0 || !model())
        return;
    int offset = verticalOffset();
    // Rows above the first one shown keep their heights. When the first one, only partly
    // shown, turns out taller or shorter than assumed, the view moves with it, so that what
    // is under it stays where it was (scrolling up into cards not measured yet).
    const int first = m_rows.rowAt(offset);
    // The lower edge of the first card as assumed, taken before measuring so that the shift can be
    // worked out from it.
    const qint64 firstEnd = m_rows.top(first + 1);
    bool changed = measure(first);
    if (changed && m_rows.top(first) < offset) {
        // The range has to grow first, or setValue() would be cut off at the old maximum.
        updateGeometries();
        m_anchoring = true;
        // Moves the view by as much as the card's lower edge moved. With the offset at 130 and a
        // card from 100 to 180 that proves to end at 220, the new value is 130 + 220 - 180 = 170,
        // and the next card stays 50 pixels below the view's top.
        verticalScrollBar()->setValue(int(std::clamp<qint64>(offset + m_rows.top(first + 1) - firstEnd, 0, std::numeric_limits<int>::max())));
        m_anchoring = false;
        // Read back rather than computed, as the scroll bar may have limited the value.
        offset = verticalOffset();
    }
    const int bottom = viewport()->height();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    QPainter painter(viewport());
    for (int row = m_rows.rowAt(offset); row < m_rows.count(); ++row) {
        // Measured before it is placed and painted: its own top depends on the rows above, but its
        // height and the top of the next row depend on this.
        changed |= measure(row);
        const qint64 y = m_rows.top(row) - offset;
        if (y >= bottom)
            break;
        option.rect = QRect(0, int(y), viewport()->width(), m_rows.height(row));
        // The option's state carries the focus of the whole view, which would mark each card; it
        // is taken off and given back to the focused row alone.
        option.state = state & ~QStyle::State_HasFocus;
        if (hasFocus() && row == focusedRow())
            option.state |= QStyle::State_HasFocus;
        m_delegate->paint(&painter, option, model()->index(row, 0, rootIndex()));
    }
    // The scroll bar follows the measured heights after this paint, not during it; at the end
    // it stays at the end.
    if (changed && !m_geometryDue) {
        // One queued update serves all the paints that happen before it runs.
        m_geometryDue = true;
        QMetaObject::invokeMethod(this, [this] {
            m_geometryDue = false;
            QScrollBar *bar = verticalScrollBar();
            // Asked before the range changes, since a larger maximum would leave the old value
            // short of the end. A value of 0 doesn't count as the end: a list that fits the view
            // has 0 as both its value and its maximum.
            const bool atEnd = bar->value() > 0 && bar->value() == bar->maximum();
            updateGeometries();
            if (atEnd)
                bar->setValue(bar->maximum());
        }, Qt::QueuedConnection);
    }
    Q_EMIT painted();
}

void HistoryListView::keyPressEvent(QKeyEvent *event)
{
    // The cards are read, not chosen: the keys move the view, there is no current card.
    static const std::pair<int, QAbstractSlider::SliderAction> actions[] = {
        {Qt::Key_Up, QAbstractSlider::SliderSingleStepSub},   {Qt::Key_Down, QAbstractSlider::SliderSingleStepAdd},
        {Qt::Key_PageUp, QAbstractSlider::SliderPageStepSub}, {Qt::Key_PageDown, QAbstractSlider::SliderPageStepAdd},
        {Qt::Key_Home, QAbstractSlider::SliderToMinimum},     {Qt::Key_End, QAbstractSlider::SliderToMaximum},
    };
    // The keypad modifier is let through so that the keypad's Enter and arrows work as well. Other
    // combinations go on to QListView.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        const int row = focusedRow();
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && row >= 0) {
            Q_EMIT recordActivated(recordAt(row));
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Space && row >= 0) {
            const QModelIndex index = model()->index(row, 0, rootIndex());
            // An empty rectangle means a short answer with nothing to expand. Space is still taken
            // then, so it has no other effect.
            if (!m_delegate->toggleRect(visualRect(index), index).isEmpty())
                toggleExpanded(row);
            event->accept();
            return;
        }
        for (const auto &[key, action] : actions) {
            if (event->key() == key) {
                verticalScrollBar()->triggerAction(action);
                event->accept();
                return;
            }
        }
    }
    QListView::keyPressEvent(event);
}

// Only notes the card; the action waits for the release, so that dragging off the card calls it
// off. The index is persistent, so it follows its row if rows are inserted meanwhile and turns
// invalid if the model is reset.
void HistoryListView::mousePressEvent(QMouseEvent *event)
{
    // No current card and no selection: a click opens the card, or its "Show more".
    m_pressed = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
    event->accept();
}

// Qt sends the second press of a quick pair as a double click. Handled as a press, it lets the
// second release count as a click of its own.
void HistoryListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

// Kept from QListView, which would start selecting or dragging.
void HistoryListView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void HistoryListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // A click needs the press and the release on the same card. The valid check matters: two
    // invalid indexes are equal, and a press and release on blank space would otherwise pass.
    const bool clicked = event->button() == Qt::LeftButton && index.isValid() && index == m_pressed;
    m_pressed = QModelIndex();
    event->accept();
    if (!clicked)
        return;
    if (m_delegate->toggleRect(visualRect(index), index).contains(at))
        toggleExpanded(index.row());
    else
        Q_EMIT recordActivated(recordAt(index.row()));
}

void HistoryListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // The focus mark is painted with the card, so gaining or losing the focus needs a repaint.
    viewport()->update();
}

void HistoryListView::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}

int HistoryListView::recordAt(int row) const
{
    return model()->index(row, 0, rootIndex()).data(HistoryModel::RecordIndexRole).toInt();
}

int HistoryListView::rowOfRecord(int record) const
{
    // Newest first: the record indices fall down the rows. The first row at or below record.
    int low = 0, high = m_rows.count();
    // A binary search, which asks the model for a handful of rows even in a long history. With
    // records 9, 7, 4, 2 listed, record 5 gives row 2, the card of record 4.
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (recordAt(mid) > record)
            low = mid + 1;
        else
            high = mid;
    }
    // When each listed record is newer, the search ends past the last row, and the last row is the
    // closest. An empty list would give -1, so the caller checks for rows first.
    return std::min(low, m_rows.count() - 1);
}

int HistoryListView::focusedRow() const
{
    if (m_rows.count() == 0 || !model())
        return -1;
    const int offset = verticalOffset();
    const int row = m_rows.rowAt(offset);
    // A card cut off at the top gives way to the next one if that one begins within the view. With
    // the offset at 130 and a view of 340, a next card at 220 is taken; one at 500 is not, as it
    // begins below 470, and the tall card keeps the focus.
    if (m_rows.top(row) < offset && row + 1 < m_rows.count() && m_rows.top(row + 1) < offset + viewport()->height())
        return row + 1;
    return row;
}

HistoryListView::Place HistoryListView::place() const
{
    if (m_rows.count() == 0 || !model())
        return {};
    const int offset = verticalOffset();
    const int row = m_rows.rowAt(offset);
    // Kept relative to a record, not as a scroll value: new answers shift the rows, and the cards
    // above may be back at estimated heights when the place is restored.
    return {recordAt(row), int(offset - m_rows.top(row))};
}

void HistoryListView::restorePlace(const Place &place)
{
    executeDelayedItemsLayout();
    if (place.record < 0 || m_rows.count() == 0 || !model()) {
        verticalScrollBar()->setValue(0);
        return;
    }
    const int row = rowOfRecord(place.record);
    // The card's real height is needed both for the limit on the offset below and for a scroll
    // range that reaches it.
    measure(row);
    updateGeometries();
    const qint64 offset = recordAt(row) == place.record ? std::min(place.offset, m_rows.height(row) - 1) : 0;
    verticalScrollBar()->setValue(int(std::clamp<qint64>(m_rows.top(row) + offset, 0, std::numeric_limits<int>::max())));
    viewport()->update();
}

void HistoryListView::toggleExpanded(int row)
{
    if (row < 0 || row >= m_rows.count())
        return;
    const QModelIndex index = model()->index(row, 0, rootIndex());
    const int record = recordAt(row);
    const bool collapsing = m_delegate->isExpanded(record);
    // Switched before the size is asked for, since the height follows from the expanded state. The
    // row is already measured as a rule, so measure() would leave it alone.
    m_delegate->setExpanded(record, !collapsing);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    m_rows.setMeasured(row, std::max(m_delegate->sizeHint(option, index).height(), 1));
    updateGeometries();
    // Shown less, a card whose top had scrolled away comes back to the top of the view.
    if (collapsing && m_rows.top(row) < verticalOffset())
        verticalScrollBar()->setValue(int(std::min<qint64>(m_rows.top(row), std::numeric_limits<int>::max())));
    viewport()->update();
}

void HistoryListView::updateGeometries()
{
    const int area = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    bar->setSingleStep(24);
    bar->setPageStep(area);
    // The maximum is what doesn't fit: 1000 pixels of rows in a view of 340 scroll from 0 to 660,
    // and 200 pixels give 0 and no scrolling. The total is 64-bit and is limited to what the
    // scroll bar's int can hold.
    bar->setRange(0, int(std::clamp<qint64>(m_rows.total() - area, 0, std::numeric_limits<int>::max())));
    horizontalScrollBar()->setRange(0, 0);
    // Not QListView's, which sizes the scroll bars from its own layout.
    QAbstractItemView::updateGeometries();
}

void HistoryListView::scrollContentsBy(int, int)
{
    // Newly shown rows may be measured and move the ones below them: painted afresh (unless
    // the paint under way moved the view itself).
    if (!m_anchoring)
        viewport()->update();
}

QSize HistoryListView::viewportSizeHint() const
{
    return {viewport()->width(), int(std::min<qint64>(m_rows.total(), std::numeric_limits<int>::max()))};
}

int HistoryListView::horizontalOffset() const
{
    return 0;
}

int HistoryListView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

// In viewport coordinates: a card scrolled off above has a negative top. A row not laid out yet
// gives an empty rectangle.
QRect HistoryListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != model() || index.row() >= m_rows.count())
        return {};
    return {0, int(m_rows.top(index.row()) - verticalOffset()), viewport()->width(), m_rows.height(index.row())};
}

// The reverse of visualRect(): the point is moved into the list's own coordinates by the scroll
// offset. Blank space below the last card belongs to no row.
QModelIndex HistoryListView::indexAt(const QPoint &point) const
{
    const qint64 y = qint64(point.y()) + verticalOffset();
    if (!model() || y < 0 || y >= m_rows.total() || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    return model()->index(m_rows.rowAt(y), 0, rootIndex());
}

void HistoryListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    executeDelayedItemsLayout();
    if (!index.isValid() || index.model() != model() || index.row() >= m_rows.count())
        return;
    // Measured first, since the target below depends on the card's real height and the range must
    // allow for it.
    if (measure(index.row()))
        updateGeometries();
    const qint64 top = m_rows.top(index.row());
    const qint64 height = m_rows.height(index.row());
    const qint64 area = viewport()->height();
    const qint64 offset = verticalOffset();
    qint64 target = offset;
    switch (hint) {
    case PositionAtTop:
        target = top;
        break;
    case PositionAtBottom:
        target = top + height - area;
        break;
    case PositionAtCenter:
        target = top - (area - height) / 2;
        break;
    // A card below the view is brought up just far enough, unless it is taller than the view, when
    // its top wins. For a top at 500 and a view of 340, a height of 100 gives min(500, 260) = 260,
    // and a height of 400 gives min(500, 560) = 500.
    case EnsureVisible:
        if (top < offset)
            target = top;
        else if (top + height > offset + area)
            target = std::min(top, top + height - area);
        break;
    }
    verticalScrollBar()->setValue(int(std::clamp<qint64>(target, 0, std::numeric_limits<int>::max())));
}

QModelIndex HistoryListView::moveCursor(CursorAction, Qt::KeyboardModifiers)
{
    // Leaves the current index unchanged, as the keys scroll the view instead.
    return currentIndex();
}

bool HistoryListView::isIndexHidden(const QModelIndex &) const
{
    return false;
}

// Nothing is ever selected here, so this and the region below do nothing rather than consult
// QListView's own layout, which is not kept up.
void HistoryListView::setSelection(const QRect &, QItemSelectionModel::SelectionFlags)
{
}

QRegion HistoryListView::visualRegionForSelection(const QItemSelection &) const
{
    return {};
}

EmptyHistoryText::EmptyHistoryText(QWidget *parent)
    : QWidget(parent)
{
    setFont(Typography::caption());
}

void EmptyHistoryText::setText(const QString &text)
{
    m_text = text;
    // The text is painted by hand, so a screen reader learns it from the accessible name.
    setAccessibleName(text);
    update();
}

void EmptyHistoryText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    TextBlock block(m_text, font());
    block.setWidth(width());
    // Centres the block by the width its text takes: 300 in a widget of 348 starts at 24.
    const qreal x = (width() - block.naturalWidth()) / 2;
    block.paint(p, QPointF(x, emptyPadding), Palette::cocoaSoft());
}

HistoryList::HistoryList(QWidget *parent)
    : QWidget(parent)
    , m_model(new HistoryModel(this))
    , m_delegate(new HistoryDelegate(this))
    , m_view(new HistoryListView(m_delegate, this))
    , m_empty(new EmptyHistoryText(this))
    , m_filter(new HistoryFilterModel(this))
    , m_noMatch(new EmptyHistoryText(this))
    , m_indexing(new QFutureWatcher<HistorySearch::Index>(this))
{
    setObjectName(QStringLiteral("historyScreen"));
    m_view->setObjectName(QStringLiteral("historyList"));
    m_empty->setObjectName(QStringLiteral("historyEmpty"));
    m_empty->setText(tr("Nothing answered yet — your past questions and answers will live here."));
    m_view->setModel(m_model);
    // Cached heights are kept by record index, and in another history the same index means another
    // record.
    connect(m_model, &HistoryModel::historyReplaced, m_delegate, &HistoryDelegate::clearCache);
    connect(m_view, &HistoryListView::recordActivated, this, &HistoryList::recordActivated);
    // The list, under the number of matches while searching.
    m_results = new QWidget(this);
    m_matchCount = new QLabel(m_results);
    m_matchCount->setObjectName(QStringLiteral("historyMatchCount"));
    m_matchCount->setTextFormat(Qt::PlainText);
    m_matchCount->setFont(Typography::caption());
    QPalette countPalette = m_matchCount->palette();
    countPalette.setColor(QPalette::WindowText, Palette::cocoaSoft());
    m_matchCount->setPalette(countPalette);
    m_matchCount->hide();
    auto *results = new QVBoxLayout(m_results);
    results->setContentsMargins(0, 0, 0, 0);
    results->setSpacing(4);
    results->addWidget(m_matchCount);
    results->addWidget(m_view, 1);

    auto *stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_results);
    stack->addWidget(m_empty);

    m_noMatch->setObjectName(QStringLiteral("historyNoMatch"));
    m_noMatch->setText(tr("No answers match"));
    m_filter->setSourceModel(m_model);
    stack->addWidget(m_noMatch);
    // After the list's first paint, not before: the index is there by the time anyone types.
    connect(m_view, &HistoryListView::painted, this, &HistoryList::prepareSearch, Qt::QueuedConnection);
    connect(m_indexing, &QFutureWatcherBase::finished, this, &HistoryList::indexBuilt);
    setFixedHeight(areaHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize HistoryList::sizeHint() const
{
    return {348, areaHeight};
}

HistoryList::~HistoryList()
{
    m_indexing->cancel();
}

void HistoryList::release()
{
    // A worker still folding the records lets go of them too. The folded texts go as well
    // (most of a file's size again): folding them anew on the next opening takes a worker
    // tens of milliseconds at 50,000 records.
    m_indexing->cancel();
    m_openFirstDue = false;
    // Taken while the records are still there. A second release finds the model empty and must not
    // replace the saved place with an empty one.
    if (m_model->rowCount() > 0)
        m_place = m_view->place();
    m_searchIndex = {};
    m_model->setHistory({}, true);
}

void HistoryList::setState(const RecordList &history, bool opened)
{
    if (opened) {
        m_place = {};
        m_delegate->collapseAll();
    }
    // The records go in first, because applyFilter() reads them from the model; the scrolling
    // comes last, when the view has the model it will show.
    m_model->setHistory(history, opened);
    auto *stack = static_cast<QStackedLayout *>(layout());
    stack->setCurrentWidget(history.isEmpty() ? m_empty : m_results);
    applyFilter();
    if (opened) {
        m_view->scrollToTop();
    } else if (m_place.record >= 0) {
        m_view->restorePlace(m_place);
        // Used once, so that later updates while the list is on screen leave the scrolling alone.
        m_place = {};
    }
}

void HistoryList::setFilter(const HistorySearch::Filter &filter)
{
    // A Return for another search than this one.
    m_openFirstDue = false;
    m_filterValue = filter;
    applyFilter();
    m_view->scrollToTop();
}

bool HistoryList::isFiltering() const
{
    return !m_filterValue.isEmpty();
}

int HistoryList::shownCount() const
{
    // Counts the model in the view, which is still the earlier one while a new search waits for
    // its index.
    return m_view->model() ? m_view->model()->rowCount() : 0;
}

// Runs after each paint of the list, which costs little: with nothing left to fold, or a worker
// already running, indexReady() just returns.
void HistoryList::prepareSearch()
{
    indexReady();
}

void HistoryList::openFirstMatch()
{
    m_openFirstDue = false;
    if (isFiltering() && !m_model->records().isEmpty() && !indexReady()) {
        // indexBuilt() sees this and calls here again once the matches are in the list; opening
        // now would pick a card from the rows shown before the search.
        m_openFirstDue = true;
        return;
    }
    if (shownCount() > 0)
        Q_EMIT recordActivated(m_view->recordAt(0));
}

bool HistoryList::indexReady()
{
    const RecordList &records = m_model->records();
    const qsizetype pending = m_searchIndex.pending(records);
    if (pending == 0)
        return true;
    // Up to 64 records are folded here and the index is ready on return; from 65 on a worker takes
    // them and the caller has to wait for indexBuilt().
    if (pending <= foldedInPlace) {
        m_searchIndex.update(records);
        return true;
    }
    // A running worker is left to finish. A cancelled one is replaced even if it hasn't stopped
    // yet, because its result will not be used.
    if (!m_indexing->isRunning() || m_indexing->isCanceled())
        m_indexing->setFuture(HistorySearch::indexInBackground(records, m_searchIndex));
    return false;
}

void HistoryList::indexBuilt()
{
    // A cancelled run may have no result to read, and release() cancels it because the records
    // were let go.
    if (m_indexing->isCanceled())
        return;
    m_searchIndex = m_indexing->result();
    // A search typed while the worker ran gets its answer now (or the next worker is set,
    // if the history changed meanwhile).
    if (isFiltering()) {
        applyFilter();
        m_view->scrollToTop();
    }
    // Comes after applyFilter(), so that the first row is a match. If the history has outgrown
    // this index, openFirstMatch() sets the flag again and waits for the next worker.
    if (m_openFirstDue)
        openFirstMatch();
}

void HistoryList::applyFilter()
{
    const auto show = [this](QAbstractItemModel *model) {
        // Setting the same model again would lay the rows out anew and lose their measured
        // heights.
        if (m_view->model() == model)
            return;
        // setModel() makes a new selection model and leaves the old one to the caller, so it is
        // fetched before the switch and deleted after.
        QItemSelectionModel *old = m_view->selectionModel();
        m_view->setModel(model);
        delete old;
    };
    auto *stack = static_cast<QStackedLayout *>(layout());
    // Without a search the list works on the model itself: no row mapping for a long history.
    const RecordList &records = m_model->records();
    if (!isFiltering() || records.isEmpty()) {
        show(m_model);
        m_matchCount->hide();
        if (stack->currentWidget() == m_noMatch)
            stack->setCurrentWidget(records.isEmpty() ? m_empty : m_results);
        return;
    }
    // Until the index holds every record the list stays as it is: no "No answers match" that
    // the next moment takes back.
    if (!indexReady())
        return;
    // The matches are set before the filter model is shown, so the view doesn't take up an
    // outdated set of rows.
    m_filter->setMatches(HistorySearch::matching(records, m_searchIndex, m_filterValue));
    show(m_filter);
    const int matches = m_filter->rowCount();
    m_matchCount->setText(tr("%Ln answers match", nullptr, matches));
    // With no matches the count is hidden, since the message takes the list's place.
    m_matchCount->setVisible(matches > 0);
    stack->setCurrentWidget(matches == 0 ? static_cast<QWidget *>(m_noMatch) : m_results);
}
