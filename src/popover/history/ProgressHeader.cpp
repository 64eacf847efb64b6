#include "popover/history/ProgressHeader.h"

#include "popover/widgets/ContinuousShape.h"
#include "popover/DateText.h"
#include "popover/widgets/Palette.h"
#include "popover/widgets/Typography.h"
#include "popover/SubjectNames.h"
#include "popover/screens/VerdictChoice.h"
#include "model/QuestionBank.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace {
constexpr int cell = 10;
constexpr int cellGap = 2;
constexpr int padding = 12;
constexpr int streakToBody = 8;
constexpr int stripToSubjects = 14;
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
}

ProgressHeader::ProgressHeader(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("progressHeader"));
    setFont(Typography::caption());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressHeader::setHistory(const RecordList &history, quint64 revision, const QDate &today)
{
    if (m_computed && revision == m_revision && today == m_today)
        return;
    m_computed = true;
    m_revision = revision;
    m_today = today;
    m_summary = Progress::summarize(history, today, QLocale().firstDayOfWeek(), QuestionBank::subjects());
    ++m_computations;
    setAccessibleName(streakText());
    updateGeometry();
    update();
}

QString ProgressHeader::streakText() const
{
    if (m_summary.records == 0)
        return tr("No answers yet — your streak and progress will show here.");
    if (m_summary.streak == 0)
        return tr("No streak right now — answer today to start one");
    return tr("%n days in a row", nullptr, m_summary.streak);
}

ProgressHeader::Geometry ProgressHeader::layout(int width) const
{
    Geometry g;
    const int inner = std::max(width - 2 * padding, 1);
    const int streakHeight = QFontMetrics(streakFont()).height();
    g.streak = QRect(padding, padding, inner, streakHeight);
    if (m_summary.records == 0) {
        g.height = g.streak.bottom() + 1 + padding;
        return g;
    }
    const int top = g.streak.bottom() + 1 + streakToBody;
    g.strip = QRect(padding, top, Progress::stripWeeks * (cell + cellGap) - cellGap, 7 * (cell + cellGap) - cellGap);

    const int rowHeight = QFontMetrics(nameFont()).height() + nameToBar + barHeight;
    const int left = g.strip.right() + 1 + stripToSubjects;
    // One column while it holds them all, then two side by side.
    const int count = int(std::min<qsizetype>(m_summary.subjects.size(), 2 * subjectRows));
    const int columns = count > subjectRows ? 2 : 1;
    const int rows = (count + columns - 1) / columns;
    const int columnWidth = std::max((padding + inner - left - (columns - 1) * subjectColumnGap) / columns, 1);
    for (int i = 0; i < count; ++i) {
        const int column = i / rows;
        const int row = i % rows;
        g.subjects.append(QRect(left + column * (columnWidth + subjectColumnGap), top + row * (rowHeight + rowGap),
                                columnWidth, rowHeight));
    }
    const int subjectsHeight = rows * (rowHeight + rowGap) - rowGap;
    g.height = top + std::max(g.strip.height(), subjectsHeight) + padding;
    return g;
}

QRect ProgressHeader::dayRect(const QDate &day) const
{
    const qint64 at = m_summary.firstDay.isValid() ? m_summary.firstDay.daysTo(day) : -1;
    if (m_summary.records == 0 || at < 0 || at >= m_summary.answersPerDay.size())
        return {};
    const QRect strip = layout(width() > 0 ? width() : defaultWidth).strip;
    const int column = int(at / 7);
    const int row = int(at % 7);
    QRect r(strip.left() + column * (cell + cellGap), strip.top() + row * (cell + cellGap), cell, cell);
    if (layoutDirection() == Qt::RightToLeft)
        r.moveLeft(width() - r.right() - 1);
    return r;
}

QString ProgressHeader::toolTipAt(const QPoint &pos) const
{
    for (qsizetype i = 0; i < m_summary.answersPerDay.size(); ++i) {
        const QDate day = m_summary.firstDay.addDays(i);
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
        const Progress::SubjectTally &t = m_summary.subjects.at(i);
        return tr("%1: %n answered", nullptr, t.answered).arg(subjectName(t.subject)) + QLatin1Char('\n')
            + tr("Got it %1% · Partly %2% · Missed %3%")
                  .arg(Progress::percent(t.right, t.answered))
                  .arg(Progress::percent(t.partly, t.answered))
                  .arg(Progress::percent(t.missed, t.answered));
    }
    return {};
}

QSize ProgressHeader::sizeHint() const
{
    const int w = width() > 0 ? width() : defaultWidth;
    return {w, layout(w).height};
}

bool ProgressHeader::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos());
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
    const auto mirrored = [&](QRect r) {
        if (rtl)
            r.moveLeft(width() - r.right() - 1);
        return r;
    };
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(ContinuousShape::roundedRect(QRectF(rect()), cornerRadius), Palette::at(Qt::white, 0.85));

    if (m_summary.records == 0) {
        p.setFont(Typography::caption());
        p.setPen(Palette::cocoaSoft());
        p.drawText(mirrored(g.streak), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(streakText(), Qt::ElideRight, g.streak.width()));
        return;
    }
    // The all-time count on the right, the streak in what is left.
    const QFont totalFont = Typography::caption();
    const QString total = tr("%1 answered").arg(QLocale().toString(m_summary.records));
    const int totalWidth = QFontMetrics(totalFont).horizontalAdvance(total);
    p.setFont(totalFont);
    p.setPen(Palette::cocoaSoft());
    p.drawText(mirrored(g.streak), Qt::AlignTrailing | Qt::AlignVCenter | Qt::TextSingleLine, total);
    p.setFont(streakFont());
    p.setPen(Palette::cocoa());
    const QRect streak = g.streak.adjusted(0, 0, -(totalWidth + 8), 0);
    p.drawText(mirrored(streak), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(streakFont()).elidedText(streakText(), Qt::ElideRight, streak.width()));

    // The squares: empty days faint, answered days in coral, darker with more answers.
    const int busiest = std::max(m_summary.busiestDay, 1);
    p.setPen(Qt::NoPen);
    for (qsizetype i = 0; i < m_summary.answersPerDay.size(); ++i) {
        const int count = m_summary.answersPerDay.at(i);
        const QColor fill = count == 0 ? Palette::at(Palette::cocoa(), 0.08)
                                       : Palette::at(Palette::coral(), 0.35 + 0.65 * std::min(1.0, double(count) / busiest));
        p.setBrush(fill);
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
        p.drawText(text.adjusted(0, 0, -(fm.horizontalAdvance(count) + 4), 0), Qt::AlignLeading | Qt::AlignVCenter,
                   fm.elidedText(subjectName(t.subject), Qt::ElideRight, r.width() - fm.horizontalAdvance(count) - 4));

        // The bar: got it, partly, missed, then the answers without a verdict.
        const QRectF bar(r.left(), text.bottom() + 1 + nameToBar, r.width(), barHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::at(Palette::cocoa(), 0.10));
        p.drawRoundedRect(bar, 1.5, 1.5);
        p.save();
        p.setClipPath(ContinuousShape::roundedRect(bar, 1.5));
        qreal x = rtl ? bar.right() : bar.left();
        for (const auto &[part, verdict] : {std::pair{t.right, Verdict::Right}, std::pair{t.partly, Verdict::Partly},
                                            std::pair{t.missed, Verdict::Missed}}) {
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
