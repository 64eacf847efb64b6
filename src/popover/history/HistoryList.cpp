#include "popover/history/HistoryList.h"

#include "popover/history/HistoryDelegate.h"
#include "popover/history/HistoryFilterModel.h"
#include "popover/history/HistoryModel.h"
#include "popover/widgets/Palette.h"
#include "popover/widgets/TextBlock.h"
#include "popover/widgets/Typography.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedLayout>

namespace {
constexpr int emptyPadding = 20;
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
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUniformItemSizes(false);
    // A long history is laid out a batch at a time, so the first cards show at once.
    setLayoutMode(QListView::Batched);
    setBatchSize(8); // about four cards fill the area: the first paint waits for no more
    setMouseTracking(false);
    setFocusPolicy(Qt::TabFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);

    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    setPalette(pal);

    verticalScrollBar()->setStyleSheet(Palette::scrollBarStyle({10, 3, 80.0 / 255, 28, 14.0 / 255}));
}

void HistoryListView::resizeEvent(QResizeEvent *event)
{
    if (m_delegate->setWidth(viewport()->width()))
        scheduleDelayedItemsLayout();
    QListView::resizeEvent(event);
}

EmptyHistoryText::EmptyHistoryText(QWidget *parent)
    : QWidget(parent)
{
    setFont(Typography::caption());
}

void EmptyHistoryText::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    update();
}

void EmptyHistoryText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    TextBlock block(m_text, font());
    block.setWidth(width());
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
{
    setObjectName(QStringLiteral("historyScreen"));
    m_view->setObjectName(QStringLiteral("historyList"));
    m_empty->setObjectName(QStringLiteral("historyEmpty"));
    m_empty->setText(tr("Nothing answered yet — your past questions and answers will live here."));
    m_view->setModel(m_model);
    connect(m_model, &HistoryModel::historyReplaced, m_delegate, &HistoryDelegate::clearCache);
    auto *stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_view);
    stack->addWidget(m_empty);

    m_noMatch->setObjectName(QStringLiteral("historyNoMatch"));
    m_noMatch->setText(tr("No answers match"));
    m_filter->setSourceModel(m_model);
    stack->addWidget(m_noMatch);
    setFixedHeight(areaHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize HistoryList::sizeHint() const
{
    return {348, areaHeight};
}

void HistoryList::hideEvent(QHideEvent *event)
{
    // Left for another screen (the stack hides the screen around the list; the panel closing
    // hides nothing inside it): let go of the records, so the next answer appends to a
    // list nobody else holds, and the heights go too.
    if (!isVisibleTo(window())) {
        m_model->setHistory({}, true);
        m_records = {};
    }
    QWidget::hideEvent(event);
}

void HistoryList::setState(const RecordList &history, bool opened)
{
    m_model->setHistory(history, opened);
    m_records = history;
    auto *stack = static_cast<QStackedLayout *>(layout());
    stack->setCurrentWidget(history.isEmpty() ? static_cast<QWidget *>(m_empty) : m_view);
    applyFilter();
    if (opened)
        m_view->scrollToTop();
}

void HistoryList::setFilter(const HistorySearch::Filter &filter)
{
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
    return m_view->model() ? m_view->model()->rowCount() : 0;
}

void HistoryList::prepareSearch()
{
    m_searchIndex.update(m_records);
}

void HistoryList::applyFilter()
{
    const auto show = [this](QAbstractItemModel *model) {
        if (m_view->model() == model)
            return;
        QItemSelectionModel *old = m_view->selectionModel();
        m_view->setModel(model);
        delete old;
    };
    auto *stack = static_cast<QStackedLayout *>(layout());
    // Without a search the list works on the model itself: no row mapping for a long history.
    if (!isFiltering() || m_records.isEmpty()) {
        show(m_model);
        if (stack->currentWidget() == m_noMatch)
            stack->setCurrentWidget(m_records.isEmpty() ? static_cast<QWidget *>(m_empty) : m_view);
        return;
    }
    m_searchIndex.update(m_records);
    m_filter->setMatches(HistorySearch::matching(m_records, m_searchIndex, m_filterValue));
    show(m_filter);
    stack->setCurrentWidget(m_filter->rowCount() == 0 ? static_cast<QWidget *>(m_noMatch) : m_view);
}
