// The panel's parts of the learning loop: verdicts, revisits, then and now, progress and
// search on the history page, the reminder's setting.

#include "PanelFixture.h"

#include "engine/Reminder.h"
#include "l10n/Translations.h"
#include "popover/history/HistoryList.h"
#include "popover/widgets/MiniCheckBox.h"
#include "popover/history/ProgressHeader.h"
#include "popover/screens/QuestionCard.h"
#include "popover/screens/VerdictChoice.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimeEdit>

#include <ctime>

namespace {
const qint64 hour = 3600 * 1000;
}

class TestLearningLoop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QStandardPaths::setTestModeEnabled(true);
        m_translations = std::make_unique<Translations>(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(m_translations->language().startsWith(QLatin1String("en")));
    }

    void lookBackVerdict();
    void verdictRowOnOpen_data();
    void verdictRowOnOpen();
    void verdictRowDismissStaysDismissed();
    void revisitThenAndNow();
    void noRevisitWhileNothingIsDue();
    void progressHeader();
    void searchFilters();
    void reminderSetting();

private:
    std::unique_ptr<Translations> m_translations;
    static void click(PanelFixture &f, QWidget *w);
    static void answer(PanelFixture &f, const QString &text);
    static void press(PanelFixture &f, Qt::Key key);
    static QWidget *inLookBack(PanelFixture &f, const char *name);
};

void TestLearningLoop::click(PanelFixture &f, QWidget *w)
{
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton);
    f.settle();
}

void TestLearningLoop::answer(PanelFixture &f, const QString &text)
{
    QTest::keyClicks(f.find("answerEditor"), text);
    QTRY_VERIFY(f.find("answerButton")->isEnabled());
    click(f, f.find("answerButton"));
}

void TestLearningLoop::press(PanelFixture &f, Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.window.get(), key, Qt::ControlModifier);
    f.settle();
}

QWidget *TestLearningLoop::inLookBack(PanelFixture &f, const char *name)
{
    return f.find("lookBackScreen")->findChild<QWidget *>(QLatin1String(name));
}

void TestLearningLoop::lookBackVerdict()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    answer(f, QStringLiteral("They make ATP."));
    press(f, Qt::Key_BracketLeft);
    QCOMPARE(f.view->screen(), PopoverView::Screen::LookingBack);
    auto *missed = static_cast<VerdictButton *>(inLookBack(f, "verdictMissed"));
    auto *right = static_cast<VerdictButton *>(inLookBack(f, "verdictRight"));
    QVERIFY(!missed->isChecked() && !right->isChecked());

    click(f, missed);
    QCOMPARE(historyOf(*f.store).last().verdict, Verdict::Missed);
    QVERIFY(missed->isChecked());
    QVERIFY(readFile(f.statePath()).contains("\"verdict\": \"missed\""));

    click(f, right);
    QCOMPARE(historyOf(*f.store).last().verdict, Verdict::Right);
    QVERIFY(right->isChecked() && !missed->isChecked());

    // A second click on the chosen one clears it.
    click(f, right);
    QCOMPARE(historyOf(*f.store).last().verdict, Verdict::None);
    QVERIFY(!right->isChecked());
    // Cleared: no verdict member (the date it was cleared at stays, for the other devices).
    QVERIFY(!readFile(f.statePath()).contains("\"verdict\""));
}

void TestLearningLoop::verdictRowOnOpen_data()
{
    QTest::addColumn<qint64>("age");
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
    f.writeState({record(QStringLiteral("biology:1"), QStringLiteral("What is a gene?"), QStringLiteral("DNA."),
                         f.clock->now - 30 * hour),
                  r});
    QVERIFY(f.start());
    f.settle();
    auto *row = f.find<VerdictPromptRow>("verdictPrompt");
    QCOMPARE(row->isVisible(), shown);
    if (!shown)
        return;
    QCOMPARE(row->toolTip(), QStringLiteral("Who was Hammurabi?"));
    QCOMPARE(row->findChild<QLabel *>("verdictPromptText")->text(), QStringLiteral("How did it go?"));
    // The row sits right under the header.
    QCOMPARE(row->y(), f.find("header")->geometry().bottom() + 1 + 12);

    click(f, row->choice()->button(Verdict::Partly));
    QCOMPARE(historyOf(*f.store).last().verdict, Verdict::Partly);
    QCOMPARE(historyOf(*f.store).first().verdict, Verdict::None);
    QVERIFY(!row->isVisible());
    f.window->hide();
    f.window->show();
    f.settle();
    QVERIFY(!row->isVisible());
}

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
    QCOMPARE(row->toolTip(), historyOf(*f.store).last().question);
}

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
    const int todayBefore = int(f.store->today().size());

    click(f, revisit);
    QCOMPARE(f.store->today().size(), todayBefore + 1);
    QCOMPARE(f.view->screen(), PopoverView::Screen::Question);
    auto *card = f.find<QuestionCard>("questionCard");
    QCOMPARE(card->questionText(), QStringLiteral("What is a gene?"));
    QCOMPARE(card->noteText(), QStringLiteral("Revisit · first answered Mar 4, 2025"));

    // An ordinary answer: one more record, the same hand-off.
    answer(f, QStringLiteral("A stretch of DNA that codes for a protein."));
    QCOMPARE(historyOf(*f.store).size(), 5);
    QCOMPARE(f.opener.opened.size(), 4);
    QVERIFY(!f.find("revisitButton")->isVisible());

    press(f, Qt::Key_BracketLeft);
    QCOMPARE(f.view->screen(), PopoverView::Screen::LookingBack);
    QWidget *then = inLookBack(f, "thenAnswerBox");
    QVERIFY(then->isVisible());
    QCOMPARE(then->findChild<QLabel *>("answerHeading")->text(), QStringLiteral("Then, Mar 4, 2025"));
    QCOMPARE(then->findChild<QLabel *>("answerDate")->text(), QStringLiteral("Missed"));
    QCOMPARE(then->findChild<QLabel *>("answerText")->text(), QStringLiteral("Something in the blood."));
    QWidget *now = inLookBack(f, "answerBox");
    QCOMPARE(now->findChild<QLabel *>("answerHeading")->text(), QStringLiteral("Now"));
    QCOMPARE(now->findChild<QLabel *>("answerText")->text(), QStringLiteral("A stretch of DNA that codes for a protein."));
    QVERIFY(then->geometry().bottom() < now->geometry().top());

    // A question answered once shows only its answer.
    press(f, Qt::Key_BracketLeft);
    QVERIFY(!then->isVisible());
    QCOMPARE(now->findChild<QLabel *>("answerHeading")->text(), QStringLiteral("YOUR ANSWER"));
}

void TestLearningLoop::noRevisitWhileNothingIsDue()
{
    PanelFixture f;
    f.writeSmallBank();
    AnswerRecord partly = record(QStringLiteral("biology:1"), QStringLiteral("What is a gene?"),
                                 QStringLiteral("Something in the blood."), f.clock->now - 3 * 24 * hour);
    partly.verdict = Verdict::Partly; // due in a week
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
    click(f, f.find("historyButton"));

    answer(f, QStringLiteral("ATP."));
    click(f, f.find("historyButton"));
    QCOMPARE(header->streakText(), QStringLiteral("1 day in a row"));
    QCOMPARE(header->toolTipAt(header->dayRect(QDate(2025, 3, 7)).center()), QStringLiteral("Mar 7, 2025: 1 answer"));
    // Worked out once per change of the history, not on every refresh.
    const int computed = header->computations();
    QTest::keyClicks(f.find("historySearch"), QStringLiteral("atp"));
    f.view->update();
    f.settle();
    QCOMPARE(header->computations(), computed);
}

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

    QTest::keyClicks(field, QStringLiteral("CAFE"));
    QTRY_COMPARE(list->shownCount(), 1);
    QVERIFY(f.find("historyList")->isVisible());
    auto *count = f.find<QLabel>("historyMatchCount");
    QVERIFY(count->isVisible());
    QCOMPARE(count->text(), QStringLiteral("1 answer matches"));
    field->clear();
    QVERIFY(!count->isVisible());
    QTest::keyClicks(field, QStringLiteral("who"));
    QCOMPARE(list->shownCount(), 2);
    QCOMPARE(count->text(), QStringLiteral("2 answers match"));

    auto *verdict = f.find<QComboBox>("historyVerdictFilter");
    verdict->setCurrentIndex(verdict->findText(QStringLiteral("Got it")));
    QCOMPARE(list->shownCount(), 1);
    auto *subject = f.find<QComboBox>("historySubjectFilter");
    subject->setCurrentIndex(subject->findData(QStringLiteral("history")));
    QCOMPARE(list->shownCount(), 0);
    f.settle();
    QVERIFY(f.find("historyNoMatch")->isVisible());
    QVERIFY(!f.find("historyList")->isVisible());
    QCOMPARE(f.find<EmptyHistoryText>("historyNoMatch")->text(), QStringLiteral("No answers match"));

    // A new answer while searching is filtered like the rest.
    verdict->setCurrentIndex(0);
    subject->setCurrentIndex(0);
    field->clear();
    QTest::keyClicks(field, QStringLiteral("babylon"));
    QCOMPARE(list->shownCount(), 1);

    // Closing and opening the history starts without a search.
    click(f, f.find("historyButton"));
    click(f, f.find("historyButton"));
    QCOMPARE(field->text(), QString());
    QCOMPARE(list->shownCount(), 3);
}

void TestLearningLoop::reminderSetting()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    QVERIFY(!f.find("reminderButton")->isVisible());
    Reminder reminder(*f.store, f.dir.path() + QLatin1String("/config/settings.ini"));
    f.view->setReminder(&reminder);
    f.settle();
    QVERIFY(!f.view->reminderSettingsShown());
    click(f, f.find("reminderButton"));
    QVERIFY(f.view->reminderSettingsShown());
    auto *toggle = f.find<MiniCheckBox>("reminderToggle");
    auto *time = f.find<QTimeEdit>("reminderTime");
    QVERIFY(!toggle->isChecked());
    QCOMPARE(time->time(), QTime(9, 0));

    click(f, toggle);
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

    click(f, f.find("reminderButton"));
    QVERIFY(!f.view->reminderSettingsShown());
    f.view->showReminderSettings();
    f.settle();
    QVERIFY(f.view->reminderSettingsShown());
    f.view->setReminder(nullptr);
}

QTEST_MAIN(TestLearningLoop)
#include "tst_learningloop.moc"
