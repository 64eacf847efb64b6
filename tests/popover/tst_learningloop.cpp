// The panel's parts of the learning loop: verdicts, revisits, then and now, progress and
// search on the history page, the reminder's setting.

#include "PanelFixture.h"

#include "engine/reminder/Reminder.h"
#include "l10n/Translations.h"
#include "popover/history/HistoryDelegate.h"
#include "popover/history/HistoryList.h"
#include "popover/history/HistoryModel.h"
#include "popover/history/ProgressMarks.h"
#include "popover/widgets/MiniCheckBox.h"
#include "popover/widgets/PlainButton.h"
#include "popover/history/ProgressHeader.h"
#include "popover/screens/QuestionCard.h"
#include "popover/SubjectsDialog.h"
#include "popover/screens/VerdictChoice.h"

#include <QAction>
#include <QComboBox>
#include <QScrollBar>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimeEdit>

namespace {
// Milliseconds, the unit of the fixture's clock, so an age is written as now minus a multiple of
// it: 3 * 24 * hour is three days back.
const qint64 hour = 3600 * 1000;
}

// Each test builds its own PanelFixture, writes a question bank and where needed a saved history,
// starts the panel, drives it with synthetic clicks and keys, then checks both the widgets and the
// stored records. Saved histories are written before start(), and ages are counted back from the
// fixture's clock, so the expected dates and due days are fixed. The static helpers below act on
// the fixture they are handed and keep nothing between tests.
class TestLearningLoop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test, and a failed check here keeps the tests from
    // running at all. That suits the language check at its end, because the tests compare English
    // sentences word for word.
    void initTestCase()
    {
        // Dates in the expected texts, such as "Mar 4, 2025", depend on the time zone and the
        // locale, so neither may come from the machine the test runs on.
        useUtcAndUsEnglish();
        // Sends the QStandardPaths locations to test directories, so a run does not read or write
        // the user's own settings and data.
        QStandardPaths::setTestModeEnabled(true);
        m_translations = std::make_unique<Translations>(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(m_translations->language().startsWith(QLatin1String("en")));
    }

    // Qt Test runs the private slots in the order they are declared. None relies on an earlier
    // one, since each sets up its own fixture.
    void lookBackVerdict();
    // A slot named like a test plus "_data" is not a test itself: it fills the table, and the test
    // of that name then runs once per row.
    void verdictRowOnOpen_data();
    void verdictRowOnOpen();
    void verdictRowDismissStaysDismissed();
    void revisitThenAndNow();
    void noRevisitWhileNothingIsDue();
    void progressHeader();
    void searchFilters();
    void reminderSetting();
    void historyCardOpensItsAnswer();
    void historyComesBackToItsPlace_data();
    void historyComesBackToItsPlace();
    void longAnswerShowsMore();
    void headerMarkFollowsTheDay_data();
    void headerMarkFollowsTheDay();
    void subjectsDialog();
    void ownSubjectsInHistory();

private:
    // Held as a member so that the translations outlive initTestCase and are still there while the
    // tests run.
    std::unique_ptr<Translations> m_translations;
    // The helpers stand outside the slots section, or Qt Test would take them for candidates to
    // run.
    static void click(PanelFixture &f, QWidget *w);
    static void answer(PanelFixture &f, const QString &text);
    static void press(PanelFixture &f, Qt::Key key);
    static QWidget *inLookBack(PanelFixture &f, const char *name);
    // Clicks the card of a record (its index, oldest first) in the open history.
    static void clickCard(PanelFixture &f, int record);
    static HistoryListView *historyView(PanelFixture &f);
};

// A null or hidden widget is recorded as a failure here instead of being clicked. The check
// returns from this helper only, so the calling test goes on to its next line though it already
// counts as failed.
void TestLearningLoop::click(PanelFixture &f, QWidget *w)
{
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton);
    f.settle();
}

// Goes the user's way through the editor and the button, so the panel's own handling of an answer
// is under test. Callers must have a question on screen, because click refuses a hidden button.
void TestLearningLoop::answer(PanelFixture &f, const QString &text)
{
    QTest::keyClicks(f.find("answerEditor"), text);
    // The button need not be enabled in the same moment the last key arrives, so this waits for
    // it; a click on a disabled button would do nothing.
    QTRY_VERIFY(f.find("answerButton")->isEnabled());
    click(f, f.find("answerButton"));
}

// Sends the key together with Control. The tests use it with the brackets: left steps to an
// earlier answer, right steps forward again.
void TestLearningLoop::press(PanelFixture &f, Qt::Key key)
{
    // A key goes to the focused widget as it would for a user. The window is the fallback for when
    // nothing has the focus, since a key click needs a widget to go to.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.window.get(), key, Qt::ControlModifier);
    f.settle();
}

// Searches below the look-back screen only, so a widget of the same name elsewhere in the panel
// cannot be picked up by mistake. The result is null when the screen has no such child.
QWidget *TestLearningLoop::inLookBack(PanelFixture &f, const char *name)
{
    return f.find("lookBackScreen")->findChild<QWidget *>(QLatin1String(name));
}

// Walks one fresh answer through the verdicts and checks four places after a change: the buttons,
// the record in the store, the saved state file and the label with the due day. Missed gives one
// day, partly two, right three, and no verdict counts like right.
void TestLearningLoop::lookBackVerdict()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    answer(f, QStringLiteral("They make ATP."));
    press(f, Qt::Key_BracketLeft);
    QCOMPARE(f.view->screen(), PopoverView::Screen::LookingBack);
    auto *missed = static_cast<VerdictButton *>(inLookBack(f, "verdictMissed"));
    auto *partly = static_cast<VerdictButton *>(inLookBack(f, "verdictPartly"));
    auto *right = static_cast<VerdictButton *>(inLookBack(f, "verdictRight"));
    // A new answer starts unjudged, so the label's three days below come from the default and not
    // from a chosen button.
    QVERIFY(!missed->isChecked() && !right->isChecked());
    // When it comes back follows the verdict: a first answer without one counts as right.
    auto *comesBack = static_cast<QLabel *>(inLookBack(f, "comesBackLabel"));
    QVERIFY(comesBack->isVisible());
    QCOMPARE(comesBack->text(), QStringLiteral("Back in 3 days"));

    click(f, missed);
    QCOMPARE(historyOf(*f.store).last().verdict, Verdict::Missed);
    QVERIFY(missed->isChecked());
    // The search text includes the space after the colon, so it depends on how the state file is
    // laid out as well as on the value.
    QVERIFY(readFile(f.statePath()).contains("\"verdict\": \"missed\""));
    // The label is given time to follow, while the record and the button above must already be
    // right when the click has settled.
    QTRY_COMPARE(comesBack->text(), QStringLiteral("Back tomorrow"));

    click(f, partly);
    QTRY_COMPARE(comesBack->text(), QStringLiteral("Back in 2 days"));

    click(f, right);
    QCOMPARE(historyOf(*f.store).last().verdict, Verdict::Right);
    QVERIFY(right->isChecked() && !missed->isChecked());
    QTRY_COMPARE(comesBack->text(), QStringLiteral("Back in 3 days"));

    // A second click on the chosen one clears it.
    click(f, right);
    QCOMPARE(historyOf(*f.store).last().verdict, Verdict::None);
    // The closing quote belongs to the search text: a longer member name that merely begins with
    // "verdict" does not match, so the saved date of the clearing does not fail this check.
    QVERIFY(!right->isChecked());
    // Cleared: no verdict member (the date it was cleared at stays, for the other devices).
    QVERIFY(!readFile(f.statePath()).contains("\"verdict\""));
    QTRY_COMPARE(comesBack->text(), QStringLiteral("Back in 3 days"));
}

// The rows separate the two reasons for leaving the prompt out. At two hours only the verdict
// differs, and the 13-hour row has no verdict either, so there the age alone must hide it.
void TestLearningLoop::verdictRowOnOpen_data()
{
    QTest::addColumn<qint64>("age");
    // The enum travels through the table as an int and is cast back in the test, which spares
    // registering Verdict as a meta type.
    QTest::addColumn<int>("verdict");
    QTest::addColumn<bool>("shown");
    QTest::newRow("two hours ago, no verdict") << 2 * hour << int(Verdict::None) << true;
    QTest::newRow("two hours ago, judged") << 2 * hour << int(Verdict::Partly) << false;
    QTest::newRow("yesterday") << 13 * hour << int(Verdict::None) << false;
}

void TestLearningLoop::verdictRowOnOpen()
{
    QFETCH(qint64, age);
    QFETCH(int, verdict);
    QFETCH(bool, shown);
    PanelFixture f;
    f.writeSmallBank();
    AnswerRecord r = record(QStringLiteral("history:1"), QStringLiteral("Who was Hammurabi?"),
                            QStringLiteral("A king of Babylon."), f.clock->now - age);
    r.verdict = Verdict(verdict);
    // Records are listed oldest first. The 30-hour-old one has no verdict either, which lets the
    // test prove that the prompt concerns the newest answer and leaves older ones alone.
    f.writeState({record(QStringLiteral("biology:1"), QStringLiteral("What is a gene?"), QStringLiteral("DNA."),
                         f.clock->now - 30 * hour),
                  r});
    QVERIFY(f.start());
    f.settle();
    auto *row = f.find<VerdictPromptRow>("verdictPrompt");
    QCOMPARE(row->isVisible(), shown);
    // The remaining checks need a visible prompt, so the rows that expect none end here.
    if (!shown)
        return;
    QCOMPARE(row->toolTip(), QStringLiteral("Who was Hammurabi?"));
    // The sentence drops the question's own question mark and sets one after the closing quote,
    // while the tool tip above keeps the question unchanged.
    QCOMPARE(row->findChild<QLabel *>("verdictPromptText")->text(), QStringLiteral("How did it go with “Who was Hammurabi”?"));
    // The row sits right under the header.
    QCOMPARE(row->y(), f.find("header")->geometry().bottom() + 1 + 12);

    click(f, row->choice()->button(Verdict::Partly));
    QCOMPARE(historyOf(*f.store).last().verdict, Verdict::Partly);
    // The older record must stay unjudged: a verdict given in the prompt goes to the last record
    // only.
    QCOMPARE(historyOf(*f.store).first().verdict, Verdict::None);
    QVERIFY(!row->isVisible());
    // Hiding and showing the window is how the tests open the panel again. A judged answer must
    // not bring the prompt back.
    f.window->hide();
    f.window->show();
    f.settle();
    QVERIFY(!row->isVisible());
}

// Follows the prompt through its states: absent with no answers, still absent right after
// answering, shown at the next opening, gone for good once dismissed, and back when a newer answer
// exists.
void TestLearningLoop::verdictRowDismissStaysDismissed()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    auto *row = f.find<VerdictPromptRow>("verdictPrompt");
    QVERIFY(!row->isVisible());
    answer(f, QStringLiteral("They make ATP."));
    // Asked when the panel opens, not while it is open.
    QVERIFY(!row->isVisible());
    f.window->hide();
    f.window->show();
    f.settle();
    QVERIFY(row->isVisible());

    // Not beside an earlier answer or the history: those have their own.
    press(f, Qt::Key_BracketLeft);
    QVERIFY(!row->isVisible());
    press(f, Qt::Key_BracketRight);
    QVERIFY(row->isVisible());

    click(f, f.find("verdictPromptDismiss"));
    QVERIFY(!row->isVisible());
    // Dismissing only silences the prompt. It must not be stored as a verdict, or it would change
    // when the question comes back.
    QCOMPARE(historyOf(*f.store).last().verdict, Verdict::None);
    f.window->hide();
    f.window->show();
    f.settle();
    QVERIFY(!row->isVisible());

    // A newer answer is asked about again.
    answer(f, QStringLiteral("Rome fell slowly."));
    f.window->hide();
    f.window->show();
    f.settle();
    QVERIFY(row->isVisible());
    // The tool tip is compared with the last record's question, which shows that the prompt moved
    // on to the new answer and did not just revive the dismissed one.
    QCOMPARE(row->toolTip(), historyOf(*f.store).last().question);
}

// The saved answer was missed three days ago, and a missed one is due after one day, so it is
// overdue. It is offered only after the day's three questions are done, and answering it adds a
// new record beside the old one.
void TestLearningLoop::revisitThenAndNow()
{
    PanelFixture f;
    f.writeSmallBank();
    AnswerRecord missed = record(QStringLiteral("biology:1"), QStringLiteral("What is a gene?"),
                                 QStringLiteral("Something in the blood."), f.clock->now - 3 * 24 * hour);
    missed.verdict = Verdict::Missed;
    f.writeState({missed});
    QVERIFY(f.start());
    for (int i = 0; i < 3; ++i)
        answer(f, QStringLiteral("answer %1").arg(i));
    QCOMPARE(f.view->screen(), PopoverView::Screen::DoneForToday);
    QWidget *revisit = f.find("revisitButton");
    QVERIFY(revisit->isVisible());
    QVERIFY(f.find("askAnotherButton")->isVisible());
    // Taken before the click so that the next check proves the revisit is added to today's
    // questions and does not replace one of them.
    const int todayBefore = int(f.store->day().today().size());

    click(f, revisit);
    QCOMPARE(f.store->day().today().size(), todayBefore + 1);
    QCOMPARE(f.view->screen(), PopoverView::Screen::Question);
    auto *card = f.find<QuestionCard>("questionCard");
    QCOMPARE(card->questionText(), QStringLiteral("What is a gene?"));
    // The fixture's clock stands on March 7, 2025, and three days earlier is March 4.
    QCOMPARE(card->noteText(), QStringLiteral("Revisit · first answered Mar 4, 2025"));

    // An ordinary answer: one more record, the same hand-off.
    answer(f, QStringLiteral("A stretch of DNA that codes for a protein."));
    // One saved record, three ordinary answers and the revisit make five. The opener saw only four
    // of them, because the saved record was never answered through this panel.
    QCOMPARE(historyOf(*f.store).size(), 5);
    QCOMPARE(f.opener.opened.size(), 4);
    QVERIFY(!f.find("revisitButton")->isVisible());

    press(f, Qt::Key_BracketLeft);
    QCOMPARE(f.view->screen(), PopoverView::Screen::LookingBack);
    QWidget *then = inLookBack(f, "thenAnswerBox");
    QVERIFY(then->isVisible());
    QCOMPARE(then->findChild<QLabel *>("answerHeading")->text(), QStringLiteral("Then, Mar 4, 2025"));
    // The old answer shows its verdict where the heading's date might be expected; the date is
    // already part of the heading beside it.
    QCOMPARE(then->findChild<QLabel *>("answerDate")->text(), QStringLiteral("Missed"));
    QCOMPARE(then->findChild<QLabel *>("answerText")->text(), QStringLiteral("Something in the blood."));
    QWidget *now = inLookBack(f, "answerBox");
    QCOMPARE(now->findChild<QLabel *>("answerHeading")->text(), QStringLiteral("Now"));
    QCOMPARE(now->findChild<QLabel *>("answerText")->text(), QStringLiteral("A stretch of DNA that codes for a protein."));
    // The earlier answer must stand wholly above the later one, so its last row of pixels lies
    // before the first row of the other.
    QVERIFY(then->geometry().bottom() < now->geometry().top());

    // A question answered once shows only its answer.
    press(f, Qt::Key_BracketLeft);
    // One step further back is the last ordinary answer of the day. The same box widget serves
    // both cases, so its heading must change back from "Now" as well.
    QVERIFY(!then->isVisible());
    QCOMPARE(now->findChild<QLabel *>("answerHeading")->text(), QStringLiteral("YOUR ANSWER"));
}

void TestLearningLoop::noRevisitWhileNothingIsDue()
{
    PanelFixture f;
    f.writeSmallBank();
    AnswerRecord partly = record(QStringLiteral("biology:1"), QStringLiteral("What is a gene?"),
                                 QStringLiteral("Something in the blood."), f.clock->now - 24 * hour);
    // Partly means two days and one has passed, so the revisit is a day too early. This is the
    // counterpart of the overdue answer in revisitThenAndNow.
    partly.verdict = Verdict::Partly; // due tomorrow
    f.writeState({partly});
    QVERIFY(f.start());
    for (int i = 0; i < 3; ++i)
        answer(f, QStringLiteral("answer %1").arg(i));
    QCOMPARE(f.view->screen(), PopoverView::Screen::DoneForToday);
    QVERIFY(!f.find("revisitButton")->isVisible());
    QVERIFY(f.find("askAnotherButton")->isVisible());
    // A fresh question from Ask me another is no revisit.
    click(f, f.find("askAnotherButton"));
    QCOMPARE(f.find<QuestionCard>("questionCard")->noteText(), QString());
}

// Checks the header before and after a first answer, then that typing in the search field and
// repainting leave its figures as they were worked out.
void TestLearningLoop::progressHeader()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    click(f, f.find("historyButton"));
    auto *header = f.find<ProgressHeader>("progressHeader");
    QVERIFY(header->isVisible());
    QCOMPARE(header->summary().records, 0);
    QCOMPARE(header->streakText(), QStringLiteral("No answers yet — your streak and progress will show here."));
    // The same button opens and closes the history. It has to be closed here, because answer needs
    // the question's editor on screen.
    click(f, f.find("historyButton"));

    answer(f, QStringLiteral("ATP."));
    click(f, f.find("historyButton"));
    QCOMPARE(header->streakText(), QStringLiteral("1 day in a row"));
    // The day is found by date and hovered at its centre, so the test does not depend on where the
    // header draws it. March 7 is the fixture's today.
    QCOMPARE(header->toolTipAt(header->dayRect(QDate(2025, 3, 7)).center()), QStringLiteral("Mar 7, 2025: 1 answer"));
    // Worked out once per change of the history, not on every refresh.
    const int computed = header->computations();
    QTest::keyClicks(f.find("historySearch"), QStringLiteral("atp"));
    f.view->update();
    f.settle();
    QCOMPARE(header->computations(), computed);
}

// Narrows three saved answers step by step with text, verdict and subject, which apply together,
// and checks the number of cards and the line that tells it.
void TestLearningLoop::searchFilters()
{
    PanelFixture f;
    f.writeSmallBank();
    AnswerRecord judged = record(QStringLiteral("philosophy:1"), QStringLiteral("Who was Hypatia?"),
                                 QStringLiteral("A mathematician of Alexandria."), f.clock->now - 48 * hour);
    judged.verdict = Verdict::Right;
    f.writeState({record(QStringLiteral("history:1"), QStringLiteral("Who was Hammurabi?"),
                         QStringLiteral("A king of Babylon; his code was carved in stone."), f.clock->now - 72 * hour),
                  judged,
                  record(QStringLiteral("biology:1"), QStringLiteral("What is a gene?"),
                         QStringLiteral("A stretch of DNA — café au lait."), f.clock->now - 24 * hour)});
    QVERIFY(f.start());
    click(f, f.find("historyButton"));
    auto *list = f.find<HistoryList>("historyScreen");
    auto *field = f.find<QLineEdit>("historySearch");
    QCOMPARE(list->shownCount(), 3);

    // Matches "café" in an answer, so the search ignores both case and accents, and it looks at
    // answers as well as questions.
    QTest::keyClicks(field, QStringLiteral("CAFE"));
    QTRY_COMPARE(list->shownCount(), 1);
    QVERIFY(f.find("historyList")->isVisible());
    auto *count = f.find<QLabel>("historyMatchCount");
    QVERIFY(count->isVisible());
    QCOMPARE(count->text(), QStringLiteral("1 answer matches"));
    // The field's clear button is there while it holds a text, and empties it.
    auto *clear = field->findChild<QAction *>(QStringLiteral("historySearchClear"));
    QVERIFY(clear && clear->isVisible());
    clear->trigger();
    QVERIFY(field->text().isEmpty());
    QVERIFY(!clear->isVisible());
    QCOMPARE(list->shownCount(), 3);
    QVERIFY(!count->isVisible());
    // Finds the two questions beginning with "Who". The gene card contains the word in neither its
    // question nor its answer.
    QTest::keyClicks(field, QStringLiteral("who"));
    QCOMPARE(list->shownCount(), 2);
    QCOMPARE(count->text(), QStringLiteral("2 answers match"));

    auto *verdict = f.find<QComboBox>("historyVerdictFilter");
    // Chosen by the text on display. Of the two matches only the Hypatia answer was judged right,
    // so one card is left.
    verdict->setCurrentIndex(verdict->findText(QStringLiteral("Got it")));
    QCOMPARE(list->shownCount(), 1);
    auto *subject = f.find<QComboBox>("historySubjectFilter");
    // Chosen by the subject id in the item's data. The card left so far belongs to philosophy, so
    // asking for history as well leaves nothing, and the empty text takes the place of the list.
    subject->setCurrentIndex(subject->findData(QStringLiteral("history")));
    QCOMPARE(list->shownCount(), 0);
    f.settle();
    QVERIFY(f.find("historyNoMatch")->isVisible());
    QVERIFY(!f.find("historyList")->isVisible());
    QCOMPARE(f.find<EmptyHistoryText>("historyNoMatch")->text(), QStringLiteral("No answers match"));

    // A new answer while searching is filtered like the rest.
    verdict->setCurrentIndex(0);
    // Index 0 of both boxes stands for no restriction, which leaves the text as the only filter
    // for the next step.
    subject->setCurrentIndex(0);
    field->clear();
    QTest::keyClicks(field, QStringLiteral("babylon"));
    QCOMPARE(list->shownCount(), 1);

    // Closing and opening the history starts without a search.
    click(f, f.find("historyButton"));
    // The first click closed the history and this one opens it again. The field must be empty and
    // the three cards back.
    click(f, f.find("historyButton"));
    QCOMPARE(field->text(), QString());
    QCOMPARE(list->shownCount(), 3);
}

// The setting appears only when the view has been given a Reminder. From then on the check box and
// the time field are compared with that object's own time, which is empty while the reminder is
// off.
void TestLearningLoop::reminderSetting()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    // Without a reminder the menu offers nothing to choose, and the helper reports that by
    // returning false.
    QVERIFY(!f.chooseMenuItem("reminderAction"));
    Reminder reminder(f.store->day(), f.dir.path() + QLatin1String("/config/settings.ini"));
    f.view->setReminder(&reminder);
    f.settle();
    QVERIFY(!f.view->reminderSettingsShown());
    QVERIFY(f.chooseMenuItem("reminderAction"));
    QVERIFY(f.view->reminderSettingsShown());
    auto *toggle = f.find<MiniCheckBox>("reminderToggle");
    auto *time = f.find<QTimeEdit>("reminderTime");
    QVERIFY(!toggle->isChecked());
    QCOMPARE(time->time(), QTime(9, 0));

    click(f, toggle);
    // Switching on takes over the time already shown in the field, here nine o'clock, without the
    // user having to touch it.
    QCOMPARE(reminder.time(), QTime(9, 0));
    QVERIFY(toggle->isChecked());
    time->setTime(QTime(17, 30));
    QCOMPARE(reminder.time(), QTime(17, 30));
    click(f, toggle);
    QVERIFY(!reminder.time());
    QVERIFY(!toggle->isChecked());
    // Changing the time while off keeps it off.
    time->setTime(QTime(8, 0));
    QVERIFY(!reminder.time());

    // Choosing the menu item a second time folds the settings away, whereas showReminderSettings
    // below opens them.
    QVERIFY(f.chooseMenuItem("reminderAction"));
    QVERIFY(!f.view->reminderSettingsShown());
    f.view->showReminderSettings();
    f.settle();
    QVERIFY(f.view->reminderSettingsShown());
    // The reminder is a local declared after the fixture, so it is destroyed first. Taking it out
    // of the view beforehand keeps the view from holding a pointer to a dead object.
    f.view->setReminder(nullptr);
}

HistoryListView *TestLearningLoop::historyView(PanelFixture &f)
{
    return f.find<HistoryListView>("historyList");
}

// Looks the card up by its record index, because the list shows the newest first and a filter can
// leave rows out, so a row number does not name a record. Fails when the record is not among the
// rows shown.
void TestLearningLoop::clickCard(PanelFixture &f, int record)
{
    HistoryListView *view = historyView(f);
    QVERIFY(view && view->isVisible());
    QAbstractItemModel *model = view->model();
    QModelIndex index;
    // Stops at the first match: a valid index ends the loop.
    for (int row = 0; row < model->rowCount() && !index.isValid(); ++row) {
        if (model->index(row, 0).data(HistoryModel::RecordIndexRole).toInt() == record)
            index = model->index(row, 0);
    }
    QVERIFY(index.isValid());
    // Scrolled to only when it is not in view: the place the history comes back to is the user's.
    if (!view->viewport()->rect().contains(view->visualRect(index).topLeft() + QPoint(0, 20))) {
        view->scrollTo(index);
        // Paints at once, so the card's rectangle is read again only after the scrolled view has
        // been drawn.
        view->viewport()->repaint();
    }
    // Clear of "Show more" and of the card's edges.
    const QRect card = view->visualRect(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(card.center().x(), card.top() + 20));
    f.settle();
}

// A card opens its answer as looking back does; a verdict given there is on the card after.
void TestLearningLoop::historyCardOpensItsAnswer()
{
    PanelFixture f;
    f.writeSmallBank();
    f.writeState({record(QStringLiteral("history:1"), QStringLiteral("Who was Hammurabi?"),
                         QStringLiteral("A king of Babylon."), f.clock->now - 72 * hour),
                  record(QStringLiteral("philosophy:1"), QStringLiteral("Who was Hypatia?"),
                         QStringLiteral("A mathematician of Alexandria."), f.clock->now - 48 * hour),
                  record(QStringLiteral("biology:1"), QStringLiteral("What is a gene?"), QStringLiteral("DNA."),
                         f.clock->now - 24 * hour)});
    QVERIFY(f.start());
    click(f, f.find("historyButton"));
    clickCard(f, 1);
    QCOMPARE(f.view->screen(), PopoverView::Screen::LookingBack);
    QVERIFY(f.view->lookingBackFromHistory());
    QCOMPARE(f.find<QuestionCard>("lookBackCard")->questionText(), QStringLiteral("Who was Hypatia?"));
    QCOMPARE(inLookBack(f, "answerBox")->findChild<QLabel *>("answerText")->text(),
             QStringLiteral("A mathematician of Alexandria."));
    // The name is passed as the failure message, since the line alone would not tell which of the
    // five widgets is missing.
    for (const char *name : {"verdictRight", "verdictPartly", "verdictMissed", "discussAgainButton", "copyPromptButton"})
        QVERIFY2(inLookBack(f, name)->isVisible(), name);
    auto *link = f.find<PlainButton>("linkBackButton");
    QCOMPARE(link->text(), QStringLiteral("← Back to the history"));

    click(f, inLookBack(f, "verdictMissed"));
    QCOMPARE(historyOf(*f.store).at(1).verdict, Verdict::Missed);
    click(f, link);
    QCOMPARE(f.view->screen(), PopoverView::Screen::History);
    QVERIFY(!f.view->lookingBackFromHistory());
    QAbstractItemModel *model = historyView(f)->model();
    // The list runs newest first and the records oldest first. With three of them the middle one
    // is number 1 in both, while row 0 is record 2.
    const QModelIndex card = model->index(1, 0);
    QCOMPARE(card.data(HistoryModel::RecordIndexRole).toInt(), 1);
    QCOMPARE(Verdict(card.data(HistoryModel::VerdictRole).toInt()), Verdict::Missed);
    QVERIFY(card.data(Qt::AccessibleTextRole).toString().contains(QLatin1String("Missed")));
    // The neighbouring card must be unchanged, which shows that the verdict went to the record
    // that was opened.
    QCOMPARE(Verdict(model->index(0, 0).data(HistoryModel::VerdictRole).toInt()), Verdict::None);

    // From the keyboard: Return opens the card at the top of the list.
    historyView(f)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(historyView(f), Qt::Key_Return);
    f.settle();
    QCOMPARE(f.view->screen(), PopoverView::Screen::LookingBack);
    QCOMPARE(f.find<QuestionCard>("lookBackCard")->questionText(), QStringLiteral("What is a gene?"));
    // The focus goes along: to the way back, and with it back to the list.
    QTRY_VERIFY(link->hasFocus());
    QTest::keyClick(link, Qt::Key_Return);
    // Pressed as a push button is, a moment later.
    QTRY_COMPARE(f.view->screen(), PopoverView::Screen::History);
    f.settle();
    QTRY_VERIFY(historyView(f)->hasFocus());
    // Pressing Return straight away reopens the same card, so the list got back its focused row
    // along with the keyboard focus.
    QTest::keyClick(historyView(f), Qt::Key_Return);
    f.settle();
    QCOMPARE(f.find<QuestionCard>("lookBackCard")->questionText(), QStringLiteral("What is a gene?"));
    // Stepping on with the chevrons keeps the way back to the history.
    click(f, f.find("backButton"));
    QCOMPARE(f.find<QuestionCard>("lookBackCard")->questionText(), QStringLiteral("Who was Hypatia?"));
    QCOMPARE(link->text(), QStringLiteral("← Back to the history"));
    // Forward past the newest is today again, and the link says so next time.
    click(f, f.find("forwardButton"));
    // The first step forward returned to record 2, the newest. This one goes past it to today's
    // question and so ends the visit from the history.
    click(f, f.find("forwardButton"));
    QCOMPARE(f.view->screen(), PopoverView::Screen::Question);
    click(f, f.find("backButton"));
    QCOMPARE(link->text(), QStringLiteral("Back to the current question →"));
}

void TestLearningLoop::historyComesBackToItsPlace_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("searching");
    QTest::newRow("the link back") << "link" << false;
    QTest::newRow("the footer's history button") << "footer" << false;
    QTest::newRow("the link back, searching") << "link" << true;
}

// Scrolls into a long history, opens a card and returns, then compares the top card and its exact
// offset with what was noted before. A card counts as the same by its record index.
void TestLearningLoop::historyComesBackToItsPlace()
{
    QFETCH(QString, way);
    QFETCH(bool, searching);
    PanelFixture f;
    f.writeSmallBank();
    QList<AnswerRecord> history;
    for (int i = 0; i < 60; ++i) {
        // One answer a day, from 90 days back for the first to 31 for the last. The text is
        // repeated one to four times in turn, so card heights can differ and a position guessed
        // from a uniform height would not do.
        history.append(record(QStringLiteral("history:1"), QStringLiteral("Who was Hammurabi, number %1?").arg(i),
                              QStringLiteral("A king of Babylon. ").repeated(1 + i % 4), f.clock->now - (90 - i) * 24 * hour));
    }
    f.writeState(history);
    QVERIFY(f.start());
    click(f, f.find("historyButton"));
    if (searching) {
        QTest::keyClicks(f.find("historySearch"), QStringLiteral("hammurabi"));
        QTRY_VERIFY(f.find("historyMatchCount")->isVisible());
    }
    HistoryListView *view = historyView(f);
    QScrollBar *bar = view->verticalScrollBar();
    // The scroll range must reach well beyond the 1500 set next, or the bar would clamp the value
    // and the test would start at the end of the list.
    QTRY_VERIFY(bar->maximum() > 2000);
    bar->setValue(1500);
    view->viewport()->repaint();
    f.settle();
    const QModelIndex top = view->indexAt(QPoint(10, 0));
    const int record = top.data(HistoryModel::RecordIndexRole).toInt();
    const int topY = view->visualRect(top).top();
    // A top card that is cut off gives an offset other than zero, so a return that merely aligned
    // the same card with the edge would be noticed.
    QVERIFY(topY < 0); // partly scrolled past

    // The card under the top one.
    clickCard(f, view->indexAt(QPoint(10, view->visualRect(top).bottom() + 30)).data(HistoryModel::RecordIndexRole).toInt());
    QCOMPARE(f.view->screen(), PopoverView::Screen::LookingBack);
    click(f, way == QLatin1String("link") ? f.find("linkBackButton") : f.find("historyButton"));
    QCOMPARE(f.view->screen(), PopoverView::Screen::History);
    view->viewport()->repaint();
    // The same card at the same height, in the same search.
    const QModelIndex again = view->indexAt(QPoint(10, 0));
    QCOMPARE(again.data(HistoryModel::RecordIndexRole).toInt(), record);
    QCOMPARE(view->visualRect(again).top(), topY);
    QCOMPARE(f.find<QLineEdit>("historySearch")->text(), searching ? QStringLiteral("hammurabi") : QString());

    // Opened afresh from the footer, it starts at the newest answer.
    click(f, f.find("historyButton"));
    // The first click closes the history and the second opens it anew, which must forget the place
    // that the way back from an answer keeps.
    click(f, f.find("historyButton"));
    QCOMPARE(bar->value(), 0);
}

// A 10,000-character answer is one bounded card with "Show more", which shows it whole.
void TestLearningLoop::longAnswerShowsMore()
{
    PanelFixture f;
    f.writeSmallBank();
    // The sentence with its trailing space has 49 characters, so 210 of them make 10,290, enough
    // to cut exactly 10,000 from.
    const QString longAnswer = QStringLiteral("Hammurabi ruled Babylon and wrote down its laws. ").repeated(210).left(10000);
    f.writeState({record(QStringLiteral("biology:1"), QStringLiteral("What is a gene?"), QStringLiteral("DNA."),
                         f.clock->now - 72 * hour),
                  record(QStringLiteral("history:1"), QStringLiteral("Who was Hammurabi?"), longAnswer,
                         f.clock->now - 48 * hour),
                  record(QStringLiteral("philosophy:1"), QStringLiteral("Who was Hypatia?"),
                         QStringLiteral("A mathematician of Alexandria."), f.clock->now - 24 * hour)});
    QVERIFY(f.start());
    click(f, f.find("historyButton"));
    HistoryListView *view = historyView(f);
    auto *delegate = static_cast<HistoryDelegate *>(view->itemDelegate());
    view->viewport()->repaint();
    QAbstractItemModel *model = view->model();
    // The long answer is the middle record of three, hence row 1, with the newest and short card
    // above it in row 0.
    const QModelIndex longCard = model->index(1, 0);
    const QModelIndex shortCard = model->index(0, 0);
    const int shortHeight = view->visualRect(shortCard).height();
    const int collapsed = view->visualRect(longCard).height();
    // Bounded: well inside the list's area, a few lines more than a short card.
    QVERIFY2(collapsed < HistoryList::areaHeight * 2 / 3, qPrintable(QString::number(collapsed)));
    QVERIFY(collapsed > shortHeight);
    // An empty rectangle means that the card has no toggle: a short answer is already shown whole.
    QVERIFY(delegate->toggleRect(view->visualRect(shortCard), shortCard).isEmpty());
    const QRect toggle = delegate->toggleRect(view->visualRect(longCard), longCard);
    QVERIFY(!toggle.isEmpty());
    QVERIFY(view->visualRect(longCard).contains(toggle));
    const int maximum = view->verticalScrollBar()->maximum();

    // "Show more" shows it whole: the card and the scroll bar grow, the cards above stay.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, toggle.center());
    f.settle();
    QCOMPARE(f.view->screen(), PopoverView::Screen::History);
    const int expanded = view->visualRect(longCard).height();
    QVERIFY2(expanded > 5 * HistoryList::areaHeight, qPrintable(QString::number(expanded)));
    // The row's height includes the gap between cards, which cardHeight leaves out. Comparing with
    // the delegate's own measure for the full text shows that nothing is cut off.
    QCOMPARE(expanded, delegate->cardHeight(longCard.data(HistoryModel::QuestionRole).toString(), longAnswer,
                                            view->viewport()->width(), true) + HistoryDelegate::cardGap);
    // The scroll range must grow by exactly what the card grew, or the end of the list could not
    // be reached or would be followed by blank space.
    QCOMPARE(view->verticalScrollBar()->maximum(), maximum + expanded - collapsed);
    QCOMPARE(view->visualRect(shortCard).top(), 0);

    // "Show less" at its end, far down: the card is bounded again and back at the top of the view.
    view->scrollTo(longCard, QAbstractItemView::PositionAtBottom);
    view->viewport()->repaint();
    const QRect less = delegate->toggleRect(view->visualRect(longCard), longCard);
    QVERIFY(view->viewport()->rect().contains(less.center()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, less.center());
    f.settle();
    QCOMPARE(view->visualRect(longCard).height(), collapsed);
    // Folding takes away thousands of pixels above the click. Without a correction of the scroll
    // position the card would be left above the visible area.
    QVERIFY(view->visualRect(longCard).top() >= 0);
    QCOMPARE(view->verticalScrollBar()->maximum(), maximum);

    // Space on the focused card shows more too.
    view->scrollTo(longCard, QAbstractItemView::PositionAtTop);
    view->setFocus(Qt::TabFocusReason);
    // Focus arriving by Tab goes to the card at the top of the view, which is why the long card
    // was scrolled there first.
    QCOMPARE(view->focusedRow(), 1);
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(view->visualRect(longCard).height(), expanded);
}

// The mark has one question mark for each question still open and a check mark when none is. The
// last two rows ask for a fourth question, once left open and once answered.
void TestLearningLoop::headerMarkFollowsTheDay_data()
{
    QTest::addColumn<int>("answers");
    QTest::addColumn<bool>("askAnother");
    QTest::addColumn<QString>("mark");
    QTest::newRow("none answered") << 0 << false << QStringLiteral("???");
    QTest::newRow("one answered") << 1 << false << QStringLiteral("??");
    QTest::newRow("two answered") << 2 << false << QStringLiteral("?");
    QTest::newRow("done") << 3 << false << QStringLiteral("✓");
    QTest::newRow("one more asked") << 3 << true << QStringLiteral("?");
    QTest::newRow("one more answered") << 4 << true << QStringLiteral("✓");
}

// The header's mark says what the tray icon says: the Session's status text.
void TestLearningLoop::headerMarkFollowsTheDay()
{
    QFETCH(int, answers);
    QFETCH(bool, askAnother);
    QFETCH(QString, mark);
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    for (int i = 0; i < answers; ++i) {
        // A fourth answer needs a question first, so it is asked for just before that round. With
        // four answers the click happens here and the one after the loop is skipped.
        if (i == 3 && askAnother)
            click(f, f.find("askAnotherButton"));
        answer(f, QStringLiteral("answer %1").arg(i));
    }
    // Leaves the extra question open: three answers are given and one more is asked, so the mark
    // returns to a single question mark.
    if (answers == 3 && askAnother)
        click(f, f.find("askAnotherButton"));
    auto *header = f.find<HeaderMark>("mark");
    QCOMPARE(header->text(), mark);
    QCOMPARE(f.store->day().statusText(), mark);
    // A new day: three open questions again.
    f.clock->now += 24 * hour;
    // The test moves the clock itself and then has the day checked directly, so it need not wait
    // for the panel to notice the change.
    f.store->day().checkDay();
    f.settle();
    QCOMPARE(header->text(), QStringLiteral("???"));
}

// The boxes follow the Session; the last one on cannot be cleared and says why; an import that
// fails names its line and adds nothing, one that works adds a box.
void TestLearningLoop::subjectsDialog()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    SubjectsDialog *dialog = f.view->openSubjects();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto *biology = dialog->findChild<QCheckBox *>("subject_biology");
    auto *history = dialog->findChild<QCheckBox *>("subject_history");
    QVERIFY(biology && history);
    QVERIFY(biology->isChecked() && biology->isEnabled());

    // The small bank has three subjects. Switching off history and philosophy leaves biology as
    // the last one on, and its box is locked until another comes back.
    history->click();
    dialog->findChild<QCheckBox *>("subject_philosophy")->click();
    QVERIFY(!f.store->questions().isSubjectOn("history"));
    QVERIFY(!biology->isEnabled());
    QCOMPARE(biology->toolTip(), QStringLiteral("At least one subject stays on, so there is always something to ask."));
    QVERIFY(dialog->findChild<QLabel *>("lastSubjectOnLabel")->isVisible());
    history->click();
    QVERIFY(biology->isEnabled());

    // The third line repeats the first in different capitals, so the comparison ignores case. The
    // two good lines are refused with it, as the missing box below confirms.
    writeFile(f.dir.filePath("word-roots.txt"), "What does bio mean?\nWhat does geo mean?\nwhat does BIO mean?\n");
    // Stands in for the file dialog. It stays set for the second import too, so rewriting the same
    // file is enough there.
    dialog->setFileChooser([&f] { return f.dir.filePath("word-roots.txt"); });
    dialog->addQuestions();
    auto *outcome = dialog->findChild<QLabel *>("importOutcomeLabel");
    QCOMPARE(outcome->text(), QStringLiteral("Nothing was added from word-roots.txt: line 3 repeats the question on line 1."));
    QVERIFY(!dialog->findChild<QCheckBox *>("subject_word-roots"));

    writeFile(f.dir.filePath("word-roots.txt"), "What does bio mean?\nWhat does geo mean?\n");
    dialog->addQuestions();
    QCOMPARE(outcome->text(), QStringLiteral("Added “word roots” with your questions. It is on from the next question picked."));
    auto *own = dialog->findChild<QCheckBox *>("subject_word-roots");
    QVERIFY(own && own->isChecked());
    // The file's base name serves as the subject's id and keeps its hyphen, while the label shows
    // a space and marks the questions as the user's own.
    QCOMPARE(own->text(), QStringLiteral("word roots (your questions)"));
}

// The history's filter and progress list own subjects after the shipped ones, then a subject
// answered whose file is gone; one imported while the history is open is offered at once.
void TestLearningLoop::ownSubjectsInHistory()
{
    PanelFixture f;
    f.writeSmallBank();
    writeFile(f.ownFolder() + QLatin1String("/word-roots.json"), bankJson({QStringLiteral("What does bio mean?")}));
    AnswerRecord own = record(QStringLiteral("word-roots:0"), QStringLiteral("What does bio mean?"),
                              QStringLiteral("Life."), f.clock->now - 48 * hour);
    // Gives the own subject one right answer, which the header's tally is checked for further
    // down.
    own.verdict = Verdict::Right;
    f.writeState({own,
                  record(QStringLiteral("latin:0"), QStringLiteral("What is a gerund?"), QStringLiteral("A verbal noun."),
                         f.clock->now - 36 * hour),
                  record(QStringLiteral("biology:1"), QStringLiteral("What is a gene?"), QStringLiteral("A stretch of DNA."),
                         f.clock->now - 24 * hour)});
    QVERIFY(f.start());
    QVERIFY(f.store->questions().subjects().contains(QStringLiteral("word-roots")));
    QVERIFY(!f.store->questions().subjects().contains(QStringLiteral("latin")));
    click(f, f.find("historyButton"));
    auto *list = f.find<HistoryList>("historyScreen");
    auto *subject = f.find<QComboBox>("historySubjectFilter");
    // Collects the ids the filter offers. It starts at 1 because the first entry stands for no
    // restriction and is not a subject.
    const auto offered = [subject] {
        QStringList ids;
        for (int i = 1; i < subject->count(); ++i)
            ids.append(subject->itemData(i).toString());
        return ids;
    };
    // The store does not know latin, which has an answer but no question file. It therefore comes
    // from the history and stands after the known subjects.
    QCOMPARE(offered(), f.store->questions().subjects() + QStringList{QStringLiteral("latin")});
    QCOMPARE(subject->itemText(subject->findData(QStringLiteral("word-roots"))), QStringLiteral("word roots"));

    subject->setCurrentIndex(subject->findData(QStringLiteral("word-roots")));
    QCOMPARE(list->shownCount(), 1);
    subject->setCurrentIndex(subject->findData(QStringLiteral("latin")));
    QCOMPARE(list->shownCount(), 1);
    subject->setCurrentIndex(0);
    QCOMPARE(list->shownCount(), 3);

    auto *header = f.find<ProgressHeader>("progressHeader");
    QStringList rows;
    for (const Progress::SubjectTally &t : header->summary().subjects)
        rows.append(t.subject);
    // Only subjects with an answer get a row, so history and philosophy are missing although the
    // filter offers them. The extra parentheses keep the macro from splitting the list at its
    // commas.
    QCOMPARE(rows, (QStringList{QStringLiteral("biology"), QStringLiteral("word-roots"), QStringLiteral("latin")}));
    QCOMPARE(header->summary().subjects.at(1).right, 1);
    QVERIFY2(header->figuresText().contains(QStringLiteral("word roots: 1 answered")), qPrintable(header->figuresText()));
    QVERIFY(header->figuresText().contains(QStringLiteral("latin: 1 answered")));
    // The texts actually drawn are checked too, since figuresText alone would not show that the
    // names reach the picture.
    QStringList painted;
    for (const ProgressHeader::PaintedText &t : header->paintedTexts())
        painted.append(t.text);
    QVERIFY(painted.contains(QStringLiteral("word roots")));
    QVERIFY(painted.contains(QStringLiteral("latin")));

    // Added while the history is open, chosen in the filter before its first answer.
    subject->setCurrentIndex(subject->findData(QStringLiteral("latin")));
    SubjectsDialog *dialog = f.view->openSubjects();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    writeFile(f.dir.filePath("chess.txt"), "What is castling?\n");
    dialog->setFileChooser([&f] { return f.dir.filePath("chess.txt"); });
    dialog->addQuestions();
    dialog->close();
    f.settle();
    QCOMPARE(offered(), f.store->questions().subjects() + QStringList{QStringLiteral("latin")});
    QVERIFY(offered().contains(QStringLiteral("chess")));
    // The choice stays where it was while the list around it changes.
    QCOMPARE(subject->currentData().toString(), QStringLiteral("latin"));
    QCOMPARE(list->shownCount(), 1);
    // A subject can be chosen as soon as it is imported. It has no answers yet, so the list is
    // empty.
    subject->setCurrentIndex(subject->findData(QStringLiteral("chess")));
    QCOMPARE(list->shownCount(), 0);
}

// Supplies main with a QApplication around the test object. The moc output is included after it
// because a class with Q_OBJECT that is defined in a source file needs its generated code in the
// same unit.
QTEST_MAIN(TestLearningLoop)
#include "tst_learningloop.moc"
