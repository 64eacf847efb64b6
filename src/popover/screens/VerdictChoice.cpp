/*
 * Lets the user judge an answer with three toggle buttons, and shows a model's grade as a hint
 * until they do. VerdictChoice never adopts a click: it puts the button back, emits the wish, and
 * waits for setVerdict to bring the stored value. A suggestion is visible only while the stored
 * verdict is None, so both setters end in showSuggestion. VerdictPromptRow wraps the same choice
 * and note in a compact row, and rewrites its sentence whenever the question or the width changes.
 */
#include "popover/screens/VerdictChoice.h"

#include "popover/widgets/ContinuousShape.h"
#include "popover/widgets/Palette.h"
#include "popover/widgets/PlainButton.h"
#include "popover/widgets/Typography.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QFontMetricsF>
#include <QPainter>
#include <QSignalBlocker>
#include <algorithm>

// label and colourOf are static, so label can be called for the base class before this object is
// built.
VerdictButton::VerdictButton(Verdict verdict, QWidget *parent)
    : OutlinedButton(label(verdict), parent)
    , m_verdict(verdict)
{
    setCheckable(true);
    setFont(Typography::caption(Typography::Weight::Semibold));
    setColour(colourOf(verdict));
    setAccessibleName(label(verdict));
}

// Verdict::None gives an empty string, which callers can show as it is: LookBackScreen puts it
// where the earlier answer's date would stand.
QString VerdictButton::label(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Right:
        // Looked up in VerdictChoice's translation context. Calling this class's own tr would
        // search another context and miss the existing translations.
        return VerdictChoice::tr("Got it");
    case Verdict::Partly:
        return VerdictChoice::tr("Partly");
    case Verdict::Missed:
        return VerdictChoice::tr("Missed");
    case Verdict::None:
        break;
    }
    return {};
}

QColor VerdictButton::colourOf(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Right:
        return QColor::fromRgbF(0.24f, 0.58f, 0.40f, 1.0f); // a sage green beside the accents
    case Verdict::Partly:
        return Palette::gold();
    case Verdict::Missed:
        return Palette::coral();
    case Verdict::None:
        break;
    }
    return Palette::cocoaSoft();
}

void VerdictButton::setSuggested(bool suggested)
{
    if (suggested == m_suggested)
        return;
    m_suggested = suggested;
    update();
}

// Three looks, with checked before suggested: a checked button is filled even if m_suggested is
// still set. The plain outline is left to the base class.
void VerdictButton::paintLabel(QPainter &painter, const QRect &rect)
{
    if (!isChecked() && m_suggested) {
        // A pen is centred on its path, so the half-pixel inset keeps the stroke from being cut at
        // the edges. A rect 80 wide gives an outline from 0.5 to 79.5.
        const QRectF shape = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
        QPen pen(colour(), 1.2, Qt::DashLine);
        // Dash lengths count in pen widths: at 1.2 this makes dashes of 3.6 and gaps of 2.4.
        pen.setDashPattern({3, 2});
        painter.setPen(pen);
        painter.setBrush(Palette::at(colour(), 0.16));
        painter.drawPath(ContinuousShape::capsule(shape));
        painter.setFont(font());
        painter.setPen(Palette::ink(colour()));
        painter.drawText(rect.adjusted(12, 5, -12, -5), Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    if (!isChecked()) {
        OutlinedButton::paintLabel(painter, rect);
        return;
    }
    const QRectF shape = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(colour(), 1));
    painter.setBrush(colour());
    painter.drawPath(ContinuousShape::capsule(shape));
    painter.setFont(font());
    painter.setPen(Qt::white);
    painter.drawText(rect.adjusted(12, 5, -12, -5), Qt::AlignCenter | Qt::TextSingleLine, text());
}

VerdictChoice::VerdictChoice(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("verdictChoice"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const std::pair<Verdict, const char *> verdicts[] = {
        {Verdict::Right, "verdictRight"}, {Verdict::Partly, "verdictPartly"}, {Verdict::Missed, "verdictMissed"}};
    for (const auto &[verdict, name] : verdicts) {
        auto *button = new VerdictButton(verdict, this);
        button->setObjectName(QLatin1String(name));
        // The button does not check itself: the history's value comes back through setVerdict.
        // Toggled, not clicked: a screen reader's Toggle action toggles without a click.
        connect(button, &QAbstractButton::toggled, this, [this, button, v = verdict] {
            // setVerdict is setting the buttons. Without this return, showing a stored verdict
            // would be reported as a new choice.
            if (m_showing)
                return;
            // The button has already toggled, and setting it back would emit toggled again and
            // re-enter this slot. With None stored, a click on "Got it" is unchecked again and
            // emits Right; with Right stored, the same click is checked again and emits None. The
            // blocker silences the button alone, so verdictChosen still goes out.
            const QSignalBlocker quiet(button);
            button->setChecked(m_verdict == v);
            Q_EMIT verdictChosen(m_verdict == v ? Verdict::None : v);
        });
        m_buttons.append(button);
        row->addWidget(button);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The only place where m_verdict changes. It emits nothing, so a receiver of verdictChosen can
// call it directly.
void VerdictChoice::setVerdict(Verdict verdict)
{
    m_verdict = verdict;
    m_showing = true;
    // The buttons are not exclusive, so each is set on its own. None matches none of them and
    // clears the whole row.
    for (VerdictButton *b : m_buttons)
        b->setChecked(b->verdict() == verdict);
    m_showing = false;
    showSuggestion();
}

void VerdictChoice::setSuggestion(Verdict suggestion, const QString &by)
{
    m_suggestion = suggestion;
    m_suggestedBy = by;
    showSuggestion();
}

void VerdictChoice::showSuggestion()
{
    for (VerdictButton *b : m_buttons) {
        // No button carries Verdict::None, so a suggestion of None marks nothing. Once a verdict
        // is stored, this turns false for all buttons and the tooltips are emptied too.
        const bool suggested = m_verdict == Verdict::None && b->verdict() == m_suggestion;
        b->setSuggested(suggested);
        const QString hint = suggested ? (m_suggestedBy.isEmpty() ? tr("Suggested by the model: click to confirm")
                                                                  : tr("Suggested by %1: click to confirm").arg(m_suggestedBy))
                                       : QString();
        b->setToolTip(hint);
        b->setAccessibleDescription(hint);
    }
}

GradeNote::GradeNote(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("gradeNote"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(Typography::caption());
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Palette::cocoa());
    setPalette(pal);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    hide();
}

// Either half may be empty and then leaves no blank line. A grade with both empty gives an empty
// string, which setGrade treats like having no grade.
QString GradeNote::text(const Grade &grade)
{
    QStringList lines;
    if (!grade.missed.isEmpty())
        lines.append(tr("Missed: %1").arg(grade.missed));
    if (!grade.remember.isEmpty())
        lines.append(tr("Remember: %1").arg(grade.remember));
    return lines.join(QLatin1Char('\n'));
}

void GradeNote::setGrade(const std::optional<Grade> &grade)
{
    const QString words = grade ? text(*grade) : QString();
    // The static text(const Grade &) hides QLabel's text(), so the base class has to be named.
    if (words != QLabel::text())
        setText(words);
    setVisible(!words.isEmpty());
}

// Null for Verdict::None, which has no button.
VerdictButton *VerdictChoice::button(Verdict verdict) const
{
    for (VerdictButton *b : m_buttons) {
        if (b->verdict() == verdict)
            return b;
    }
    return nullptr;
}

VerdictPromptRow::VerdictPromptRow(QWidget *parent)
    : QWidget(parent)
    , m_ask(new QLabel(tr("How did it go?"), this))
    , m_choice(new VerdictChoice(this))
    , m_dismiss(new PlainButton(QString(QChar(0x00D7)), this))
    , m_note(new GradeNote(this))
{
    setObjectName(QStringLiteral("verdictPrompt"));
    m_ask->setObjectName(QStringLiteral("verdictPromptText"));
    m_ask->setTextFormat(Qt::PlainText);
    m_ask->setFont(Typography::caption(Typography::Weight::Semibold));
    QPalette pal = m_ask->palette();
    pal.setColor(QPalette::WindowText, Palette::cocoa());
    m_ask->setPalette(pal);

    m_dismiss->setObjectName(QStringLiteral("verdictPromptDismiss"));
    // The whole glyph is the target: a larger face instead of padding, which is not clickable.
    m_dismiss->setFont(Typography::rounded(15));
    m_dismiss->setColour(Palette::cocoaSoft());
    m_dismiss->setToolTip(tr("Not now"));
    m_dismiss->setAccessibleName(tr("Not now"));

    // Both signals are only passed on. The row neither hides itself nor marks a verdict, so the
    // owner has to do both.
    connect(m_choice, &VerdictChoice::verdictChosen, this, &VerdictPromptRow::verdictChosen);
    connect(m_dismiss, &QAbstractButton::clicked, this, &VerdictPromptRow::dismissed);

    // The question on a line of its own, the verdicts under it: the question gets the width.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 6, 6, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // Its width is what the dismiss leaves; the text is fitted to it.
    m_ask->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(m_ask, 0, 0, Qt::AlignVCenter);
    grid->addWidget(m_dismiss, 0, 1, Qt::AlignVCenter);
    // Spans both columns, so the verdicts can run on beneath the dismiss button instead of
    // widening the question's column.
    grid->addWidget(m_choice, 1, 0, 1, 2, Qt::AlignLeading | Qt::AlignVCenter);
    grid->addWidget(m_note, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VerdictPromptRow::setQuestion(const QString &question)
{
    setToolTip(question);
    setAccessibleDescription(question);
    // Skips measuring when the question is the same. The first empty question also returns here,
    // as m_question starts empty and the label already holds the plain sentence.
    if (question == m_question)
        return;
    m_question = question;
    fitQuestion();
}

void VerdictPromptRow::setGrade(const std::optional<Grade> &grade)
{
    m_choice->setSuggestion(grade ? grade->verdict : Verdict::None, grade ? grade->model : QString());
    m_note->setGrade(grade);
}

// Tries the whole question, then drops one word at a time from the end until the full sentence
// fits, and falls back to the plain sentence. "What is a vtable?" is tried as "What is a vtable",
// "What is a…", "What is…" and "What…". A question of one word has no shorter form and goes
// straight to the fallback. The font must be the one the label draws with, or the fit is wrong.
QString VerdictPromptRow::askText(const QString &question, const QFont &font, qreal width)
{
    // The question's own "?" gives way to the sentence's.
    QString subject = question.trimmed();
    // U+FF1F is the full-width question mark. Trimming after each cut also catches marks set apart
    // by spaces: "Why ? ?" becomes "Why".
    while (subject.endsWith(QLatin1Char('?')) || subject.endsWith(QChar(0xFF1F)))
        subject = subject.chopped(1).trimmed();
    const QFontMetricsF fm(font);
    const auto fits = [&](const QString &text) { return fm.horizontalAdvance(text) <= width; };
    const QString whole = tr("How did it go with “%1”?").arg(subject);
    // A question made only of question marks ends up empty here and gets the plain sentence,
    // whatever the width.
    if (subject.isEmpty() || fits(whole))
        return subject.isEmpty() ? tr("How did it go?") : whole;
    // Shortened at a word, never inside one.
    QStringList words = subject.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    while (!words.isEmpty()) {
        // Removed before the first try, since the full text has just failed to fit.
        words.removeLast();
        QString start = words.join(QLatin1Char(' '));
        // No comma or colon left dangling before the ellipsis.
        while (!start.isEmpty() && !start.back().isLetterOrNumber())
            start.chop(1);
        if (start.isEmpty())
            break;
        // The whole sentence is measured, not just the fragment, so the quotes, the ellipsis and a
        // longer translation all count towards the width.
        const QString shortened = tr("How did it go with “%1”?").arg(start + QChar(0x2026));
        if (fits(shortened))
            return shortened;
    }
    return tr("How did it go?");
}

// Works out the label's width from the row's own, without waiting for the layout to place the
// label. With a row of 300 and a dismiss button of 15, that is 300 - 12 - 6 - (15 + 8) = 259. The
// cast relies on the constructor having installed a QGridLayout, and the positions of the margins
// and the dismiss button there must match this sum.
void VerdictPromptRow::fitQuestion()
{
    const QMargins margins = layout()->contentsMargins();
    const int others = m_dismiss->sizeHint().width() + static_cast<QGridLayout *>(layout())->horizontalSpacing();
    const int available = width() - margins.left() - margins.right() - others;
    // A row narrower than its margins and dismiss button would give a negative width, so it is
    // held at 0. The label ignores its text's width in the layout, so a new text here does not
    // widen the row.
    m_ask->setText(askText(m_question, m_ask->font(), std::max(available, 0)));
}

void VerdictPromptRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // setQuestion may run before the row has its final width, so the sentence is chosen again at
    // each resize, and can grow back to the whole question.
    fitQuestion();
}

void VerdictPromptRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(ContinuousShape::roundedRect(QRectF(rect()), 12), Palette::at(Qt::white, 0.85));
}
