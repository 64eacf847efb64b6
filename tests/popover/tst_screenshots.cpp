// Writes a PNG of every screen of the panel into <build>/screenshots, for looking at.

#include "PanelFixture.h"

#include "popover/NoticeRow.h"
#include "popover/widgets/PlainButton.h"
#include "Screenshots.h"

#include "engine/Reminder.h"
#include "popover/widgets/Typography.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTest>

using Shots::answer;
using Shots::writeBank;

// Each slot builds its own PanelFixture, puts a question bank and perhaps saved answers in place,
// starts the panel, steers it to one state with key and mouse events and hands it to save(). Banks
// and state files are written before f.start(), because the panel comes up from what is on disk at
// that moment. Qt Test runs initTestCase() first, which sets the output folder, and then the other
// slots in the order declared here.
class TestScreenshots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void question();
    void typedAnswer();
    void lookingBackShort();
    void lookingBackLong();
    void doneForToday();
    void historyEmpty();
    void historyFull();
    void longQuestion();
    void verdictRow();
    void revisitCard();
    void thenAndNow();
    void historyProgress();
    void searchResults();
    void searchNoMatch();
    void reminderSetting();
    void browserFailedNotice();
    void longAnswerNotice();
    void saveFailingNotice();
    void stateKeptNotice();
    void exportedNotice();
    void noQuestions();
    void largeDesktopText();

private:
    // A QCOMPARE or QVERIFY that fails in here returns from save() alone: the test counts as
    // failed, but the calling slot carries on with its next line.
    void save(PanelFixture &f, const QString &name);
    // Can return early with the day unfinished, since its QVERIFY leaves just this helper. Callers
    // check QTest::currentTestFailed() before they use the panel.
    static void finishDayWithMissedQuestionDue(PanelFixture &f);
    // Starts on weeks of answers and opens the history; false when it did not open.
    static bool openHistoryOfWeeks(PanelFixture &f);
    static void press(PanelFixture &f, Qt::Key key);
    // Six weeks of answers with verdicts, ending yesterday, for the history page.
    static QList<AnswerRecord> weeksOfAnswers();
    // Has no trailing slash; save() adds the slash and the "panel-" prefix.
    QString m_dir;
};

void TestScreenshots::initTestCase()
{
    // Whatever is formatted through the default QLocale then reads the same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Moves the writable QStandardPaths locations to test folders, so that nothing resolved
    // through them lands among the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    // PONDLY_BUILD_DIR has to be a string literal supplied by the build, because it is joined to
    // the next literal at compile time.
    m_dir = QStringLiteral(PONDLY_BUILD_DIR "/screenshots");
    // mkpath() also succeeds when the folder exists, so a second run writes over images of the
    // same name.
    QVERIFY(QDir().mkpath(m_dir));
    // The images change with the font family in use, so the log names it.
    qDebug("rounded face: %s", qPrintable(Typography::family()));
}

// The question screen with 16 pt desktop text: everything grows in proportion.
void TestScreenshots::largeDesktopText()
{
    // The size belongs to the whole process and not to the fixture, so it is set before the panel
    // is built and put back at the end.
    Typography::setDesktopPointSize(16);
    const QFont appFont = QApplication::font();
    QApplication::setFont(Typography::rounded(13));
    {
        // The inner block destroys the panel before the size and the font are restored. Otherwise
        // a live panel would see them change under it.
        PanelFixture f;
        writeBank(f);
        QVERIFY(f.start());
        QTest::keyClicks(f.find("answerEditor"), QStringLiteral("They turn food into energy"));
        save(f, QStringLiteral("09-question-16pt.png"));
    }
    Typography::setDesktopPointSize(0);
    QApplication::setFont(appFont);
}

// Settles the panel, then lets pending events run so that late layout and paint work is in the
// picture. The name is only the tail of the file name: "01-question.png" becomes
// "panel-01-question.png" in m_dir.
void TestScreenshots::save(PanelFixture &f, const QString &name)
{
    f.settle();
    QCoreApplication::processEvents();
    const QImage image = f.window->grab().toImage();
    // Catches a panel that its content has pushed wider than the fixed width. image.width() counts
    // device pixels, so a display scale above 1 makes it larger than the widget's logical width.
    QCOMPARE(image.width(), PopoverView::panelWidth());
    QVERIFY(image.save(m_dir + QLatin1String("/panel-") + name));
}

// Sends Ctrl plus the key to the widget that has the focus, as a real keyboard would, and to the
// window when nothing has it. Shortcuts therefore have to work while the answer editor is taking
// the typing.
void TestScreenshots::press(PanelFixture &f, Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.window.get(), key, Qt::ControlModifier);
    f.settle();
}

void TestScreenshots::question()
{
    PanelFixture f;
    writeBank(f);
    QVERIFY(f.start());
    save(f, QStringLiteral("01-question.png"));
}

// Typed but not sent: the picture shows the editor with text and the answer button enabled. The
// button is waited for, as it need not be enabled as soon as the last key is in.
void TestScreenshots::typedAnswer()
{
    PanelFixture f;
    writeBank(f);
    QVERIFY(f.start());
    QTest::keyClicks(f.find("answerEditor"), QStringLiteral("They turn food and oxygen into ATP, the cell's energy currency."));
    QTRY_VERIFY(f.find("answerButton")->isEnabled());
    save(f, QStringLiteral("02-typed-answer.png"));
}

// Looks back at an answer given a moment ago in the same run, so no state file is needed. Ctrl+[
// is the step back.
void TestScreenshots::lookingBackShort()
{
    PanelFixture f;
    writeBank(f);
    QVERIFY(f.start());
    answer(f, QStringLiteral("They turn food and oxygen into ATP."));
    press(f, Qt::Key_BracketLeft);
    QCOMPARE(f.view->screen(), PopoverView::Screen::LookingBack);
    save(f, QStringLiteral("03-looking-back-short.png"));
}

// Here the answer comes from the state file, two days old, so Ctrl+[ leads from today's first
// question straight to it. Six paragraphs joined by newlines make it long.
void TestScreenshots::lookingBackLong()
{
    PanelFixture f;
    writeBank(f);
    QStringList paragraphs;
    for (int i = 0; i < 6; ++i)
        paragraphs << QStringLiteral("Pressure from outside – Goths, Huns and Vandals – met a state that could no longer pay "
                                     "its armies; paragraph %1 of a long answer.").arg(i + 1);
    // Has to precede f.start(), which is when the saved history is picked up.
    f.writeState({record(QStringLiteral("history:0"), QStringLiteral("Why did the Western Roman Empire fall?"),
                         paragraphs.join(QLatin1Char('\n')), march7Noon - 2 * oneDay)});
    QVERIFY(f.start());
    press(f, Qt::Key_BracketLeft);
    QCOMPARE(f.view->screen(), PopoverView::Screen::LookingBack);
    save(f, QStringLiteral("04-looking-back-long.png"));
}

// Three answers complete the day. The screen check would fail if the number of questions a day
// changed, and the picture would then show the wrong screen.
void TestScreenshots::doneForToday()
{
    PanelFixture f;
    writeBank(f);
    QVERIFY(f.start());
    answer(f, QStringLiteral("ATP."));
    answer(f, QStringLiteral("Money, borders, and a split empire."));
    answer(f, QStringLiteral("Borrowing costs rise, spending cools."));
    QCOMPARE(f.view->screen(), PopoverView::Screen::DoneForToday);
    save(f, QStringLiteral("05-done-for-today.png"));
}

// No state is written and no question answered, so the history opens without a single record.
void TestScreenshots::historyEmpty()
{
    PanelFixture f;
    writeBank(f);
    QVERIFY(f.start());
    QTest::mouseClick(f.find("historyButton"), Qt::LeftButton);
    f.settle();
    QCOMPARE(f.view->screen(), PopoverView::Screen::History);
    save(f, QStringLiteral("06-history-empty.png"));
}

// Four records in the end: three from the file, oldest first and one day apart, and one given
// today. One answer has a line break and another an ellipsis and a dash, so the list shows how it
// treats them.
void TestScreenshots::historyFull()
{
    PanelFixture f;
    writeBank(f);
    f.writeState({
        record(QStringLiteral("philosophy:0"), QStringLiteral("What is the trolley problem?"),
               QStringLiteral("A thought experiment about whether to divert harm onto fewer people."), march7Noon - 3 * oneDay),
        record(QStringLiteral("history:1"), QStringLiteral("What was the Hanseatic League?"),
               QStringLiteral("A trading network of North German towns.\nStrong from the 13th to the 15th century."),
               march7Noon - 2 * oneDay),
        record(QStringLiteral("economics:1"), QStringLiteral("What is comparative advantage?"),
               QStringLiteral("Producing what costs you least to give up — not what you make best…"), march7Noon - oneDay),
    });
    QVERIFY(f.start());
    // One answer is too few to finish the day; it only adds an entry for today above the older
    // ones' dates.
    answer(f, QStringLiteral("They turn food and oxygen into ATP, the cell's energy currency."));
    QTest::mouseClick(f.find("historyButton"), Qt::LeftButton);
    f.settle();
    QCOMPARE(f.view->screen(), PopoverView::Screen::History);
    save(f, QStringLiteral("07-history-full.png"));
}

void TestScreenshots::longQuestion()
{
    PanelFixture f;
    // Uses the fixture's own writeBank() with a single question, so this long one is sure to be
    // the one asked.
    f.writeBank(QStringLiteral("philosophy"),
                {QStringLiteral("If a ship has every one of its planks replaced, one at a time over many years, is it still "
                                "the same ship — and if the old planks are gathered and rebuilt into a second ship, which "
                                "of the two is the original?")});
    QVERIFY(f.start());
    save(f, QStringLiteral("08-long-question.png"));
}

// Builds the records by rule and not at random, so the page looks the same on each run. They are
// appended oldest first, and n runs on across the days to vary subject, wording and verdict.
QList<AnswerRecord> TestScreenshots::weeksOfAnswers()
{
    const QStringList subjects{QStringLiteral("biology"), QStringLiteral("history"), QStringLiteral("physics"),
                               QStringLiteral("economics"), QStringLiteral("philosophy"), QStringLiteral("geography"),
                               QStringLiteral("psychology")};
    const QList<Verdict> verdicts{Verdict::Right, Verdict::Partly, Verdict::Right, Verdict::Missed, Verdict::None,
                                  Verdict::Right, Verdict::Partly};
    QList<AnswerRecord> history;
    int n = 0;
    for (int day = 45; day >= 1; --day) {
        // A few days off, more answers on some.
        if (day % 9 == 4 || day % 13 == 0)
            continue;
        // The comparisons count as 0 or 1, so a day has between one and four answers. Day 9
        // divides by 3 and leaves 2 when divided by 7: 1 + 1 + 2 = 4. Day 1 gets just one.
        const int answers = 1 + (day % 3 == 0) + 2 * (day % 7 == 2);
        for (int i = 0; i < answers; ++i, ++n) {
            const QString subject = subjects.at(n % subjects.size());
            // Answers within a day are 600 * 1000 ms, ten minutes, apart, which keeps the list in
            // order of time.
            AnswerRecord r = record(subject + QStringLiteral(":%1").arg(n), QStringLiteral("An earlier %1 question, number %2?").arg(subject).arg(n),
                                    QStringLiteral("An answer from memory."), march7Noon - day * oneDay + i * 600 * 1000);
            // Both lists have seven entries, so without n / 7 a subject would get the same verdict
            // every time. With it biology has index 0, Right, at n = 0 and index (21 + 1) % 7 = 1,
            // Partly, at n = 7.
            r.verdict = verdicts.at((n * 3 + n / 7) % verdicts.size());
            history.append(r);
        }
    }
    // Two readable records close the list, one and two hours after yesterday's generated answer,
    // so they stay the newest. The search tests rely on this one: "north" and "hanseatic" both
    // occur in it.
    history.append(record(QStringLiteral("history:1"), QStringLiteral("What was the Hanseatic League?"),
                          QStringLiteral("A trading network of North German towns.\nStrong from the 13th to the 15th century."),
                          march7Noon - oneDay + 3600 * 1000));
    history.append(record(QStringLiteral("economics:1"), QStringLiteral("What is comparative advantage?"),
                          QStringLiteral("Producing what costs you least to give up — not what you make best…"),
                          march7Noon - oneDay + 7200 * 1000));
    // Applies to the economics record just appended; the Hanseatic one is given no verdict here,
    // which searchNoMatch() needs.
    history.last().verdict = Verdict::Partly;
    return history;
}

void TestScreenshots::verdictRow()
{
    PanelFixture f;
    writeBank(f);
    QVERIFY(f.start());
    answer(f, QStringLiteral("They turn food and oxygen into ATP."));
    // The row asks when the panel opens again after the discussion.
    f.window->hide();
    // Answering alone does not bring up the row. Hiding and showing the window counts as a new
    // opening, and that is when it asks.
    f.window->show();
    f.settle();
    QVERIFY(f.find("verdictPrompt")->isVisible());
    save(f, QStringLiteral("09-verdict-row.png"));
}

// A day done, with a question missed nine days ago due again.
void TestScreenshots::finishDayWithMissedQuestionDue(PanelFixture &f)
{
    writeBank(f);
    AnswerRecord missed = record(QStringLiteral("history:1"), QStringLiteral("What was the Hanseatic League?"),
                                 QStringLiteral("Some kind of Dutch navy?"), march7Noon - 9 * oneDay);
    // It is this verdict together with the age of nine days that makes the question due again; it
    // must be set before the record is written.
    missed.verdict = Verdict::Missed;
    f.writeState({missed});
    QVERIFY(f.start());
    answer(f, QStringLiteral("ATP."));
    answer(f, QStringLiteral("Money, borders, and a split empire."));
    answer(f, QStringLiteral("Borrowing costs rise, spending cools."));
}

// Takes two pictures from one run: the finished day offering the old question, then the question
// itself after the click.
void TestScreenshots::revisitCard()
{
    PanelFixture f;
    finishDayWithMissedQuestionDue(f);
    // Without this stop a failed setup would go on to click a button that may not be there.
    if (QTest::currentTestFailed())
        return;
    save(f, QStringLiteral("10-done-with-revisit.png"));
    QTest::mouseClick(f.find("revisitButton"), Qt::LeftButton);
    f.settle();
    QCOMPARE(f.view->screen(), PopoverView::Screen::Question);
    save(f, QStringLiteral("10-revisit-card.png"));
}

// Answers the missed question a second time and steps back to it, so that the old answer and the
// new one can be shown together.
void TestScreenshots::thenAndNow()
{
    PanelFixture f;
    finishDayWithMissedQuestionDue(f);
    if (QTest::currentTestFailed())
        return;
    QTest::mouseClick(f.find("revisitButton"), Qt::LeftButton);
    f.settle();
    answer(f, QStringLiteral("A league of North German trading towns that ran the Baltic trade from Luebeck, with "
                             "offices in London and Bergen."));
    press(f, Qt::Key_BracketLeft);
    QCOMPARE(f.view->screen(), PopoverView::Screen::LookingBack);
    // Looked up below lookBackScreen, so a button with the same object name elsewhere in the panel
    // cannot be clicked by mistake.
    QTest::mouseClick(f.find("lookBackScreen")->findChild<QWidget *>(QStringLiteral("verdictRight")), Qt::LeftButton);
    save(f, QStringLiteral("11-then-and-now.png"));
}

// Reports by its return value because QVERIFY does a plain return and cannot stand in a function
// that returns bool. The callers wrap the call in QVERIFY, which does end their slot.
bool TestScreenshots::openHistoryOfWeeks(PanelFixture &f)
{
    writeBank(f);
    f.writeState(weeksOfAnswers());
    if (!f.start())
        return false;
    QTest::mouseClick(f.find("historyButton"), Qt::LeftButton);
    f.settle();
    return f.view->screen() == PopoverView::Screen::History;
}

void TestScreenshots::historyProgress()
{
    PanelFixture f;
    QVERIFY(openHistoryOfWeeks(f));
    save(f, QStringLiteral("12-history-progress.png"));
}

void TestScreenshots::searchResults()
{
    PanelFixture f;
    QVERIFY(openHistoryOfWeeks(f));
    QTest::keyClicks(f.find("historySearch"), QStringLiteral("north"));
    // The index may still be folded on its worker.
    QTRY_VERIFY(f.find("historyMatchCount")->isVisible());
    save(f, QStringLiteral("13-search-results.png"));
}

// The filter and the search term each have matches, but none in common: there are missed answers,
// and the Hanseatic record is not one of them.
void TestScreenshots::searchNoMatch()
{
    PanelFixture f;
    QVERIFY(openHistoryOfWeeks(f));
    auto *verdict = f.find<QComboBox>("historyVerdictFilter");
    // Finds the entry by its visible text, so the order of the list may change but its wording may
    // not.
    verdict->setCurrentIndex(verdict->findText(QStringLiteral("Missed")));
    QTest::keyClicks(f.find("historySearch"), QStringLiteral("hanseatic"));
    QTRY_VERIFY(f.find("historyNoMatch")->isVisible());
    save(f, QStringLiteral("14-search-no-match.png"));
}

void TestScreenshots::reminderSetting()
{
    PanelFixture f;
    writeBank(f);
    QVERIFY(f.start());
    // Declared after f and so destroyed before it, which matters because it is handed the
    // fixture's store. Its settings file lies in the fixture's temporary folder.
    Reminder reminder(*f.store, f.dir.path() + QLatin1String("/settings.ini"));
    reminder.setTime(QTime(17, 30));
    f.view->setReminder(&reminder);
    f.view->showReminderSettings();
    save(f, QStringLiteral("15-reminder.png"));
    // The view was given a pointer to a local object. It is cleared before reminder goes out of
    // scope, or the view would be left with a dangling pointer while f is torn down.
    f.view->setReminder(nullptr);
}

void TestScreenshots::browserFailedNotice()
{
    PanelFixture f;
    writeBank(f);
    // Makes the fake opener report failure, so answering ends in the notice and no real browser is
    // involved.
    f.opener.succeeds = false;
    QVERIFY(f.start());
    answer(f, QStringLiteral("ATP."));
    QTRY_VERIFY(f.find("handOffNotice")->isVisible());
    save(f, QStringLiteral("20-notice-browser-failed.png"));
    // Without a clipboard manager the notice says how long the prompt stays.
    f.clipboard.managerRuns = false;
    f.find<NoticeRow>("handOffNotice")->actionButton()->click();
    f.settle();
    save(f, QStringLiteral("20-notice-browser-failed-no-clipboard-manager.png"));
}

void TestScreenshots::longAnswerNotice()
{
    PanelFixture f;
    writeBank(f);
    QVERIFY(f.start());
    // Set in one go, since typing 9000 characters would send as many key events. The answer() call
    // then adds a little more and submits.
    f.find<QPlainTextEdit>("answerEditor")->setPlainText(QString(9000, QLatin1Char(0x78)));
    answer(f, QStringLiteral(" and more"));
    QTRY_VERIFY(f.find("handOffNotice")->isVisible());
    save(f, QStringLiteral("21-notice-long-answer.png"));
}

void TestScreenshots::saveFailingNotice()
{
    PanelFixture f;
    writeBank(f);
    QVERIFY(f.start());
    // mkpath() cannot create a folder where a file stands, so a state file that is already there
    // has to go first.
    QFile::remove(f.statePath());
    // A folder in the place of the state file makes the next save fail whatever the user's rights
    // are, which removing write permission would not do for root.
    QVERIFY(QDir().mkpath(f.statePath()));
    answer(f, QStringLiteral("ATP."));
    QTRY_VERIFY(f.find("saveNotice")->isVisible());
    save(f, QStringLiteral("22-notice-save-failing.png"));
}

void TestScreenshots::stateKeptNotice()
{
    PanelFixture f;
    writeBank(f);
    // Text that does not parse as JSON, put there before the start, so that loading runs into it.
    QVERIFY(writeFile(f.statePath(), QByteArray("{ not a state file")));
    QVERIFY(f.start());
    QTRY_VERIFY(f.find("quarantineNotice")->isVisible());
    save(f, QStringLiteral("23-notice-state-kept.png"));
}

void TestScreenshots::exportedNotice()
{
    PanelFixture f;
    writeBank(f);
    QVERIFY(f.start());
    // Calls the view directly with a made-up path; nothing is exported and no such file needs to
    // exist.
    f.view->showExported(QStringLiteral("/home/ada/Documents/pondly-answers.md"));
    QTRY_VERIFY(f.find("exportNotice")->isVisible());
    f.settle();
    save(f, QStringLiteral("24-notice-exported.png"));
}

void TestScreenshots::noQuestions()
{
    PanelFixture f;
    // Replaces the fixture's folders before the start, and no bank is written, so the panel comes
    // up with nothing to ask.
    f.bankFolders = {QStringLiteral("/usr/local/share/pondly/questions"), QStringLiteral("/usr/share/pondly/questions")};
    QVERIFY(f.start());
    QCOMPARE(f.view->screen(), PopoverView::Screen::NoQuestions);
    save(f, QStringLiteral("24-no-questions.png"));
}

int main(int argc, char **argv)
{
    return screenshotMain<TestScreenshots>(argc, argv);
}

#include "tst_screenshots.moc"
