/*
 * Lays out one past answer: the question card, an optional earlier answer, the answer itself, the
 * verdict buttons with a grade note, and a row of actions. The record is never kept. setState
 * copies its parts into the child widgets, and clicks leave only as signals. A chosen verdict
 * therefore shows once the owner calls setState again with the changed record. The same screen is
 * reused from one record to the next, so setState sets or hides each optional part on every call.
 */
#include "popover/screens/LookBackScreen.h"

#include "popover/widgets/AnswerBox.h"
#include "popover/widgets/CopyConfirmation.h"
#include "popover/DateText.h"
#include "popover/widgets/Palette.h"
#include "popover/widgets/PlainButton.h"
#include "popover/screens/QuestionCard.h"
#include "popover/widgets/Typography.h"
#include "popover/screens/VerdictChoice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

LookBackScreen::LookBackScreen(QWidget *parent)
    : QWidget(parent)
    , m_card(new QuestionCard(this))
    , m_answer(new AnswerBox(this))
    , m_then(new AnswerBox(this))
    , m_verdict(new VerdictChoice(this))
    , m_gradeNote(new GradeNote(this))
    , m_comesBack(new QLabel(this))
    , m_discussAgain(new PlainButton(QString(), this))
    , m_copyPrompt(new PlainButton(QString(), this))
    , m_linkBack(new PlainButton(QString(), this))
{
    setObjectName(QStringLiteral("lookBackScreen"));
    m_card->setObjectName(QStringLiteral("lookBackCard"));
    m_answer->setObjectName(QStringLiteral("answerBox"));
    m_answer->setHeading(tr("YOUR ANSWER"));
    m_then->setObjectName(QStringLiteral("thenAnswerBox"));
    m_then->hide();
    // Passed straight on as this screen's own signal. Nothing here changes on a click, since
    // VerdictChoice keeps its old value until setVerdict runs.
    connect(m_verdict, &VerdictChoice::verdictChosen, this, &LookBackScreen::verdictChosen);
    m_comesBack->setObjectName(QStringLiteral("comesBackLabel"));
    m_comesBack->setFont(Typography::caption());
    m_comesBack->setToolTip(tr("When this question comes back for a revisit, from your answers and verdicts"));
    QPalette muted = m_comesBack->palette();
    muted.setColor(QPalette::WindowText, Palette::cocoaSoft());
    m_comesBack->setPalette(muted);

    m_linkBack->setObjectName(QStringLiteral("linkBackButton"));
    m_linkBack->setFont(Typography::caption());
    m_linkBack->setLabelAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    // Expanding, together with the stretch of 1 in the row below, gives the link all the width the
    // other two buttons leave. Its trailing alignment then puts the words at the far edge.
    m_linkBack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_linkBack, &QAbstractButton::clicked, this, &LookBackScreen::backToTodayRequested);

    m_discussAgain->setObjectName(QStringLiteral("discussAgainButton"));
    m_discussAgain->setText(tr("Discuss again"));
    m_discussAgain->setFont(Typography::caption(Typography::Weight::Semibold));
    m_discussAgain->setColour(Palette::coral());
    m_discussAgain->setToolTip(tr("Opens the chat assistant with this question and your answer again"));
    connect(m_discussAgain, &QAbstractButton::clicked, this, &LookBackScreen::discussAgainRequested);

    m_copyPrompt->setObjectName(QStringLiteral("copyPromptButton"));
    m_copyPrompt->setText(tr("Copy prompt"));
    m_copyPrompt->setFont(Typography::caption());
    m_copyPrompt->setPadding(QMargins(10, 0, 0, 0));
    m_copyPrompt->setToolTip(tr("Puts the prompt for the chat on your clipboard"));
    auto *copied = new CopyConfirmation(m_copyPrompt);
    // Receivers connected directly have finished handling the request by the time the confirmation
    // appears, so confirm() has to stay after the emit.
    connect(m_copyPrompt, &QAbstractButton::clicked, this, [this, copied] {
        Q_EMIT copyPromptRequested();
        copied->confirm();
    });

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(0);
    actions->addWidget(m_discussAgain, 0, Qt::AlignVCenter);
    actions->addWidget(m_copyPrompt, 0, Qt::AlignVCenter);
    actions->addWidget(m_linkBack, 1, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_card);
    // Placed above the current answer although it was constructed after it: the layout order sets
    // what is seen, the construction order what a child search finds first.
    column->addWidget(m_then);
    column->addWidget(m_answer);
    auto *verdictRow = new QHBoxLayout;
    verdictRow->setContentsMargins(0, 0, 0, 0);
    verdictRow->addWidget(m_verdict, 0, Qt::AlignLeading | Qt::AlignVCenter);
    // The stretch pushes the verdicts and the return date to opposite edges, and keeps the
    // verdicts in place while the date label is hidden.
    verdictRow->addStretch(1);
    verdictRow->addWidget(m_comesBack, 0, Qt::AlignTrailing | Qt::AlignVCenter);
    column->addLayout(verdictRow);
    column->addWidget(m_gradeNote);
    column->addLayout(actions);
}

void LookBackScreen::setState(const AnswerRecord &record, bool todayOpen, const std::optional<AnswerRecord> &earlier,
                              bool fromHistory, std::optional<int> comesBackIn)
{
    // Presence is tested, not the number: 0 days still shows a label, while nullopt clears the
    // text and hides it.
    m_comesBack->setText(comesBackIn ? DateText::comesBack(*comesBackIn) : QString());
    m_comesBack->setVisible(comesBackIn.has_value());
    m_card->setQuestion(Question{record.id, record.subject, record.question});
    // Without an earlier answer the box keeps its previous contents, which is harmless because it
    // is hidden below. Any code that shows it elsewhere has to fill it first.
    if (earlier) {
        m_then->setHeading(tr("Then, %1").arg(DateText::abbreviatedDate(DateText::fromReferenceDate(earlier->date))));
        // What the user made of it then, where the date stands in the box below.
        m_then->setDate(VerdictButton::label(earlier->verdict));
        m_then->setAnswer(earlier->answer);
    }
    m_then->setVisible(earlier.has_value());
    m_answer->setHeading(earlier ? tr("Now") : tr("YOUR ANSWER"));
    m_answer->setAnswer(record.answer);
    m_verdict->setVerdict(record.verdict);
    // An ungraded record passes Verdict::None and an empty name, which clears the suggestion left
    // by the record shown before. The order of these two calls doesn't matter, as each one works
    // out the button hints afresh.
    m_verdict->setSuggestion(record.grade ? record.grade->verdict : Verdict::None,
                             record.grade ? record.grade->model : QString());
    m_gradeNote->setGrade(record.grade);
    m_answer->setDate(DateText::abbreviatedDateTime(DateText::fromReferenceDate(record.date)));
    // The history wins over an open question: with fromHistory and todayOpen both true the link
    // reads "← Back to the history". Only the words differ, as a click emits backToTodayRequested
    // in all three cases.
    m_linkBack->setText(fromHistory ? tr("← Back to the history")
                        : todayOpen ? tr("Back to the current question →")
                                    : tr("Back to today →"));
}

QList<QWidget *> LookBackScreen::shadowCasters() const
{
    return {m_card};
}
