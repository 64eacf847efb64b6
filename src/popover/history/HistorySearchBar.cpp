/*
 * Builds the row of controls that narrows the history, and the self-painted combo box it uses. The
 * choices live in the widgets: each box item carries its filter value as item data, and filter()
 * reads the field and both boxes afresh whenever it is asked. An edit or a new choice only emits
 * filterChanged, without the filter itself, so the receiver calls filter() in return. setSubjects
 * refills the subject box while keeping the choice where it can, and clear() resets the controls
 * silently.
 */
#include "popover/history/HistorySearchBar.h"

#include "popover/widgets/Palette.h"
#include "popover/widgets/PlainButton.h"
#include "popover/widgets/Typography.h"
#include "popover/SubjectNames.h"
#include "popover/screens/VerdictChoice.h"
#include "model/QuestionBank.h"

#include "popover/widgets/ContinuousShape.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Any: no verdict filter; the rest are Verdict values.
constexpr int anyVerdict = -1;

// The field's clear button, painted: the style's own is looked up in the desktop's icon
// theme, which the first time holds the GUI thread up for longer than a frame.
QIcon clearIcon()
{
    QIcon icon;
    // One pixmap for plain screens and one for doubled ones, 16 and 32 pixels a side. With the
    // ratio set on the pixmap, both are drawn in the same 16-unit coordinates.
    for (const qreal dpr : {1.0, 2.0}) {
        constexpr int side = 16;
        QPixmap pixmap(QSize(side, side) * dpr);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::at(Palette::cocoa(), 0.35));
        p.drawEllipse(QRectF(1.5, 1.5, side - 3, side - 3));
        p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
        const qreal c = side / 2.0, arm = 2.75;
        p.drawLine(QPointF(c - arm, c - arm), QPointF(c + arm, c + arm));
        p.drawLine(QPointF(c - arm, c + arm), QPointF(c + arm, c - arm));
        // The painter has to let go of the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QString fieldStyle()
{
    const QColor line = Palette::at(Palette::cocoa(), 0.18);
    const QColor text = Palette::cocoa();
    const auto rgba = [](const QColor &c) {
        return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    };
    // The three colours go in through one arg() call, in the order border, text, focused border.
    return QStringLiteral("QLineEdit { background: rgba(255, 255, 255, 230); border: 1px solid %1;"
                          " border-radius: 9px; padding: 2px 8px; color: %2; }"
                          "QLineEdit:focus { border-color: %3; }")
        .arg(rgba(line), rgba(text), rgba(Palette::at(Palette::coral(), 0.7)));
}

}

FilterComboBox::FilterComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setCursor(Qt::PointingHandCursor);
}

// The width is the widest sizing item plus padding on both sides and the chevron's room: a text of
// 80 gives 80 + 16 + 13 = 109. A negative m_sizingItems measures every item, and a number above
// count() is cut to it, so itemText is not asked for items that do not exist.
QSize FilterComboBox::sizeHint() const
{
    const QFontMetrics fm(font());
    int widest = 0;
    const int sizing = m_sizingItems < 0 ? count() : std::min(m_sizingItems, count());
    for (int i = 0; i < sizing; ++i)
        widest = std::max(widest, fm.horizontalAdvance(itemText(i)));
    return {widest + 2 * textPadding + arrowWidth, fm.height() + 8};
}

// As small as the box may get, so a layout short of room does not squeeze it below its widest
// sizing item.
QSize FilterComboBox::minimumSizeHint() const
{
    return sizeHint();
}

void FilterComboBox::setSizingItems(int count)
{
    if (count == m_sizingItems)
        return;
    m_sizingItems = count;
    updateGeometry();
}

// Paints the whole box without calling the base class, so the style draws neither frame nor arrow.
// The paddings used here must match those in sizeHint(), or texts that were measured to fit would
// be shortened.
void FilterComboBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the one-pixel outline lies on whole pixels and is not cut at
    // the edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Item 0 is the unfiltered choice in both boxes, so a later item keeps the accent outline even
    // without focus.
    const bool active = hasFocus() || currentIndex() > 0;
    p.setPen(QPen(active ? Palette::at(Palette::coral(), 0.7) : Palette::at(Palette::cocoa(), 0.18), 1));
    p.setBrush(Palette::at(Qt::white, 0.9));
    p.drawPath(ContinuousShape::roundedRect(frame, 9));

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a box 100 wide the text runs from 8 to 79 and the chevron is centred at 85.5. Right to
    // left, the text moves by 13 to run from 21 to 92, and the chevron is centred at 14.5.
    QRect text = rect().adjusted(textPadding, 0, -(textPadding + arrowWidth), 0);
    if (rtl)
        text.translate(arrowWidth, 0);
    p.setFont(font());
    p.setPen(Palette::cocoa());
    // The row gives each box its widest sizing item, so only a longer own subject is shortened.
    p.drawText(text, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(font()).elidedText(currentText(), Qt::ElideRight, text.width()));

    // A small chevron pointing down.
    const qreal cx = rtl ? textPadding + arrowWidth / 2.0 : width() - textPadding - arrowWidth / 2.0;
    const qreal cy = height() / 2.0;
    QPainterPath chevron;
    chevron.moveTo(cx - 3, cy - 1.5);
    chevron.lineTo(cx, cy + 1.5);
    chevron.lineTo(cx + 3, cy - 1.5);
    p.setPen(QPen(Palette::cocoaSoft(), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(chevron);
}

HistorySearchBar::HistorySearchBar(QWidget *parent)
    : QWidget(parent)
    , m_field(new QLineEdit(this))
    , m_subject(new FilterComboBox(this))
    , m_verdict(new FilterComboBox(this))
    , m_export(new PlainButton(tr("Export…"), this))
    , m_subjects(new PlainButton(tr("Subjects…"), this))
{
    setObjectName(QStringLiteral("historySearchBar"));
    const QFont font = Typography::caption();
    m_field->setObjectName(QStringLiteral("historySearch"));
    m_field->setPlaceholderText(tr("Search"));
    m_field->setAccessibleName(tr("Search your answers"));
    QAction *clear = m_field->addAction(clearIcon(), QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("historySearchClear"));
    clear->setVisible(false);
    connect(clear, &QAction::triggered, m_field, &QLineEdit::clear);
    connect(m_field, &QLineEdit::textChanged, clear, [clear](const QString &text) { clear->setVisible(!text.isEmpty()); });
    m_field->setFont(font);
    m_field->setMinimumWidth(90);

    m_subject->setObjectName(QStringLiteral("historySubjectFilter"));
    m_subject->setAccessibleName(tr("Subject"));
    m_subject->setFont(font);
    // Has to be in place before setSubjects, which keeps item 0 and refills from item 1. Its empty
    // data becomes the filter's subject.
    m_subject->addItem(tr("All subjects"), QString());
    setSubjects(QuestionBank::subjects());

    m_verdict->setObjectName(QStringLiteral("historyVerdictFilter"));
    m_verdict->setAccessibleName(tr("Verdict"));
    m_verdict->setFont(font);
    m_verdict->addItem(tr("Any verdict"), anyVerdict);
    for (const Verdict v : {Verdict::Right, Verdict::Partly, Verdict::Missed})
        m_verdict->addItem(VerdictButton::label(v), int(v));
    // A filter of its own: Verdict::None is passed on by filter(), whereas anyVerdict leaves the
    // filter's verdict untouched.
    m_verdict->addItem(tr("No verdict"), int(Verdict::None));

    m_export->setObjectName(QStringLiteral("exportButton"));
    m_export->setFont(font);
    m_export->setColour(Palette::cocoaSoft());
    m_export->setToolTip(tr("Save your answers as Markdown, CSV or JSON"));

    m_subjects->setObjectName(QStringLiteral("subjectsButton"));
    m_subjects->setFont(font);
    m_subjects->setColour(Palette::cocoaSoft());
    m_subjects->setToolTip(tr("Choose the subjects of your questions, or add your own"));

    // Set on the bar, the sheet reaches its children, but the selectors match line edits only, so
    // the boxes keep their own painting.
    setStyleSheet(fieldStyle());

    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, &HistorySearchBar::filterChanged);
    connect(m_field, &QLineEdit::returnPressed, this, &HistorySearchBar::firstMatchRequested);
    connect(m_subject, &QComboBox::currentIndexChanged, this, &HistorySearchBar::filterChanged);
    connect(m_verdict, &QComboBox::currentIndexChanged, this, &HistorySearchBar::filterChanged);
    connect(m_export, &QAbstractButton::clicked, this, &HistorySearchBar::exportRequested);
    connect(m_subjects, &QAbstractButton::clicked, this, &HistorySearchBar::subjectsRequested);

    // The field and Export above, the two filters below: both filters at their widest item
    // fit side by side in every language, which beside the field they do not.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(m_field, 1);
    top->addWidget(m_export, 0, Qt::AlignVCenter);
    auto *filters = new QHBoxLayout;
    filters->setSpacing(6);
    filters->addWidget(m_subject);
    filters->addWidget(m_verdict);
    filters->addStretch(1);
    filters->addWidget(m_subjects, 0, Qt::AlignVCenter);
    column->addLayout(top);
    column->addLayout(filters);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

bool HistorySearchBar::eventFilter(QObject *watched, QEvent *event)
{
    // Only when the user goes there: a focus that merely lands on the field as the window
    // opens must not make opening the history wait for the folding.
    if (watched == m_field && event->type() == QEvent::FocusIn) {
        // A plain setFocus() from code carries Qt::OtherFocusReason and so does not announce a
        // search either.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason)
            Q_EMIT searchStarting();
    }
    // The event is only watched, not consumed: the field still has to receive its focus.
    return QWidget::eventFilter(watched, event);
}

HistorySearch::Filter HistorySearchBar::filter() const
{
    HistorySearch::Filter f;
    f.words = m_field->text();
    f.subject = m_subject->currentData().toString();
    const int verdict = m_verdict->currentData().toInt();
    if (verdict != anyVerdict)
        f.verdict = Verdict(verdict);
    return f;
}

void HistorySearchBar::setSubjects(const QStringList &subjects)
{
    // HistoryScreen calls this with every progress update, so an unchanged list must leave the box
    // alone.
    if (subjects == m_offered)
        return;
    m_offered = subjects;
    // Remembered by its data, since its index may move: with B chosen, going from A, B to B, C
    // takes it from item 2 to item 1.
    const QString chosen = m_subject->currentData().toString();
    {
        // Removing and adding items moves the current index, and each move would otherwise set off
        // filterChanged with a half-filled box.
        const QSignalBlocker block(m_subject);
        while (m_subject->count() > 1)
            m_subject->removeItem(1);
        for (const QString &subject : subjects)
            m_subject->addItem(SubjectNames::displayName(subject), subject);
        // findData gives -1 for a subject no longer offered, which becomes 0, "All subjects".
        m_subject->setCurrentIndex(std::max(m_subject->findData(chosen), 0));
    }
    // "All subjects" and the shipped ones size the box, in every language the same.
    qsizetype shipped = 0;
    // Counts the leading run only, so shipped subjects must come first: two shipped and one own
    // give 2, and with "All subjects" 3 sizing items.
    while (shipped < subjects.size() && QuestionBank::subjects().contains(subjects.at(shipped)))
        ++shipped;
    m_subject->setSizingItems(int(1 + shipped));
    // Needed even when the number of sizing items stays the same, because setSizingItems then
    // returns early although their texts may differ.
    m_subject->updateGeometry();
    // The index signal was blocked above, so a choice that was really lost is announced here,
    // once.
    if (m_subject->currentData().toString() != chosen)
        Q_EMIT filterChanged();
}

// No filterChanged goes out, so the caller must hand the list the empty filter itself, as
// HistoryScreen::setState does.
void HistorySearchBar::clear()
{
    const QSignalBlocker a(m_field), b(m_subject), c(m_verdict);
    m_field->clear();
    m_subject->setCurrentIndex(0);
    m_verdict->setCurrentIndex(0);
}
