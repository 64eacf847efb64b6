/*
 * Summarises the history and paints it as a card with a streak line, a total, a grid of day
 * squares and a bar for each subject answered. Records come in through setHistory, which works the
 * summary out again only when its inputs change. layout turns that summary and a width into
 * rectangles, and painting, tooltips, heights and paintedTexts all take theirs from it, so they
 * have to agree. layout works left to right; painting, tooltips and dayRect mirror its results for
 * right-to-left languages.
 */
#include "popover/history/ProgressHeader.h"

#include "popover/widgets/ContinuousShape.h"
#include "popover/DateText.h"
#include "popover/widgets/Palette.h"
#include "popover/widgets/Typography.h"
#include "popover/SubjectNames.h"
#include "popover/screens/VerdictChoice.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace {
// A square and its gap make a step of 12, so a week's column of seven is 7 * 12 - 2 = 82 high.
constexpr int cell = 10;
constexpr int cellGap = 2;
constexpr int padding = 12;
constexpr int streakToBody = 8;
constexpr int stripToSubjects = 14;
// Up to this many subjects stand in one column; one more makes it two.
constexpr int subjectRows = 5;
constexpr int subjectColumnGap = 10;
constexpr int barHeight = 3;
constexpr int nameToBar = 2;
constexpr int rowGap = 3;
constexpr qreal cornerRadius = 12;
constexpr int defaultWidth = 348;

QFont streakFont() { return Typography::rounded(12, Typography::Weight::Bold); }
QFont nameFont() { return Typography::rounded(9, Typography::Weight::Semibold); }

QString subjectName(const QString &subject)
{
    return SubjectNames::displayName(subject);
}

// The name in the room its row leaves beside the count: an own subject's name may be longer
// than any row.
QString fittedName(const QString &subject, const QFontMetrics &fm, int width)
{
    return fm.elidedText(subjectName(subject), Qt::ElideRight, width);
}
}

ProgressHeader::ProgressHeader(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("progressHeader"));
    setFont(Typography::caption());
    // The streak wraps, so the height follows the width.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Makes a layout ask heightForWidth for the height instead of taking it from sizeHint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ProgressHeader::setHistory(const RecordList &history, quint64 revision, const QDate &today,
                                const QStringList &subjects)
{
    // The records are not compared, so the revision has to change whenever they do. The date is
    // part of the check because a new day changes the figures without a new answer. m_computed
    // lets the first call through even if its arguments equal the initial values.
    if (m_computed && revision == m_revision && today == m_today && subjects == m_subjectOrder)
        return;
    m_computed = true;
    m_revision = revision;
    m_today = today;
    m_subjectOrder = subjects;
    m_summary = Progress::summarize(history, today, QLocale().firstDayOfWeek(), subjects);
    // Counts the summaries worked out, not the calls: an early return does not get here.
    ++m_computations;
    // The figures exist only as painted text, so this is how a screen reader gets them.
    setAccessibleName(figuresText());
    // The height may change with the streak's line count or the number of subjects. The repaint is
    // asked for separately, since the height may also stay the same.
    updateGeometry();
    update();
}

QString ProgressHeader::streakText() const
{
    // Comes first, so that an empty history gets its own message and not the one for a streak of
    // 0.
    if (m_summary.records == 0)
        return tr("No answers yet — your streak and progress will show here.");
    if (m_summary.streak == 0)
        return tr("No streak right now — answer today to start one");
    return tr("%Ln days in a row", nullptr, m_summary.streak);
}

QString ProgressHeader::totalText() const
{
    return tr("%Ln answered", nullptr, m_summary.records);
}

QString ProgressHeader::figuresText() const
{
    if (m_summary.records == 0)
        return streakText();
    QStringList figures{streakText(), totalText()};
    // tr fills in the number and leaves %1 for the name.
    for (const Progress::SubjectTally &t : m_summary.subjects)
        figures.append(tr("%1: %Ln answered", nullptr, t.answered).arg(subjectName(t.subject)));
    return figures.join(QLatin1String(". "));
}

ProgressHeader::Geometry ProgressHeader::layout(int width) const
{
    Geometry g;
    // A width of 20 would give 20 - 24 = -4, so at least 1 is kept.
    const int inner = std::max(width - 2 * padding, 1);
    // The streak wraps in what the all-time count leaves of the first line.
    const int totalWidth = m_summary.records == 0 ? 0 : QFontMetrics(Typography::caption()).horizontalAdvance(totalText()) + 8;
    // The total's share includes a gap of 8. At width 348 the inner width is 324; a count 60 wide
    // takes 68 and leaves 256 for the streak, and the count then runs from x 276 to 336.
    const int streakWidth = std::max(inner - totalWidth, 1);
    const QFontMetrics streakMetrics(m_summary.records == 0 ? Typography::caption() : streakFont());
    // The box is far taller than needed, so only the width decides where the text wraps.
    const int streakHeight =
        streakMetrics.boundingRect(QRect(0, 0, streakWidth, 10000), Qt::TextWordWrap, streakText()).height();
    g.streak = QRect(padding, padding, streakWidth, std::max(streakHeight, streakMetrics.height()));
    g.total = QRect(padding + inner - totalWidth + 8, padding, std::max(totalWidth - 8, 0), QFontMetrics(streakFont()).height());
    if (m_summary.records == 0) {
        // With no answers the message is the whole card. The squares' rectangle and the subject
        // list stay empty.
        g.height = g.streak.bottom() + 1 + padding;
        return g;
    }
    const int top = g.streak.bottom() + 1 + streakToBody;
    // The last column and the last row have no gap after them, hence the subtraction.
    g.strip = QRect(padding, top, Progress::stripWeeks * (cell + cellGap) - cellGap, 7 * (cell + cellGap) - cellGap);

    const QFontMetrics names(nameFont());
    const int rowHeight = names.height() + nameToBar + barHeight;
    // Every subject answered, own ones too: past ten the two columns grow longer than the squares.
    const int count = int(m_summary.subjects.size());
    int widest = 0;
    for (int i = 0; i < count; ++i) {
        const Progress::SubjectTally &t = m_summary.subjects.at(i);
        // Name, 4 pixels and count: painting cuts the name's box by the same amount, so a column
        // this wide shows each name in full.
        widest = std::max(widest, names.horizontalAdvance(subjectName(t.subject)) + 4
                                      + names.horizontalAdvance(QLocale().toString(t.answered)));
    }
    // Beside the squares, one column while it holds them all, then two; below the squares,
    // across the whole width, when a name does not fit beside them.
    const int columns = count > subjectRows ? 2 : 1;
    // Rounds up: 7 subjects in 2 columns give 4 rows, filled with 4 and 3. With no subjects rows
    // is 0, but the loop that divides by it does not run.
    const int rows = (count + columns - 1) / columns;
    int left = g.strip.right() + 1 + stripToSubjects;
    int subjectsTop = top;
    // What is left to the right of the squares, shared among the columns after taking off the gap
    // between them.
    int columnWidth = (padding + inner - left - (columns - 1) * subjectColumnGap) / columns;
    // One name that does not fit moves all the subjects below the squares, where the columns start
    // at the left padding.
    if (columnWidth < widest) {
        left = padding;
        subjectsTop = g.strip.bottom() + 1 + stripToSubjects;
        columnWidth = (inner - (columns - 1) * subjectColumnGap) / columns;
    }
    columnWidth = std::max(columnWidth, 1);
    for (int i = 0; i < count; ++i) {
        // Fills downwards first: with 4 rows, subject 5 lands in column 1, row 1.
        const int column = i / rows;
        const int row = i % rows;
        g.subjects.append(QRect(left + column * (columnWidth + subjectColumnGap), subjectsTop + row * (rowHeight + rowGap),
                                columnWidth, rowHeight));
    }
    // Without subjects this lies above the bottom of the squares, and the max below then takes the
    // squares.
    const int subjectsBottom = subjectsTop + rows * (rowHeight + rowGap) - rowGap;
    g.height = std::max(g.strip.bottom() + 1, subjectsBottom) + padding;
    return g;
}

QRect ProgressHeader::dayRect(const QDate &day) const
{
    // An invalid first day gives -1, which the range check turns into an empty rectangle, as it
    // does for days outside the grid.
    const qint64 at = m_summary.firstDay.isValid() ? m_summary.firstDay.daysTo(day) : -1;
    if (m_summary.records == 0 || at < 0 || at >= m_summary.answersPerDay.size())
        return {};
    const QRect strip = layout(width() > 0 ? width() : defaultWidth).strip;
    // Each column holds seven days. Day 16 after the first is in column 2, row 2, so 24 right and
    // 24 down from the corner.
    const int column = int(at / 7);
    const int row = int(at % 7);
    QRect r(strip.left() + column * (cell + cellGap), strip.top() + row * (cell + cellGap), cell, cell);
    // QRect::right() is the last pixel inside, hence the - 1. At width 348 a square from 12 to 21
    // moves to 326 to 335, again 12 from the edge.
    if (layoutDirection() == Qt::RightToLeft)
        r.moveLeft(width() - r.right() - 1);
    return r;
}

QString ProgressHeader::toolTipAt(const QPoint &pos) const
{
    for (qsizetype i = 0; i < m_summary.answersPerDay.size(); ++i) {
        const QDate day = m_summary.firstDay.addDays(i);
        // One pixel more on each side closes the gaps of 2, so the pointer between two squares
        // still finds a day.
        if (dayRect(day).adjusted(-1, -1, 1, 1).contains(pos)) {
            const QString date = DateText::abbreviatedDate(day.startOfDay());
            return tr("%1: %n answers", nullptr, m_summary.answersPerDay.at(i)).arg(date);
        }
    }
    const Geometry g = layout(width());
    for (qsizetype i = 0; i < g.subjects.size(); ++i) {
        QRect r = g.subjects.at(i);
        if (layoutDirection() == Qt::RightToLeft)
            r.moveLeft(width() - r.right() - 1);
        if (!r.contains(pos))
            continue;
        // layout appends one rectangle for each tally in the same order, so one index serves both.
        const Progress::SubjectTally &t = m_summary.subjects.at(i);
        return tr("%1: %Ln answered", nullptr, t.answered).arg(subjectName(t.subject)) + QLatin1Char('\n')
            + tr("Got it %1% · Partly %2% · Missed %3%")
                  .arg(Progress::percent(t.right, t.answered))
                  .arg(Progress::percent(t.partly, t.answered))
                  .arg(Progress::percent(t.missed, t.answered));
    }
    return {};
}

QSize ProgressHeader::sizeHint() const
{
    return {defaultWidth, layout(defaultWidth).height};
}

int ProgressHeader::heightForWidth(int width) const
{
    return layout(width).height;
}

bool ProgressHeader::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos());
        // Hides a tip still showing from the place the pointer has left.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void ProgressHeader::paintEvent(QPaintEvent *)
{
    const Geometry g = layout(width());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Flips a rectangle from layout for right-to-left painting and leaves it alone otherwise.
    const auto mirrored = [&](QRect r) {
        if (rtl)
            r.moveLeft(width() - r.right() - 1);
        return r;
    };
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(ContinuousShape::roundedRect(QRectF(rect()), cornerRadius), Palette::card());

    if (m_summary.records == 0) {
        p.setFont(Typography::caption());
        p.setPen(Palette::cocoaSoft());
        p.drawText(mirrored(g.streak), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextWordWrap, streakText());
        return;
    }
    // The all-time count on the right of the first line, the streak in what is left.
    p.setFont(Typography::caption());
    p.setPen(Palette::cocoaSoft());
    p.drawText(mirrored(g.total), Qt::AlignTrailing | Qt::AlignVCenter | Qt::TextSingleLine, totalText());
    p.setFont(streakFont());
    p.setPen(Palette::cocoa());
    p.drawText(mirrored(g.streak), Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap, streakText());

    // The squares: empty days faint, answered days in coral, darker with more answers.
    const int busiest = std::max(m_summary.busiestDay, 1);
    p.setPen(Qt::NoPen);
    for (qsizetype i = 0; i < m_summary.answersPerDay.size(); ++i) {
        const int count = m_summary.answersPerDay.at(i);
        // Opacity grows from 0.35 to 1. With 10 answers on the busiest day, a day with 5 gets 0.35
        // + 0.65 * 0.5 = 0.675.
        const QColor fill = count == 0 ? Palette::at(Palette::cocoa(), 0.08)
                                       : Palette::at(Palette::coral(), 0.35 + 0.65 * std::min(1.0, double(count) / busiest));
        p.setBrush(fill);
        // dayRect has already mirrored its result, so it must not go through mirrored again.
        p.drawRoundedRect(QRectF(dayRect(m_summary.firstDay.addDays(i))), 2, 2);
    }

    const QFont name = nameFont();
    const QFontMetrics fm(name);
    for (qsizetype i = 0; i < g.subjects.size(); ++i) {
        const Progress::SubjectTally &t = m_summary.subjects.at(i);
        const QRect r = mirrored(g.subjects.at(i));
        const QRect text(r.left(), r.top(), r.width(), fm.height());
        const QString count = QLocale().toString(t.answered);
        p.setFont(name);
        p.setPen(Palette::cocoa());
        p.drawText(text, Qt::AlignTrailing | Qt::AlignVCenter, count);
        p.setPen(Palette::cocoaSoft());
        const QRect nameRect = text.adjusted(0, 0, -(fm.horizontalAdvance(count) + 4), 0);
        p.drawText(nameRect, Qt::AlignLeading | Qt::AlignVCenter, fittedName(t.subject, fm, nameRect.width()));

        // The bar: got it, partly, missed, then the answers without a verdict.
        const QRectF bar(r.left(), text.bottom() + 1 + nameToBar, r.width(), barHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::at(Palette::cocoa(), 0.10));
        p.drawRoundedRect(bar, 1.5, 1.5);
        p.save();
        // The pieces are square-cornered; the clip rounds the ends of the bar. It is set inside
        // save and restore so that the next subject's text is not cut off.
        p.setClipPath(ContinuousShape::roundedRect(bar, 1.5));
        // The pieces start at the leading edge and grow away from it, so right to left x counts
        // down.
        qreal x = rtl ? bar.right() : bar.left();
        for (const auto &[part, verdict] : {std::pair{t.right, Verdict::Right}, std::pair{t.partly, Verdict::Partly},
                                            std::pair{t.missed, Verdict::Missed}}) {
            // Shares are of all answers. For 20 answered with 10 right, 4 partly and 2 missed, a
            // bar 100 wide gets pieces of 50, 20 and 10, and the last 20 stay faint for answers
            // without a verdict.
            const qreal w = bar.width() * part / std::max(t.answered, 1);
            if (w <= 0)
                continue;
            const QRectF piece(rtl ? x - w : x, bar.top(), w, bar.height());
            p.fillRect(piece, VerdictButton::colourOf(verdict));
            x += rtl ? -w : w;
        }
        p.restore();
    }
}

// Lists the streak, the total and the subject names with the fonts and boxes of paintEvent, so a
// change there has to be repeated here. The counts are left out and the boxes are not mirrored.
// The last value is true just for the streak text, which is painted with word wrap.
QList<ProgressHeader::PaintedText> ProgressHeader::paintedTexts() const
{
    const Geometry g = layout(width() > 0 ? width() : defaultWidth);
    QList<PaintedText> texts;
    if (m_summary.records == 0)
        return {{streakText(), g.streak, Typography::caption(), true}};
    texts.append({streakText(), g.streak, streakFont(), true});
    texts.append({totalText(), g.total, Typography::caption(), false});
    const QFontMetrics fm(nameFont());
    for (qsizetype i = 0; i < g.subjects.size(); ++i) {
        const Progress::SubjectTally &t = m_summary.subjects.at(i);
        const QRect r = g.subjects.at(i);
        const QString count = QLocale().toString(t.answered);
        const QRect line(r.left(), r.top(), r.width(), fm.height());
        // The same cut as in paintEvent, so a name is shortened here exactly where it is on
        // screen.
        const QRect nameRect = line.adjusted(0, 0, -(fm.horizontalAdvance(count) + 4), 0);
        texts.append({fittedName(t.subject, fm, nameRect.width()), nameRect, nameFont(), false});
    }
    return texts;
}
