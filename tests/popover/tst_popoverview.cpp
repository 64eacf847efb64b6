/*
 * Drives a real popover panel with simulated clicks and keys, then checks what it shows, what the
 * day's session records and what stays on disk. A test builds its own PanelFixture, writes
 * question banks and earlier records into it before start(), and then reaches the widgets by
 * object name. Input mostly goes through type, click and press, which let the panel catch up
 * before they return. The panel refreshes in a later turn of the event loop, so what depends on a
 * refresh is waited for with the QTRY macros. What outlives a fixture is the locale and path mode
 * set in initTestCase, and the desktop text size, which its test puts back.
 */
#include "PanelFixture.h"

#include "engine/handoff/HandOff.h"
#include "popover/widgets/AnswerBox.h"
#include "popover/widgets/AnswerEditor.h"
#include "popover/widgets/CapsuleButton.h"
#include "popover/DateText.h"
#include "popover/FooterRow.h"
#include "popover/history/HistoryModel.h"
#include "popover/history/HistoryList.h"
#include "popover/widgets/PlainButton.h"
#include "popover/history/ProgressMarks.h"
#include "popover/screens/QuestionCard.h"
#include "popover/widgets/Typography.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTest>
#include <QUrlQuery>

using Screen = PopoverView::Screen;

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table for the slot of the same name, which then runs once per row. The helpers at the end
// are plain functions, not slots, so they are not taken for tests.
class TestPopoverView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void screenRule_data();
    void screenRule();
    void answerButtonFollowsBlankAnswer_data();
    void answerButtonFollowsBlankAnswer();
    void answerIsRecordedUntrimmedAndEditorEmptied();
    void returnInsertsLineBreakAndCtrlReturnAnswers();
    void nothingRecordedKeepsTheText();
    void skipEmptiesTheEditor_data();
    void skipEmptiesTheEditor();
    void answerSurvivesLookingBackAndHistory();
    void draftWithThePanel_data();
    void draftWithThePanel();
    void restoredDraftIsTypedOnAtItsEnd();
    void editorIsFocusedWhenQuestionComesIntoView();
    void typingAfterAClickLandsInTheEditor_data();
    void typingAfterAClickLandsInTheEditor();
    void lookBackStates_data();
    void lookBackStates();
    void lookBackNeedsHistory();
    void historyDecodedForItsFirstReader_data();
    void historyDecodedForItsFirstReader();
    void lookBackReachesEarlierDaysAndDuplicates();
    void linkBackLabel();
    void answerBoxScrollsOnlyWhenTall_data();
    void answerBoxScrollsOnlyWhenTall();
    void historyNewestFirstWithDuplicateIds();
    void historyEmptyState();
    void historyShowsNewRecordWhileOpen();
    void historyLetsGoWhenLeft();
    void footerHistoryButton();
    void footerActions();
    void keyboardWalk();
    void desktopTextSize_data();
    void desktopTextSize();
    void launchAtLoginItem_data();
    void launchAtLoginItem();
    void launchAtLoginItemShowsItsCheckMark();
    void marksAndTallyAfterExtraQuestion();
    void oneRefreshPerStoreChange();
    void panelFollowsContentHeight();

private:
    static void type(PanelFixture &f, const QString &text);
    static void click(PanelFixture &f, QWidget *w);
    // Ctrl is the default modifier because the panel's own shortcuts use it: Ctrl+Return, Ctrl+[
    // and Ctrl+]. A plain key needs Qt::NoModifier spelled out.
    static void press(PanelFixture &f, int key, Qt::KeyboardModifiers mods = Qt::ControlModifier);
    static void answerAll(PanelFixture &f);
};

void TestPopoverView::initTestCase()
{
    // Dates are compared as US English text further down, such as "Mar 5, 2025", so the locale of
    // the machine must not decide them. It is set before the first panel exists, since a QLocale
    // made earlier would keep the old default.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Makes QStandardPaths answer with its test locations, which keeps the tests away from the
    // files of the user who runs them.
    QStandardPaths::setTestModeEnabled(true);
}

void TestPopoverView::type(PanelFixture &f, const QString &text)
{
    // The keys go straight to the editor widget, whether or not it has the focus. A test about
    // where the focus is must therefore not type with this helper.
    QTest::keyClicks(f.find("answerEditor"), text);
    // Wait for the refresh that follows the typing.
    const QString typed = f.find<QPlainTextEdit>("answerEditor")->toPlainText();
    // The text to wait for is read back from the editor after typing, not taken from the argument,
    // so the helper also works on an editor that already holds something: "first", a line break
    // and then "second" wait for the whole text. A failed check returns from this helper alone,
    // and the calling test runs on.
    QTRY_COMPARE(f.view->answer(), typed);
    // The button follows blankness and the placeholder follows emptiness. For three spaces the
    // wait is for a disabled button and a hidden placeholder. With all three conditions met, the
    // refresh for this text is done and a following click on the button counts.
    QTRY_COMPARE(f.find("answerButton")->isEnabled(), !HandOff::isBlank(typed));
    QTRY_COMPARE(f.find<AnswerTextEdit>("answerEditor")->isPlaceholderShown(), typed.isEmpty());
}

void TestPopoverView::click(PanelFixture &f, QWidget *w)
{
    // A null or hidden widget is reported by name before the mouse event is sent. A click on a
    // hidden button would otherwise show up much later, as a missing change in the panel.
    QVERIFY2(w, "widget not found");
    QVERIFY2(w->isVisible(), qPrintable(w->objectName() + QLatin1String(" is not visible")));
    QTest::mouseClick(w, Qt::LeftButton);
    f.settle();
}

void TestPopoverView::press(PanelFixture &f, int key, Qt::KeyboardModifiers mods)
{
    // Shortcuts are sent to the widget with the focus, as a keyboard would do it, and to the
    // window when nothing in the application has the focus. A test that depends on the receiver
    // waits for the focus first.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : f.window.get();
    QTest::keyClick(target, Qt::Key(key), mods);
    f.settle();
}

void TestPopoverView::answerAll(PanelFixture &f)
{
    // Stops after ten rounds even if a question stays open, so that a panel that fails to record
    // ends in a failed check and not in an endless loop.
    int guard = 0;
    while (f.store->day().current() && guard++ < 10) {
        // The number comes from the history, so the texts carry on from earlier answers: with one
        // record present, the next answer typed is "answer 2".
        type(f, QStringLiteral("answer %1").arg(historyOf(*f.store).size() + 1));
        click(f, f.find("answerButton"));
    }
}

void TestPopoverView::screenRule_data()
{
    // The steps are names that screenRule turns into clicks, in order. Together the rows fix the
    // precedence of the screens: history over looking back, and looking back over both the open
    // question and the done card. A bank without questions gives the error card.
    QTest::addColumn<bool>("emptyBank");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<Screen>("expected");

    QTest::newRow("open question") << false << QStringList{} << Screen::Question;
    QTest::newRow("all answered") << false << QStringList{"answerAll"} << Screen::DoneForToday;
    QTest::newRow("empty bank") << true << QStringList{} << Screen::NoQuestions;
    QTest::newRow("looking back beats question") << false << QStringList{"answer", "back"} << Screen::LookingBack;
    QTest::newRow("looking back beats done") << false << QStringList{"answerAll", "back"} << Screen::LookingBack;
    QTest::newRow("history beats everything") << false << QStringList{"answer", "back", "history"} << Screen::History;
    QTest::newRow("history on empty history") << false << QStringList{"history"} << Screen::History;
    QTest::newRow("closing history resets looking back")
        << false << QStringList{"answer", "back", "history", "history"} << Screen::Question;
    QTest::newRow("closing history returns to done")
        << false << QStringList{"answerAll", "back", "history", "history"} << Screen::DoneForToday;
    QTest::newRow("another question replaces done") << false << QStringList{"answerAll", "ask"} << Screen::Question;
}

void TestPopoverView::screenRule()
{
    // The fetched names must match the columns of the data slot. Screen is used as a column type,
    // so it has to be known to Qt's meta-type system, which an enum registered with the
    // meta-object system is.
    QFETCH(bool, emptyBank);
    QFETCH(QStringList, steps);
    QFETCH(Screen, expected);

    PanelFixture f;
    // A fixture without a bank file is how the empty bank is made. It has to be decided before
    // start(), which is when the panel comes up with its questions.
    if (!emptyBank)
        f.writeSmallBank();
    QVERIFY(f.start());
    // Walks the row's steps through the same buttons a user has. "history" twice opens and closes
    // the screen with one button, so "answer", "back", "history", "history" ends on the question
    // and not on the record that was looked back at.
    for (const QString &step : steps) {
        if (step == QLatin1String("answer")) {
            type(f, QStringLiteral("An answer"));
            click(f, f.find("answerButton"));
        } else if (step == QLatin1String("answerAll")) {
            answerAll(f);
        } else if (step == QLatin1String("back")) {
            click(f, f.find("backButton"));
        } else if (step == QLatin1String("history")) {
            click(f, f.find("historyButton"));
        } else if (step == QLatin1String("ask")) {
            click(f, f.find("askAnotherButton"));
        }
    }
    QTRY_COMPARE(f.view->screen(), expected);

    // Exactly one screen's widgets are in the middle region.
    const QHash<Screen, QStringList> parts{
        {Screen::Question, {"questionCard", "answerArea", "actionRow"}},
        {Screen::LookingBack, {"lookBackCard", "answerBox", "linkBackButton"}},
        {Screen::DoneForToday, {"doneCard"}},
        {Screen::History, {"historyScreen"}},
        {Screen::NoQuestions, {"bankErrorCard"}},
    };
    // Checks both directions: the widgets of the expected screen are visible and those of the
    // other screens are not. A new screen needs an entry in the table above, or its widgets could
    // stay visible beside another screen unnoticed.
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        for (const QString &name : it.value()) {
            QWidget *w = f.view->findChild<QWidget *>(name);
            // The history screen is built when it is first shown.
            if (!w && it.key() == Screen::History && expected != Screen::History)
                continue;
            QVERIFY2(w, qPrintable(name));
            QCOMPARE(w->isVisible(), it.key() == expected);
        }
    }
    // The look-back controls exist only with records and the history screen closed.
    const bool controls = !historyOf(*f.store).isEmpty() && expected != Screen::History;
    // For "answer", "back" there is one record and the screen is LookingBack, so the controls must
    // show. For "history" on an empty history both conditions are false and they must be hidden.
    QCOMPARE(f.find("lookBackControls")->isVisible(), controls);
    QVERIFY(f.find("header")->isVisible());
    QVERIFY(f.find("footer")->isVisible());
}

void TestPopoverView::answerButtonFollowsBlankAnswer_data()
{
    // Placeholder and button depend on different things, hence two columns. The placeholder goes
    // with the first character of any kind, while the button needs a visible one, so the rows with
    // nothing but white space expect false for both.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("placeholder");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("empty") << QString() << true << false;
    QTest::newRow("spaces") << QStringLiteral("   ") << false << false;
    QTest::newRow("tab and spaces") << QStringLiteral(" \t ") << false << false;
    QTest::newRow("one visible character") << QStringLiteral("x") << false << true;
    QTest::newRow("padded word") << QStringLiteral("  cells ") << false << true;
}

void TestPopoverView::answerButtonFollowsBlankAnswer()
{
    QFETCH(QString, typed);
    QFETCH(bool, placeholder);
    QFETCH(bool, enabled);

    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    auto *editor = f.find<AnswerTextEdit>("answerEditor");
    auto *button = f.find<CapsuleButton>("answerButton");
    // Nothing is typed for the empty row, which checks the state the panel starts in.
    if (!typed.isEmpty())
        type(f, typed);
    QTRY_COMPARE(editor->isPlaceholderShown(), placeholder);
    QCOMPARE(button->isEnabled(), enabled);
    // The gradient capsule with its coral shadow only for an answer that is not blank.
    QCOMPARE(button->isFilled(), enabled);
    QCOMPARE(button->castShadow().has_value(), enabled);

    // Ctrl+Return presses the button only while it is enabled.
    press(f, Qt::Key_Return);
    // A record and an opened address go together: a blank answer must leave both counts at 0, and
    // a real one must raise both to 1. The shortcut may not get round the disabled button.
    QCOMPARE(historyOf(*f.store).size(), enabled ? 1 : 0);
    QCOMPARE(f.opener.opened.size(), enabled ? 1 : 0);
}

void TestPopoverView::answerIsRecordedUntrimmedAndEditorEmptied()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    // Copied out of the store, because answering moves the day on and current() then gives the
    // next question.
    const Question asked = *f.store->day().current();
    // Typed with white space at both ends and expected without it, in the record as well as in the
    // prompt. The editor itself keeps the padding until the answer is taken.
    type(f, QStringLiteral("  They make ATP. "));
    click(f, f.find("answerButton"));

    QCOMPARE(historyOf(*f.store).size(), 1);
    QCOMPARE(historyOf(*f.store).last().answer, QStringLiteral("They make ATP."));
    QCOMPARE(historyOf(*f.store).last().id, asked.id);
    QCOMPARE(f.opener.opened.size(), 1);
    // The prompt travels as the "q" item of the opened address. FullyDecoded turns the percent
    // escapes back into spaces and punctuation, so it can be compared with plain text.
    const QString prompt = QUrlQuery(f.opener.opened.first()).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    QVERIFY(prompt.endsWith(QLatin1String("My answer: They make ATP.")));

    // Both copies of the text are checked, the one in the editor widget and the one the view
    // holds. If just one were emptied, the old answer could be recorded for the next question or
    // come back on a later refresh.
    QTRY_COMPARE(f.find<QPlainTextEdit>("answerEditor")->toPlainText(), QString());
    QCOMPARE(f.view->answer(), QString());
    QTRY_VERIFY(f.find<AnswerTextEdit>("answerEditor")->isPlaceholderShown());
    QVERIFY(!f.find("answerButton")->isEnabled());
    // The next question takes its place and the first mark turns into a check.
    QVERIFY(f.store->day().current() != asked);
    QCOMPARE(f.find<QuestionCard>("questionCard")->questionText(), f.store->day().current()->text);
    // One mark for each of the day's three questions: the first answered, two still open.
    QCOMPARE(f.find("progressMarks")->property("marks").toStringList(),
             (QStringList{QStringLiteral("✓"), QStringLiteral("?"), QStringLiteral("?")}));
}

void TestPopoverView::returnInsertsLineBreakAndCtrlReturnAnswers()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    // press sends its keys to the focused widget, so the editor must have the focus before Return
    // can mean a line break.
    QTRY_COMPARE(QApplication::focusWidget(), f.find("answerEditor"));
    type(f, QStringLiteral("first"));
    // Without the explicit NoModifier this would be Ctrl+Return and would record "first" as the
    // whole answer.
    press(f, Qt::Key_Return, Qt::NoModifier);
    type(f, QStringLiteral("second"));
    QCOMPARE(f.view->answer(), QStringLiteral("first\nsecond"));
    QCOMPARE(historyOf(*f.store).size(), 0);

    press(f, Qt::Key_Return);
    QCOMPARE(historyOf(*f.store).size(), 1);
    QCOMPARE(historyOf(*f.store).last().answer, QStringLiteral("first\nsecond"));
    QTRY_COMPARE(f.view->answer(), QString());
}

void TestPopoverView::nothingRecordedKeepsTheText()
{
    // The question goes away between typing and pressing: nothing is recorded, nothing lost.
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    type(f, QStringLiteral("kept"));
    auto *button = f.find<CapsuleButton>("answerButton");
    QTRY_VERIFY(button->isEnabled());
    // Answers everything behind the panel's back, straight through the day. No event is processed
    // between this loop and the click below, so the panel is pressed in the state it had while the
    // question was still open.
    while (f.store->day().current())
        f.store->day().submitAnswer(QStringLiteral("elsewhere"));
    // Pressed directly and not through the click helper. The handler has to notice by itself that
    // there is no question left; it must then neither open the browser nor empty the editor.
    button->click();
    QCOMPARE(f.opener.opened.size(), 0);
    QCOMPARE(f.view->answer(), QStringLiteral("kept"));
}

void TestPopoverView::skipEmptiesTheEditor_data()
{
    QTest::addColumn<bool>("spareQuestions");
    QTest::newRow("a question to swap in") << true;
    QTest::newRow("nothing to swap in") << false;
}

void TestPopoverView::skipEmptiesTheEditor()
{
    QFETCH(bool, spareQuestions);
    PanelFixture f;
    if (spareQuestions) {
        f.writeSmallBank();
    } else {
        // One question per subject fills the day's three and leaves no spare. Skipping then has
        // nothing to put in place of the current question.
        f.writeBank(QStringLiteral("biology"), {QStringLiteral("Only biology")});
        f.writeBank(QStringLiteral("history"), {QStringLiteral("Only history")});
        f.writeBank(QStringLiteral("philosophy"), {QStringLiteral("Only philosophy")});
    }
    QVERIFY(f.start());
    // Kept as a copy to compare with after the skip, since current() may give another question by
    // then.
    const Question before = *f.store->day().current();
    type(f, QStringLiteral("half an answer"));
    click(f, f.find("skipButton"));
    QTRY_COMPARE(f.find<QPlainTextEdit>("answerEditor")->toPlainText(), QString());
    QCOMPARE(f.view->answer(), QString());
    // With spares the question must differ afterwards, without them it must be the same one. The
    // editor is emptied in both cases, no answer is recorded, and the question screen stays.
    QCOMPARE(*f.store->day().current() != before, spareQuestions);
    QCOMPARE(f.find<QuestionCard>("questionCard")->questionText(), f.store->day().current()->text);
    QCOMPARE(historyOf(*f.store).size(), 0);
    QCOMPARE(f.view->screen(), Screen::Question);
}

void TestPopoverView::restoredDraftIsTypedOnAtItsEnd()
{
    PanelFixture f;
    f.writeSmallBank();
    {
        // A session of its own on the fixture's environment stands for an earlier run. The inner
        // scope matters: it has to be destroyed before start(), so that its draft is written by
        // the time the panel reads it.
        Session earlier(f.environment());
        earlier.draft().keep(QStringLiteral("Secured"));
    } // quits: the draft is on disk
    QVERIFY(f.start());
    auto *editor = f.find<QPlainTextEdit>("answerEditor");
    QCOMPARE(editor->toPlainText(), QStringLiteral("Secured"));
    // The panel focuses the editor by itself. The keys that follow show where the cursor was put:
    // at the start of the text they would give " bySecured".
    QTRY_VERIFY(editor->hasFocus());
    type(f, QStringLiteral(" by"));
    QCOMPARE(editor->toPlainText(), QStringLiteral("Secured by"));
    // The typing has to reach the session's draft too, not just the editor, or the next start
    // would bring back the shorter text.
    QCOMPARE(f.store->draft().text(), QStringLiteral("Secured by"));
}

void TestPopoverView::answerSurvivesLookingBackAndHistory()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    type(f, QStringLiteral("one"));
    click(f, f.find("answerButton"));
    // Typed for the second question, after one answer is on record. Without that record there
    // would be nothing to look back at.
    type(f, QStringLiteral("draft in progress"));

    press(f, Qt::Key_BracketLeft);
    QTRY_COMPARE(f.view->screen(), Screen::LookingBack);
    press(f, Qt::Key_BracketRight);
    QTRY_COMPARE(f.view->screen(), Screen::Question);
    // Looking back hides the editor but must not rebuild or clear it. The same holds for the way
    // through the history screen below, where the view's own copy is compared as well.
    QCOMPARE(f.find<QPlainTextEdit>("answerEditor")->toPlainText(), QStringLiteral("draft in progress"));

    click(f, f.find("historyButton"));
    QTRY_COMPARE(f.view->screen(), Screen::History);
    click(f, f.find("historyButton"));
    QTRY_COMPARE(f.view->screen(), Screen::Question);
    QCOMPARE(f.find<QPlainTextEdit>("answerEditor")->toPlainText(), QStringLiteral("draft in progress"));
    QCOMPARE(f.view->answer(), QStringLiteral("draft in progress"));

    // The text also stays when the question under it changes.
    f.store->day().skipQuestion();
    // The skip above goes to the day and not through the panel's Skip button. The button empties
    // the editor, while a change from outside must leave alone what the user is typing.
    f.settle();
    QCOMPARE(f.view->answer(), QStringLiteral("draft in progress"));
}

void TestPopoverView::draftWithThePanel_data()
{
    // Two outcomes are told apart: whether draft.json still holds the text and whether the editor
    // does. A skip in the panel clears both, one from outside drops the file's draft and keeps the
    // editor, and asking for an additional question keeps both because the current question stays.
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("draftKept"); // on disk, under the question it was typed under
    QTest::addColumn<bool>("editorKeeps");
    QTest::newRow("answered in the panel") << "panel answer" << false << false;
    QTest::newRow("skipped in the panel") << "panel skip" << false << false;
    // The automation hook runs the day's own skip and answer: the editor is the panel's, the
    // draft went with its question.
    QTest::newRow("skipped by the automation hook") << "skip" << false << true;
    QTest::newRow("answered by the automation hook") << "answer" << false << true;
    QTest::newRow("another question asked for") << "another" << true << true;
    QTest::newRow("a revisit asked for") << "revisit" << true << true;
    QTest::newRow("a new day") << "new day" << false << true;
}

// The half-typed answer on disk belongs to the question it was typed under, whoever moves on.
void TestPopoverView::draftWithThePanel()
{
    QFETCH(QString, step);
    QFETCH(bool, draftKept);
    QFETCH(bool, editorKeeps);
    PanelFixture f;
    f.writeSmallBank();
    // Answered ten days ago: due for a revisit today.
    f.writeState({record(QStringLiteral("history:1"), QStringLiteral("Who was Hammurabi?"), QStringLiteral("a king"),
                         march7Noon - 10 * oneDay)});
    QVERIFY(f.start());
    // The earlier record may arrive after the start, and the revisit step needs it: without it no
    // question would be due.
    QVERIFY(historyArrives(*f.store));
    // Taken before the step runs, since most steps move current() on. The draft on disk is
    // compared with this id later.
    const QString typedUnder = f.store->day().current()->id;
    const QString draftPath = f.dataFolder() + QLatin1String("/Oxlet/draft.json");
    type(f, QStringLiteral("half an answer"));

    DaySession &day = f.store->day();
    if (step == QLatin1String("panel answer")) {
        click(f, f.find("answerButton"));
    } else if (step == QLatin1String("panel skip")) {
        click(f, f.find("skipButton"));
    } else if (step == QLatin1String("skip")) {
        day.skipQuestion();
    } else if (step == QLatin1String("answer")) {
        // The check on recorded makes sure that the step really happened. An answer that was
        // turned down would leave the draft in place for a different reason.
        QVERIFY(day.recordAnswer(QStringLiteral("the hook's answer")).recorded);
    } else if (step == QLatin1String("another")) {
        day.askAnother();
    } else if (step == QLatin1String("revisit")) {
        QVERIFY(day.dueRevisit().has_value());
        day.revisitOne();
    } else if (step == QLatin1String("new day")) {
        // The clock goes first, so that checkDay finds a new day when it is called. Moving the
        // clock does not by itself tell the day anything.
        f.clock->now += oneDay;
        day.checkDay();
    }
    f.settle();
    // Past the second after the last keystroke, and after whatever that wrote.
    QVERIFY(f.store->persistence().draftFile().flush(5000));

    // Read from the file itself and not from the running session, whose draft in memory could
    // differ from what was written. No entry means that there is no draft left to restore.
    const std::optional<AnswerDraft::Entry> onDisk = AnswerDraft::read(draftPath);
    QCOMPARE(onDisk.has_value(), draftKept);
    if (draftKept) {
        QCOMPARE(onDisk->questionId, typedUnder);
        QCOMPARE(onDisk->text, QStringLiteral("half an answer"));
    }
    QCOMPARE(f.view->answer(), editorKeeps ? QStringLiteral("half an answer") : QString());
    // Nor does a draft come back for a question the text was not typed under.
    Session again(f.environment());
    // A second session starts from the same data as a restart would. After "another" it finds the
    // question the text was typed under and restores it; after "new day" it has to start with an
    // empty draft.
    QCOMPARE(again.draft().text(), draftKept ? QStringLiteral("half an answer") : QString());
}

void TestPopoverView::editorIsFocusedWhenQuestionComesIntoView()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    QWidget *editor = f.find("answerEditor");
    QTRY_COMPARE(QApplication::focusWidget(), editor);
    // Asks the view as well as Qt, because the view keeps its own idea of whether the editor has
    // the focus, and the two have to agree. It may lag by a refresh when the focus leaves or
    // returns, hence the waits below.
    QVERIFY(f.view->editorFocused());

    type(f, QStringLiteral("one"));
    click(f, f.find("answerButton"));
    click(f, f.find("historyButton"));
    QTRY_VERIFY(!editor->isVisible());
    // The focus stays with the panel rather than moving on to the checkbox, where a Space
    // would flip start at login.
    QCOMPARE(QApplication::focusWidget(), f.view);
    QTRY_VERIFY(!f.view->editorFocused());
    click(f, f.find("historyButton"));
    QTRY_COMPARE(QApplication::focusWidget(), editor);
    QTRY_VERIFY(f.view->editorFocused());

    // Showing the panel again gives the editor the focus, whatever had it before; it takes
    // the keyboard as soon as the window is active.
    f.find("footer")->setFocus();
    // The focus is first moved somewhere harmless and confirmed there. Otherwise the editor could
    // pass the last check simply by never having lost it.
    QTRY_COMPARE(QApplication::focusWidget(), f.find("footer"));
    f.window->hide();
    f.window->show();
    // The window's own focus widget is compared here, not the application's.
    // QApplication::focusWidget() is null while no window of the application is active, which can
    // be so just after show().
    QTRY_COMPARE(f.window->focusWidget(), editor);
}

void TestPopoverView::typingAfterAClickLandsInTheEditor_data()
{
    // The action clicked with the mouse, by the button's object name; what comes before it.
    QTest::addColumn<QString>("button");
    // How many questions are answered before the click. The done card and its buttons need all
    // three; a notice needs one answer whose browser call failed.
    QTest::addColumn<int>("answeredFirst");
    QTest::addColumn<bool>("browserFails");
    QTest::newRow("Skip") << QStringLiteral("skipButton") << 0 << false;
    QTest::newRow("Answer & discuss") << QStringLiteral("answerButton") << 0 << false;
    QTest::newRow("Ask me another") << QStringLiteral("askAnotherButton") << 3 << false;
    QTest::newRow("Revisit one") << QStringLiteral("revisitButton") << 3 << false;
    QTest::newRow("a notice's Copy again") << QStringLiteral("noticeAction") << 1 << true;
    QTest::newRow("a notice's dismiss") << QStringLiteral("noticeDismiss") << 1 << true;
}

void TestPopoverView::typingAfterAClickLandsInTheEditor()
{
    QFETCH(QString, button);
    QFETCH(int, answeredFirst);
    QFETCH(bool, browserFails);
    PanelFixture f;
    f.writeSmallBank();
    // Due for a revisit, so that the done card offers one.
    AnswerRecord missed = record(QStringLiteral("biology:1"), QStringLiteral("What is a gene?"),
                                 QStringLiteral("Something in the blood."), f.clock->now - 3 * oneDay);
    // With this verdict and an age of three days the record is due again, which the revisit row
    // relies on: its button has to be there once the day is done.
    missed.verdict = Verdict::Missed;
    f.writeState({missed});
    // A failing opener is what brings up the notice with its two buttons. It must be set before
    // the first answer is given.
    f.opener.succeeds = !browserFails;
    QVERIFY(f.start());
    for (int i = 0; i < answeredFirst; ++i) {
        type(f, QStringLiteral("answer %1").arg(i));
        click(f, f.find("answerButton"));
    }
    // The answer button is disabled while the editor is blank, so this row needs a text before the
    // button can be clicked. The other rows click with an empty editor.
    if (button == QLatin1String("answerButton"))
        type(f, QStringLiteral("an answer"));

    QWidget *target = f.find(qPrintable(button));
    if (button.startsWith(QLatin1String("notice")))
        target = f.find("handOffNotice")->findChild<QWidget *>(button);
    // Waited for, since the done card and the notice appear with the refresh after the last
    // answer. The null check covers a notice without the button asked for.
    QTRY_VERIFY(target && target->isVisible());
    click(f, target);
    QTRY_COMPARE(f.view->screen(), Screen::Question);

    // Typed at whatever has the keyboard now, as a user's keys are.
    QTest::keyClicks(nullptr, QStringLiteral("typed next"));
    // Exactly this text: a button that kept the focus would have swallowed the letters, and a
    // Space sent to a focused button would have pressed it. Equality also shows that an answer
    // given just before left nothing behind.
    QCOMPARE(f.find<QPlainTextEdit>("answerEditor")->toPlainText(), QStringLiteral("typed next"));
    QTRY_COMPARE(f.view->answer(), QStringLiteral("typed next"));
}

void TestPopoverView::lookBackStates_data()
{
    // stepsBack is how often Ctrl+[ is pressed and back is where that leads. The position stops at
    // the number of records, so four presses on three records still give 3, with the back button
    // disabled from there on.
    QTest::addColumn<int>("stepsBack");
    QTest::addColumn<int>("back");
    QTest::addColumn<bool>("backEnabled");
    QTest::addColumn<bool>("forwardShown");
    QTest::addColumn<QString>("shownAnswer");

    // Three records: "a1" oldest, "a3" newest.
    QTest::newRow("not looking back") << 0 << 0 << true << false << QString();
    QTest::newRow("newest record") << 1 << 1 << true << true << QStringLiteral("a3");
    QTest::newRow("middle record") << 2 << 2 << true << true << QStringLiteral("a2");
    QTest::newRow("oldest record") << 3 << 3 << false << true << QStringLiteral("a1");
    QTest::newRow("past the oldest") << 4 << 3 << false << true << QStringLiteral("a1");
}

void TestPopoverView::lookBackStates()
{
    QFETCH(int, stepsBack);
    QFETCH(int, back);
    QFETCH(bool, backEnabled);
    QFETCH(bool, forwardShown);
    QFETCH(QString, shownAnswer);

    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    for (const char *a : {"a1", "a2", "a3"}) {
        type(f, QLatin1String(a));
        click(f, f.find("answerButton"));
    }
    // The three answers use up the day, so position 0 means the done card in this test and not an
    // open question.
    QTRY_COMPARE(f.view->screen(), Screen::DoneForToday);
    for (int i = 0; i < stepsBack; ++i)
        press(f, Qt::Key_BracketLeft);

    QTRY_COMPARE(f.view->back(), back);
    // Position 0 is today and 1 is the newest record. The screen follows from the position alone
    // here, because the history screen is closed.
    QCOMPARE(f.view->screen(), back == 0 ? Screen::DoneForToday : Screen::LookingBack);
    auto *backButton = f.find<PlainButton>("backButton");
    QVERIFY(backButton->isVisible());
    QCOMPARE(backButton->isEnabled(), backEnabled);
    QCOMPARE(f.find("forwardButton")->isVisible(), forwardShown);
    if (back > 0) {
        QCOMPARE(f.find<AnswerBox>("answerBox")->answer(), shownAnswer);
        // Safe to take apart only inside this branch: at position 0 there is no record to look
        // back at. The card, the answer and the date must all come from this one record.
        const AnswerRecord r = *f.view->lookBackRecord();
        QCOMPARE(f.find<QuestionCard>("lookBackCard")->questionText(), r.question);
        QCOMPARE(f.find<QLabel>("answerDate")->text(),
                 DateText::abbreviatedDateTime(DateText::fromReferenceDate(r.date)));
    }

    // Forward (button or Ctrl+]) walks back to today, one step at a time.
    for (int i = back; i > 0; --i) {
        // Alternates between key and button so that both are tried on one walk. From position 3 it
        // goes by key to 2, by button to 1 and by key to 0; from position 1 the key alone is used.
        if (i % 2)
            press(f, Qt::Key_BracketRight);
        else
            click(f, f.find("forwardButton"));
        QTRY_COMPARE(f.view->back(), i - 1);
    }
    QCOMPARE(f.view->screen(), Screen::DoneForToday);
    QVERIFY(!f.find("forwardButton")->isVisible());
    // One step more than there is. The position must stop at 0 and not become negative.
    press(f, Qt::Key_BracketRight);
    QCOMPARE(f.view->back(), 0);
}

void TestPopoverView::lookBackNeedsHistory()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    QVERIFY(!f.find("lookBackControls")->isVisible());
    // With no records the shortcut must be as dead as the hidden button. A position of 1 here
    // would point at a record that does not exist.
    press(f, Qt::Key_BracketLeft);
    QCOMPARE(f.view->back(), 0);
    QCOMPARE(f.view->screen(), Screen::Question);

    // One record: the controls appear; stepping back to it disables the back button.
    type(f, QStringLiteral("first"));
    click(f, f.find("answerButton"));
    QTRY_VERIFY(f.find("lookBackControls")->isVisible());
    press(f, Qt::Key_BracketLeft);
    QTRY_COMPARE(f.view->screen(), Screen::LookingBack);
    // One record means that position 1 is already the oldest, so there is nothing further back.
    QVERIFY(!f.find("backButton")->isEnabled());
    press(f, Qt::Key_BracketRight);
    QTRY_COMPARE(f.view->screen(), Screen::Question);

    // The tooltips name the shortcut the way the platform writes it ("Ctrl+[" here, "⌘[" on macOS).
    auto native = [](QKeyCombination keys) { return QKeySequence(keys).toString(QKeySequence::NativeText); };
    QWidget *backButton = f.find("backButton");
    QCOMPARE(backButton->toolTip(),
             QStringLiteral("Previous question and your answer (%1)").arg(native(Qt::CTRL | Qt::Key_BracketLeft)));
    // The accessible name leaves the shortcut out, unlike the tooltip. Both are checked because a
    // change to one does not show in the other.
    QCOMPARE(backButton->accessibleName(), QStringLiteral("Previous question and your answer"));
    QCOMPARE(f.find("forwardButton")->toolTip(), QStringLiteral("Forward (%1)").arg(native(Qt::CTRL | Qt::Key_BracketRight)));
    QCOMPARE(f.find("forwardButton")->accessibleName(), QStringLiteral("Forward"));
    QCOMPARE(f.find("answerButton")->toolTip(),
             QStringLiteral("Saves your answer and opens the chat assistant for a quick verdict and the answer (%1)")
                 .arg(native(Qt::CTRL | Qt::Key_Return)));
    QCOMPARE(f.find("skipButton")->toolTip(),
             QStringLiteral("Swap in a different question — doesn't use up one of today's three"));

    // Open history: no controls, so the shortcuts do nothing.
    click(f, f.find("historyButton"));
    QTRY_VERIFY(!f.find("lookBackControls")->isVisible());
    press(f, Qt::Key_BracketLeft);
    QCOMPARE(f.view->back(), 0);
}

void TestPopoverView::historyDecodedForItsFirstReader_data()
{
    // Each row makes a different screen the first to ask for the records: none of them, the
    // look-back card or the history list. The result must not depend on which one comes first.
    QTest::addColumn<QString>("step");
    QTest::addColumn<Screen>("screen");
    QTest::newRow("today's question") << QString() << Screen::Question;
    QTest::newRow("looking back") << QStringLiteral("back") << Screen::LookingBack;
    QTest::newRow("history") << QStringLiteral("history") << Screen::History;
}

void TestPopoverView::historyDecodedForItsFirstReader()
{
    QFETCH(QString, step);
    QFETCH(Screen, screen);
    PanelFixture f;
    f.writeSmallBank();
    // Records are written oldest first, the order of the history itself. Looking back once must
    // therefore give the last one in the list, "newest".
    f.writeState({record("history:0", "When did Rome fall?", "older", march7Noon - 3 * oneDay),
                  record("biology:0", "What do mitochondria do?", "newest", march7Noon - 2 * oneDay)});
    QVERIFY(f.start());
    QTRY_COMPARE(f.view->screen(), Screen::Question);
    // The first screen shows the counts the start knew, whether the records are here yet or not.
    QVERIFY(f.find("backButton")->isEnabled());
    if (step == QLatin1String("back"))
        press(f, Qt::Key_BracketLeft);
    else if (step == QLatin1String("history"))
        click(f, f.find("historyButton"));
    QTRY_COMPARE(f.view->screen(), screen);
    // The screen may already have changed while the records are still being read, so its contents
    // are compared only after they have arrived.
    QVERIFY(historyArrives(*f.store));
    if (screen == Screen::History)
        QTRY_COMPARE(f.view->findChild<HistoryList *>()->model()->rowCount(), 2);
    if (screen == Screen::LookingBack)
        QCOMPARE(f.find<AnswerBox>("answerBox")->answer(), QStringLiteral("newest"));
}

void TestPopoverView::lookBackReachesEarlierDaysAndDuplicates()
{
    PanelFixture f;
    f.writeSmallBank();
    const qint64 day = oneDay;
    // Both records carry the same question id. Looking back has to step through records and not
    // through questions, or "monday" and "tuesday" would fall together.
    f.writeState({record("biology:0", "What do mitochondria do?", "monday", march7Noon - 2 * day),
                  record("biology:0", "What do mitochondria do?", "tuesday", march7Noon - day)});
    QVERIFY(f.start());
    type(f, QStringLiteral("today"));
    click(f, f.find("answerButton"));

    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        press(f, Qt::Key_BracketLeft);
        QTRY_COMPARE(f.view->back(), i + 1);
        seen << f.find<AnswerBox>("answerBox")->answer();
    }
    // Newest first across the days: position 1 is today's answer, 2 is Tuesday's and 3 is
    // Monday's. The card still shows the last of these, two days before March 7, which is why the
    // date below begins with "Mar 5, 2025".
    QCOMPARE(seen, (QStringList{"today", "tuesday", "monday"}));
    QVERIFY(f.find<QLabel>("answerDate")->text().startsWith(QLatin1String("Mar 5, 2025")));
}

void TestPopoverView::linkBackLabel()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    type(f, QStringLiteral("one"));
    click(f, f.find("answerButton"));
    press(f, Qt::Key_BracketLeft);
    // The same button is used through the whole test, and its text changes with what lies at
    // position 0: an open question here, the finished day further down.
    auto *link = f.find<PlainButton>("linkBackButton");
    QTRY_VERIFY(link->isVisible());
    QCOMPARE(link->text(), QStringLiteral("Back to the current question →"));
    click(f, link);
    QTRY_COMPARE(f.view->back(), 0);
    QCOMPARE(f.view->screen(), Screen::Question);

    answerAll(f);
    press(f, Qt::Key_BracketLeft);
    press(f, Qt::Key_BracketLeft);
    // From position 2 the link must go to 0 in one click, where the forward button would need two.
    QTRY_COMPARE(f.view->back(), 2);
    QCOMPARE(link->text(), QStringLiteral("Back to today →"));
    click(f, link);
    QTRY_COMPARE(f.view->back(), 0);
    QCOMPARE(f.view->screen(), Screen::DoneForToday);
}

void TestPopoverView::answerBoxScrollsOnlyWhenTall_data()
{
    // The row with 30 lines is taller than the box allows and the one with 4 is not. Both stay
    // well away from the limit, so a small difference in font height does not change the expected
    // result.
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("scrolling");
    QTest::newRow("one line") << 1 << false;
    QTest::newRow("a few lines") << 4 << false;
    QTest::newRow("many lines") << 30 << true;
}

void TestPopoverView::answerBoxScrollsOnlyWhenTall()
{
    QFETCH(int, lines);
    QFETCH(bool, scrolling);
    PanelFixture f;
    f.writeSmallBank();
    QStringList text;
    for (int i = 1; i <= lines; ++i)
        text << QStringLiteral("Line %1 of the answer").arg(i);
    f.writeState({record("history:0", "When did Rome fall?", text.join(QLatin1Char('\n')), march7Noon - oneDay)});
    QVERIFY(f.start());
    press(f, Qt::Key_BracketLeft);
    QTRY_COMPARE(f.view->screen(), Screen::LookingBack);

    auto *box = f.find<AnswerBox>("answerBox");
    // Waited for, because whether the text fits is known only once the box has been given its
    // width and laid out.
    QTRY_COMPARE(box->isScrolling(), scrolling);
    QWidget *plain = f.find("answerText");
    auto *scroll = f.find<QScrollArea>("answerScroll");
    QCOMPARE(plain->isVisible(), !scrolling);
    QCOMPARE(scroll->isVisible(), scrolling);
    // Two widgets can show the answer, a plain label and a scroll area with a label of its own,
    // and just one of them is visible. The height limit is checked on that one.
    QWidget *shown = scrolling ? static_cast<QWidget *>(scroll) : plain;
    QVERIFY(shown->height() <= AnswerBox::maximumTextHeight);
    if (scrolling) {
        // A long text uses the full height allowed, and the scroll bar must have somewhere to go:
        // a maximum above 0 means that part of the text lies outside the visible area.
        QCOMPARE(scroll->height(), AnswerBox::maximumTextHeight);
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    }
    // Selectable, so it can be copied.
    auto *label = f.find<QLabel>(scrolling ? "answerScrolledText" : "answerText");
    QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(label->text(), text.join(QLatin1Char('\n')));
}

void TestPopoverView::historyNewestFirstWithDuplicateIds()
{
    PanelFixture f;
    f.writeSmallBank();
    const qint64 day = oneDay;
    // The first and last records share an id. The list must show three rows and keep both answers
    // apart, so neither the model nor the view may use the id as a key.
    f.writeState({record("history:0", "When did Rome fall?", "476", march7Noon - 2 * day),
                  record("biology:1", "What is a gene?", "A stretch of DNA", march7Noon - day),
                  record("history:0", "When did Rome fall?", "476, in the West", march7Noon)});
    QVERIFY(f.start());
    click(f, f.find("historyButton"));
    auto *list = f.find<QListView>("historyList");
    QTRY_VERIFY(list->isVisible());
    // Checks the model against Qt's rules for item models now and at each of its signals while the
    // tester lives, and reports a breach as a test failure.
    QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    QAbstractItemModel *model = list->model();
    QCOMPARE(model->rowCount(), 3);
    QStringList answers, ids;
    for (int row = 0; row < 3; ++row) {
        answers << model->index(row, 0).data(HistoryModel::AnswerRole).toString();
        // The subject shown is the part of the id before the colon: "biology:1" gives "biology".
        ids << model->index(row, 0).data(HistoryModel::SubjectRole).toString();
    }
    QCOMPARE(answers, (QStringList{"476, in the West", "A stretch of DNA", "476"}));
    QCOMPARE(ids, (QStringList{"history", "biology", "history"}));
    QVERIFY(!f.find("historyEmpty")->isVisible());
    // The area has a fixed height, so that three cards already need the scroll bar checked on the
    // next line.
    QCOMPARE(f.find("historyScreen")->height(), HistoryList::areaHeight);
    QVERIFY(list->verticalScrollBar()->isVisible());

    // Every card is a row of its own, newest at the top.
    const QRect first = list->visualRect(model->index(0, 0));
    const QRect second = list->visualRect(model->index(1, 0));
    QVERIFY(first.isValid() && second.isValid());
    QVERIFY(first.bottom() < second.top());
    // The newest card touches the top edge, which also shows that the list opens scrolled to its
    // beginning. The strict comparison above leaves no overlap between neighbouring cards.
    QCOMPARE(first.top(), 0);
}

void TestPopoverView::historyEmptyState()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    click(f, f.find("historyButton"));
    QWidget *empty = f.find("historyEmpty");
    QTRY_VERIFY(empty->isVisible());
    // Read through the property system, so the check does not depend on which widget class shows
    // the message.
    QCOMPARE(empty->property("text").toString(),
             QStringLiteral("Nothing answered yet — your past questions and answers will live here."));
    QVERIFY(!f.find("historyList")->isVisible());
}

void TestPopoverView::historyShowsNewRecordWhileOpen()
{
    PanelFixture f;
    f.writeSmallBank();
    f.writeState({record("history:1", "Who was Hammurabi?", "A king", march7Noon - oneDay)});
    QVERIFY(f.start());
    click(f, f.find("historyButton"));
    auto *list = f.find<QListView>("historyList");
    QTRY_VERIFY(list->isVisible());
    // Kept alive over the insertion below. A row added without the matching begin and end signals
    // would be reported even if the final count were right.
    QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    // An answer from outside the panel (the automation hook) while the list is open.
    f.store->day().submitAnswer(QStringLiteral("From the hook"));
    // The new record goes in at row 0 and the older one moves down, since the list is newest first
    // while the history grows at its end.
    QTRY_COMPARE(list->model()->rowCount(), 2);
    QCOMPARE(list->model()->index(0, 0).data(HistoryModel::AnswerRole).toString(), QStringLiteral("From the hook"));
    QCOMPARE(f.find<PlainButton>("historyButton")->text(), QStringLiteral("← Back"));

    // "Export…" asks the shell, which runs the dialog.
    click(f, f.find("exportButton"));
    QCOMPARE(f.actions.exports, 1);
}

void TestPopoverView::historyLetsGoWhenLeft()
{
    PanelFixture f;
    f.writeSmallBank();
    f.writeState({record("history:1", "Who was Hammurabi?", "A king", march7Noon - 2 * oneDay),
                  record("biology:1", "What is a gene?", "A stretch of DNA", march7Noon - oneDay)});
    QVERIFY(f.start());
    // Lets the start finish first. Until then something may still hold the list that was just
    // read, and the next check would fail for that reason.
    f.settle();
    // QList shares its data between copies, and isDetached() is true while nobody else holds the
    // same data. It tells here whether the history screen still has a copy. Appending to a shared
    // list first copies all of its records, which is the cost this test guards against.
    QVERIFY(f.store->history().isDetached());

    // Shown, the screen shares the Session's list; left, it holds none of it, so the next answer
    // does not copy the history.
    click(f, f.find("historyButton"));
    auto *list = f.find<QListView>("historyList");
    QTRY_VERIFY(list->isVisible());
    // False while the screen is shown proves that the list is shared and not duplicated for
    // display. It also shows that the check can tell the two states apart.
    QVERIFY(!f.store->history().isDetached());
    click(f, f.find("historyButton"));
    QTRY_VERIFY(!list->isVisible());
    QTRY_VERIFY(f.store->history().isDetached());

    // Shown again, it has the records back.
    click(f, f.find("historyButton"));
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(list->model()->rowCount(), 2);

    // The panel closed on the history: an answer from the automation hook is not copied, and
    // the list has it when the panel opens again.
    f.window->hide();
    // Hiding the window has to release the records even though the history screen remains the
    // current one. Leaving the screen and closing the panel are separate paths to the same result.
    QTRY_VERIFY(f.store->history().isDetached());
    f.store->day().submitAnswer(QStringLiteral("From the hook"));
    f.settle();
    // Two written records and the one from the hook. The history is still unshared on the next
    // line, so a hidden panel has not picked up the change.
    QCOMPARE(f.store->history().size(), 3);
    QVERIFY(f.store->history().isDetached());
    f.window->show();
    // No button is pressed after show(): the panel opens on the history screen again and must
    // fetch the current records by itself, the new one included.
    QTRY_COMPARE(list->model()->rowCount(), 3);
    QCOMPARE(list->model()->index(0, 0).data(HistoryModel::AnswerRole).toString(), QStringLiteral("From the hook"));
    QVERIFY(!f.store->history().isDetached());
}

void TestPopoverView::footerHistoryButton()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    auto *button = f.find<PlainButton>("historyButton");
    const QString tooltip = QStringLiteral("Every question you've answered, with your answers");
    QCOMPARE(button->text(), QStringLiteral("History (0)"));
    // The tooltip describes the button in its closed state and stays the same when the text turns
    // to "← Back", so it is compared again after the click.
    QCOMPARE(button->toolTip(), tooltip);

    type(f, QStringLiteral("one"));
    click(f, f.find("answerButton"));
    QTRY_COMPARE(button->text(), QStringLiteral("History (1)"));

    click(f, button);
    QTRY_COMPARE(button->text(), QStringLiteral("← Back"));
    QCOMPARE(button->toolTip(), tooltip);
    click(f, button);
    QTRY_COMPARE(button->text(), QStringLiteral("History (1)"));
    QCOMPARE(f.view->screen(), Screen::Question);
}

void TestPopoverView::footerActions()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    auto *quit = f.find<PlainButton>("quitButton");
    QCOMPARE(quit->text(), QStringLiteral("Quit"));
    QVERIFY(quit->toolTip().isEmpty());
    QCOMPARE(f.find("moreButton")->accessibleName(), QStringLiteral("More"));

    // The rarer settings are in the "⋯" menu, the reminder only where there is one to set.
    QStringList items;
    // A separator is listed as a dash and a hidden action as an empty string, which is removed
    // afterwards. The expected list thus holds what a user sees, while an action that is merely
    // hidden, like the reminder, does not disturb it.
    for (QAction *action : f.find<FooterRow>("footer")->menu()->actions())
        items.append(action->isSeparator() ? QStringLiteral("—") : action->isVisible() ? action->text() : QString());
    items.removeAll(QString());
    QCOMPARE(items, (QStringList{QStringLiteral("Start at login"), QStringLiteral("—"), QStringLiteral("Check for updates…")}));
    // The helper reports false for an item that cannot be chosen. The same helper gives true for
    // visible items further down, so the false here is a statement about the reminder.
    QVERIFY(!f.chooseMenuItem("reminderAction"));

    // Nothing installs itself: the tooltip names where a new version comes from.
    QAction *updates = f.menuItem("updatesAction");
    QCOMPARE(updates->toolTip(), QStringLiteral("Updates come from your package manager"));
    FooterRow withFeed;
    // A footer outside any panel is enough for the other wording, since the tooltip depends on
    // this setting alone.
    withFeed.setUpdatesFromFeed(true);
    QCOMPARE(withFeed.menu()->findChild<QAction *>(QStringLiteral("updatesAction"))->toolTip(),
             QStringLiteral("A new version is offered on its download page; nothing installs itself"));

    QVERIFY(f.chooseMenuItem("updatesAction"));
    QCOMPARE(f.actions.updateChecks, 1);
    // Each counter is compared after both actions, so an item wired to the wrong action fails even
    // when its own count looks right.
    QCOMPARE(f.actions.quits, 0);
    click(f, quit);
    QCOMPARE(f.actions.quits, 1);
    QCOMPARE(f.actions.updateChecks, 1);

    // What another part of the app adds comes above "Check for updates…", in its order.
    QAction first(QStringLiteral("First added"));
    // These actions live on the stack and are declared after the fixture, so they are destroyed
    // before the panel. A QAction takes itself out of the widgets it was added to when it goes,
    // which leaves no dangling entry in the menu.
    QAction second(QStringLiteral("Second added"));
    first.setObjectName(QStringLiteral("firstAdded"));
    QSignalSpy triggered(&first, &QAction::triggered);
    f.view->addMenuAction(&first);
    f.view->addMenuAction(&second);
    const QList<QAction *> actions = f.find<FooterRow>("footer")->menu()->actions();
    QCOMPARE(actions.indexOf(&second), actions.indexOf(&first) + 1);
    // Strictly less than the index minus one, so at least one entry lies between the added items
    // and the update check; the separator has to stay below what is added.
    QVERIFY(actions.indexOf(&second) < actions.indexOf(updates) - 1);
    QVERIFY(f.chooseMenuItem("firstAdded"));
    QCOMPARE(triggered.count(), 1);
}

// Tab walks the controls in reading order, Shift+Tab back; Space and Return press; a toggle
// from outside a click (a screen reader's) asks like a click.
void TestPopoverView::keyboardWalk()
{
    PanelFixture f;
    f.writeSmallBank();
    f.writeState({record(QStringLiteral("biology:1"), QStringLiteral("What is a gene?"), QStringLiteral("DNA"), 1000)});
    QVERIFY(f.start());
    f.settle();
    QTRY_VERIFY(f.find("answerEditor")->hasFocus());
    // A disabled button is left out of the Tab order. The letter enables the answer button, and
    // the record written above brings up the back button; without either of them the walk would be
    // shorter.
    type(f, QStringLiteral("x"));
    const QStringList reading{QStringLiteral("answerEditor"), QStringLiteral("skipButton"), QStringLiteral("answerButton"),
                              QStringLiteral("historyButton"), QStringLiteral("moreButton"), QStringLiteral("quitButton"),
                              QStringLiteral("backButton"), QStringLiteral("answerEditor")};
    QStringList walked{QApplication::focusWidget()->objectName()};
    // The list ends where it begins, so seven presses of Tab go once round the panel. The first of
    // them also shows that Tab leaves the editor and is not typed into it.
    for (int i = 1; i < reading.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(walked, reading);
    QStringList back{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < reading.size(); ++i) {
        // Shift+Tab reaches a widget as Key_Backtab with the Shift modifier, and that is what has
        // to be sent here. A plain Tab key with Shift is not what Qt delivers.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        back.append(QApplication::focusWidget()->objectName());
    }
    // Walked backwards from the editor, the names come in the opposite order. Turned round, they
    // can be compared with the same list.
    std::reverse(back.begin(), back.end());
    QCOMPARE(back, reading);

    auto *history = f.find<PlainButton>("historyButton");
    history->setFocus(Qt::TabFocusReason);
    QTest::keyClick(history, Qt::Key_Return);
    QTRY_COMPARE(f.view->screen(), Screen::History);
    // The button keeps the focus when the screen changes, so the second key closes what the first
    // one opened. Return and Space are each tried once.
    QTest::keyClick(history, Qt::Key_Space);
    QTRY_COMPARE(f.view->screen(), Screen::Question);

    // Return on "⋯" opens its menu with the keyboard in it; Down and Return choose an item.
    auto *more = f.find<PlainButton>("moreButton");
    auto *menu = f.find<FooterRow>("footer")->menu();
    more->setFocus(Qt::TabFocusReason);
    QTest::keyClick(more, Qt::Key_Return);
    QTRY_VERIFY(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_Down);
    // The first Down lands on the first item, so the menu must open with none selected. The item
    // checked here is the one that Return then triggers.
    QCOMPARE(menu->activeAction(), f.menuItem("launchAtLoginAction"));
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(!menu->isVisible());
    QTRY_VERIFY(f.store->loginItem().enabled());
    QTRY_VERIFY(f.menuItem("launchAtLoginAction")->isChecked());

    // A screen reader's Press triggers the item: refused by the system, it shows what the Session holds.
    QAction *launch = f.menuItem("launchAtLoginAction");
    f.loginItems->registerSucceeds = false;
    // Back to off before the refusal is tried, since the menu item has just switched it on.
    f.store->loginItem().setEnabled(false);
    QTRY_VERIFY(!launch->isChecked());
    launch->trigger();
    // The first request came from the menu and the second from this trigger. Waiting for the count
    // makes sure that the system was really asked before the check mark is judged.
    QTRY_COMPARE(f.loginItems->requests.count(QStringLiteral("register")), 2);
    f.settle();
    // A checkable QAction flips its own mark when it is triggered. After a refusal the panel has
    // to set it back, or the menu would claim something that the session does not hold.
    QVERIFY(!launch->isChecked());
    QVERIFY(!f.store->loginItem().enabled());
}

void TestPopoverView::desktopTextSize_data()
{
    QTest::addColumn<qreal>("points");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("editorText");
    // The sizes scale with the points from the 9 pt default and are rounded: 14 / 9 gives 380 * 14
    // / 9 = 591 and 13 * 14 / 9 = 20. The factor is held between 0.8 and 2, so 6 pt gives 304 and
    // 10 where plain scaling would give 253 and 9, and 30 pt gives 760 and 26.
    QTest::newRow("default 9 pt") << 9.0 << 380 << 13;
    QTest::newRow("14 pt") << 14.0 << 591 << 20;
    QTest::newRow("16 pt") << 16.0 << 676 << 23;
    // Far ends: followed only so far, so the panel stays usable and on screen.
    QTest::newRow("6 pt") << 6.0 << 304 << 10;
    QTest::newRow("30 pt") << 30.0 << 760 << 26;
}

void TestPopoverView::desktopTextSize()
{
    QFETCH(qreal, points);
    QFETCH(int, width);
    QFETCH(int, editorText);
    // Set before the fixture exists, so that the panel is built at this size. The setting is
    // shared by the whole process.
    Typography::setDesktopPointSize(points);
    // Resets the size when the test is left, also when a failed check returns early. Declared
    // before the fixture, it runs after the panel is gone, so no living panel sees the change.
    auto restore = qScopeGuard([] { Typography::setDesktopPointSize(0); });
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    f.settle();
    QCOMPARE(f.view->width(), width);
    QCOMPARE(f.find("answerEditor")->font().pixelSize(), editorText);
    // Every control still fits its text and the panel fits a small laptop screen.
    for (const char *name : {"answerButton", "skipButton", "historyButton", "moreButton", "quitButton"}) {
        QWidget *w = f.find(name);
        QVERIFY2(w->width() >= w->sizeHint().width() && w->height() >= w->sizeHint().height(), name);
    }
    QVERIFY2(f.window->height() <= 760, qPrintable(QString::number(f.window->height())));
    type(f, QStringLiteral("one"));
    click(f, f.find("answerButton"));
    QTRY_COMPARE(historyOf(*f.store).size(), 1);
}

void TestPopoverView::launchAtLoginItem_data()
{
    QTest::addColumn<bool>("registers");
    QTest::addColumn<bool>("checkedAfter");
    QTest::newRow("registered") << true << true;
    QTest::newRow("refused by the system") << false << false;
}

void TestPopoverView::launchAtLoginItem()
{
    QFETCH(bool, registers);
    QFETCH(bool, checkedAfter);
    PanelFixture f;
    f.writeSmallBank();
    // Decides how the system will answer, and has to be in place before the item is chosen.
    f.loginItems->registerSucceeds = registers;
    QVERIFY(f.start());
    QAction *item = f.menuItem("launchAtLoginAction");
    QCOMPARE(item->text(), QStringLiteral("Start at login"));
    QVERIFY(item->isCheckable());
    QVERIFY(!item->isChecked());

    QVERIFY(f.chooseMenuItem("launchAtLoginAction"));
    QTRY_COMPARE(f.store->loginItem().enabled(), checkedAfter);
    // In the refused row the mark flips with the click and has to come back to unchecked. The wait
    // allows for that, and the comparison after settle() shows that it stays so.
    QTRY_COMPARE(item->isChecked(), checkedAfter);
    f.settle();
    QCOMPARE(item->isChecked(), f.store->loginItem().enabled());

    if (checkedAfter) {
        QVERIFY(f.chooseMenuItem("launchAtLoginAction"));
        QTRY_VERIFY(!item->isChecked());
        // Looks at the system's side as well: switching off must undo the registration and not
        // just clear the mark.
        QCOMPARE(f.loginItems->current, LoginItemStatus::NotRegistered);
    }
}

void TestPopoverView::launchAtLoginItemShowsItsCheckMark()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    auto *menu = f.view->findChild<QMenu *>(QStringLiteral("footerMenu"));
    QAction *item = f.menuItem("launchAtLoginAction");
    // The item's row as the open menu paints it.
    const auto shown = [&] {
        QTest::mouseClick(f.find("moreButton"), Qt::LeftButton);
        // QTRY_VERIFY contains a plain return, which does not compile in a lambda that returns a
        // QImage. Wrapped in a lambda without a result it can be used here.
        [&] { QTRY_VERIFY(menu->isVisible()); }();
        // Takes just the rectangle of this item, so a difference between two pictures comes from
        // this row and not from another part of the menu.
        const QImage row = menu->grab(menu->actionGeometry(item)).toImage();
        // Closed before the picture is returned, so that the item can be chosen and the menu
        // opened afresh for the second picture.
        menu->close();
        return row;
    };
    // The first column with anything drawn on the row's background.
    const auto firstInk = [](const QImage &row) {
        // One pixel near the left edge at half height serves as the background colour, so that
        // spot must be free of drawing.
        const QColor background = row.pixelColor(1, row.height() / 2);
        for (int x = 0; x < row.width(); ++x) {
            for (int y = 0; y < row.height(); ++y) {
                const QColor c = row.pixelColor(x, y);
                // The differences of the three channels are added up, and up to 60 counts as
                // background. A grey of 240 against 225 gives 45 and is passed over, against 215
                // it gives 75 and counts as drawn.
                if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                        + std::abs(c.blue() - background.blue()) > 60)
                    return x;
            }
        }
        return -1;
    };
    const QImage off = shown();
    QVERIFY(f.chooseMenuItem("launchAtLoginAction"));
    QTRY_VERIFY(f.store->loginItem().enabled());
    f.settle();
    QVERIFY(item->isChecked());
    const QImage on = shown();
    // Equal sizes come first: images of different size would also count as different on the next
    // line, without any check mark being painted.
    QCOMPARE(on.size(), off.size());
    QVERIFY2(on != off, "the checked item looks like the unchecked one");
    // Off too shows the box that a tick goes into, where on shows it ticked.
    QCOMPARE(firstInk(off), firstInk(on));
}

void TestPopoverView::marksAndTallyAfterExtraQuestion()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    auto *marks = f.find<ProgressMarks>("progressMarks");
    const QString check = QStringLiteral("✓"), open = QStringLiteral("?");
    QCOMPARE(marks->marks(), (QStringList{open, open, open}));

    // Three answers fill the three marks. The extra question later changes the day's size and the
    // tally but not the marks, which stand for the day's regular questions.
    answerAll(f);
    QTRY_COMPARE(f.view->screen(), Screen::DoneForToday);
    QCOMPARE(marks->marks(), (QStringList{check, check, check}));
    QCOMPARE(f.find<QLabel>("doneTally")->text(), QStringLiteral("New questions tomorrow. 3 answered all-time."));
    QCOMPARE(f.find<QLabel>("doneTitle")->text(), QStringLiteral("Congratulations — you're done for today!"));

    QCOMPARE(f.find("askAnotherButton")->toolTip(),
             QStringLiteral("One more question, just for today — it won't change tomorrow's three"));
    click(f, f.find("askAnotherButton"));
    QTRY_COMPARE(f.view->screen(), Screen::Question);
    // The extra question joins today's list as a fourth, so answering it leads back to the done
    // card like the others.
    QCOMPARE(f.store->day().today().size(), 4);
    type(f, QStringLiteral("extra"));
    click(f, f.find("answerButton"));
    QTRY_COMPARE(f.view->screen(), Screen::DoneForToday);
    QCOMPARE(f.store->day().answeredToday().size(), 4);
    QCOMPARE(marks->marks(), (QStringList{check, check, check}));
    QCOMPARE(f.find<QLabel>("doneTally")->text(), QStringLiteral("New questions tomorrow. 4 answered all-time."));
}

void TestPopoverView::oneRefreshPerStoreChange()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    // The refreshes from the start must be over before the spy is attached, or they would be
    // counted with those of the first keystroke.
    f.settle();
    QSignalSpy refreshes(f.view, &PopoverView::refreshed);

    // An answer changes answeredToday, history, remaining and current, then empties the editor.
    type(f, QStringLiteral("x"));
    // A single letter is typed on purpose: one change, one refresh.
    QTRY_COMPARE(refreshes.count(), 1);
    refreshes.clear();
    f.find<CapsuleButton>("answerButton")->click();
    QTRY_COMPARE(refreshes.count(), 1);
    // The wait above ends as soon as the count is 1. A surplus refresh would come later, so the
    // count is taken again after the panel has settled.
    f.settle();
    QCOMPARE(refreshes.count(), 1);

    // A burst of operations in one turn of the event loop.
    refreshes.clear();
    f.store->day().skipQuestion();
    // All of these calls run before control returns to the event loop, so their changes have to be
    // gathered into one refresh. The last check makes sure that this refresh shows the newest
    // state.
    f.store->day().askAnother();
    f.store->loginItem().setEnabled(true);
    QTRY_COMPARE(refreshes.count(), 1);
    f.settle();
    QCOMPARE(refreshes.count(), 1);
    QVERIFY(f.menuItem("launchAtLoginAction")->isChecked());
}

void TestPopoverView::panelFollowsContentHeight()
{
    PanelFixture f;
    // The test relies on the short question being asked first, so that the answer leads to the
    // long one and the panel has to grow.
    f.writeBank(QStringLiteral("biology"), {QStringLiteral("Short?")});
    f.writeBank(QStringLiteral("history"), {QStringLiteral("Why did the Western Roman Empire fall, and which of the many "
                                                           "explanations offered since Gibbon do historians still take "
                                                           "seriously today, and why?")});
    QVERIFY(f.start());
    QCOMPARE(f.view->width(), PopoverView::panelWidth());
    QCOMPARE(f.window->width(), PopoverView::panelWidth());
    QSignalSpy resized(f.view, &PopoverView::contentSizeChanged);
    // Taken before the answer as the height to outgrow. Window and size hint must already agree
    // here, as they must after every later change of content in this test.
    const int shortHeight = f.window->height();
    QCOMPARE(shortHeight, f.view->sizeHint().height());

    type(f, QStringLiteral("answer"));
    click(f, f.find("answerButton"));
    QTRY_COMPARE(f.find<QuestionCard>("questionCard")->questionText(), f.store->day().current()->text);
    QTRY_VERIFY(f.window->height() > shortHeight);
    // The signal may come more than once while the layout settles, so at least one is asked for.
    // The final height is what is compared exactly.
    QVERIFY(resized.count() >= 1);
    QCOMPARE(f.window->height(), f.view->sizeHint().height());
    // The card shows the whole question at the width it is given.
    auto *card = f.find<QuestionCard>("questionCard");
    // The question wraps, so its height depends on the width. A card lower than heightForWidth
    // would cut off lines, and a higher one would leave a gap.
    QCOMPARE(card->height(), card->heightForWidth(card->width()));

    // The history screen is its fixed 340 points, whatever the question.
    click(f, f.find("historyButton"));
    QTRY_COMPARE(f.view->screen(), Screen::History);
    QTRY_COMPARE(f.window->height(), f.view->sizeHint().height());
    QCOMPARE(f.find("historyScreen")->height(), HistoryList::areaHeight);
}

// Creates the QApplication that the widgets need and runs the slots. The class is declared in this
// source file, so the code that moc makes for it has to be included after it.
QTEST_MAIN(TestPopoverView)
#include "tst_popoverview.moc"
