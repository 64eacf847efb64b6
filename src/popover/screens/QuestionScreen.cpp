/*
 * Shows the question being answered and sends each edit out as answerEdited. The owner holds the
 * text and hands it back through setState, which enables or disables the answer button from it.
 * That round trip runs while the user types, so setState leaves the editor alone when its text
 * already matches. Skipping and submitting are only requested here; nothing is saved or swapped by
 * the screen itself.
 */
#include "popover/screens/QuestionScreen.h"

#include "popover/widgets/AnswerEditor.h"
#include "popover/widgets/CapsuleButton.h"
#include "popover/DateText.h"
#include "popover/widgets/PlainButton.h"
#include "popover/screens/QuestionCard.h"
#include "popover/Shortcuts.h"
#include "popover/widgets/Typography.h"
#include "engine/handoff/HandOff.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QTextCursor>
#include <QVBoxLayout>

// m_editor is read out of m_editorArea, so m_editorArea has to stay declared before it in the
// class. The two buttons start as null because their parent, the action row, is only created in
// the body.
QuestionScreen::QuestionScreen(QWidget *parent)
    : QWidget(parent)
    , m_card(new QuestionCard(this))
    , m_editorArea(new AnswerEditor(this))
    , m_editor(m_editorArea->editor())
    , m_skip(nullptr)
    , m_answer(nullptr)
{
    setObjectName(QStringLiteral("questionScreen"));
    m_card->setObjectName(QStringLiteral("questionCard"));
    m_editorArea->setObjectName(QStringLiteral("answerArea"));
    m_editor->setObjectName(QStringLiteral("answerEditor"));
    m_editor->setPlaceholder(tr("Answer in your own words…"));
    m_editor->setAccessibleName(tr("Your answer"));
    // Focus events go to the editor and not to this widget, so a filter is needed to turn them
    // into editorFocusChanged.
    m_editor->installEventFilter(this);
    // This fires for setPlainText as well as for typing, so setState with a new text also emits
    // answerEdited. If the receiver answers with setState and the same text, the comparison there
    // ends the loop.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT answerEdited(m_editor->toPlainText()); });

    auto *actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("actionRow"));
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_skip = new PlainButton(tr("Skip"), actions);
    m_skip->setObjectName(QStringLiteral("skipButton"));
    m_skip->setFont(Typography::caption());
    m_skip->setToolTip(tr("Swap in a different question — doesn't use up one of today's three"));
    connect(m_skip, &QAbstractButton::clicked, this, &QuestionScreen::skipRequested);

    m_answer = new CapsuleButton(tr("Answer & discuss →"), actions);
    m_answer->setObjectName(QStringLiteral("answerButton"));
    // The label has no mnemonic: without this its "&" would be read as one and dropped.
    m_answer->setAccessibleName(m_answer->text());
    m_answer->setFont(Typography::callout(Typography::Weight::Semibold));
    m_answer->setToolTip(tr("Saves your answer and opens the chat assistant for a quick verdict and the answer (%1)")
                             .arg(Shortcuts::nativeText(Shortcuts::answer())));
    connect(m_answer, &QAbstractButton::clicked, this, &QuestionScreen::submitRequested);
    // In Qt, Key_Enter is the keypad's key and Key_Return the main one, so the keypad needs an
    // entry of its own.
    Shortcuts::pressOn(m_answer, {Shortcuts::answer(), QKeySequence(Qt::CTRL | Qt::Key_Enter)});

    row->addWidget(m_skip, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_answer, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_card);
    column->addWidget(m_editorArea);
    column->addWidget(actions);
}

void QuestionScreen::setState(const Question &question, const QString &answer, const QDate &revisitSince)
{
    m_card->setQuestion(question);
    // A default QDate is invalid, so a caller that leaves revisitSince out also clears the note of
    // the question before.
    m_card->setNote(revisitSince.isValid()
                        ? tr("Revisit · first answered %1").arg(DateText::abbreviatedDate(revisitSince.startOfDay()))
                        : QString());
    // setPlainText resets the cursor and the undo history. Without this test, each keystroke that
    // comes back through setState would throw the cursor to the end and lose the undo steps.
    if (m_editor->toPlainText() != answer) {
        m_editor->setPlainText(answer);
        // A text put back (a draft of an earlier run) is typed on, not typed into.
        m_editor->moveCursor(QTextCursor::End);
    }
    // Two different tests: a single space already hides the placeholder, because the text is no
    // longer empty, while the button follows HandOff::isBlank.
    m_editor->setPlaceholderShown(answer.isEmpty());
    const bool blank = HandOff::isBlank(answer);
    m_answer->setEnabled(!blank);
    m_answer->setFilled(!blank);
}

bool QuestionScreen::editorHasFocus() const
{
    return m_editor->hasFocus();
}

void QuestionScreen::focusEditor()
{
    m_editor->setFocus(Qt::OtherFocusReason);
}

QList<QWidget *> QuestionScreen::shadowCasters() const
{
    return {m_card, m_editorArea, m_answer};
}

bool QuestionScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::FocusIn)
            Q_EMIT editorFocusChanged(true);
        else if (event->type() == QEvent::FocusOut)
            Q_EMIT editorFocusChanged(false);
    }
    // The events are only observed. Returning true for them would keep the editor from handling
    // its own focus, its text cursor included.
    return QWidget::eventFilter(watched, event);
}
