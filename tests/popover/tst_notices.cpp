// The panel says what did not work and offers the way out: a browser that does not open, an
// answer too long for an address, saves that fail, a state file moved aside, an empty bank.
// A real Session in temporary folders, a recording opener and clipboard.

#include "support/SessionParts.h"
#include "PanelFixture.h"
#include "engine/persist/AnswerDraft.h"

#include "engine/handoff/HandOff.h"
#include "support/FakeStateWriter.h"
#include "popover/NoticeArea.h"
#include "popover/NoticeRow.h"
#include "popover/widgets/CopyConfirmation.h"
#include "popover/widgets/PlainButton.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <cerrno>

using Screen = PopoverView::Screen;

// Drives the whole panel through a PanelFixture and checks which notice rows it shows, in which
// words, and when they go again. Apart from saveFailureInWords, which calls the wording function
// directly, each test builds its own fixture, so no state passes from one to the next. Whatever
// the session reads at its start (bank, state file, chat address, writer) is put in place before
// start(); after that the test acts through clicks and keys, or breaks and repairs the files on
// disk. Results are read from the widgets by object name, and from the fixture's store, opener and
// clipboard.
class TestNotices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void handOff_data();
    void handOff();
    void copyAgainAndDismiss();
    void unusableChatAddressStillMovesOn();
    void lookBackDiscussesAgainAndCopies_data();
    void lookBackDiscussesAgainAndCopies();
    void saveNoticeComesAndGoes();
    void draftNoticeComesAndGoes();
    void saveFailureInWords_data();
    void saveFailureInWords();
    void aSaveThatHangsIsSaid();
    void quarantinedFileIsSaidUntilDismissed();
    void exportSaysWhereItSaved();
    void exportNoteIsPlainAndPasses_data();
    void exportNoteIsPlainAndPasses();
    void emptyBankShowsTheErrorCardUntilItLoads();

private:
    // The helpers that check things return void because QVERIFY leaves a function with a plain
    // return, which would not compile in one that returns a value.
    static void answer(PanelFixture &f, const QString &text);
    static void click(PanelFixture &f, QWidget *w);
    static QString expectedPrompt(const Question &q, const QString &answer);
};

void TestNotices::initTestCase()
{
    // Test mode points Qt's standard locations at separate test folders, so a path looked up there
    // does not land in the real data of whoever runs the tests. initTestCase runs once, before the
    // first test, so it holds for all of them.
    QStandardPaths::setTestModeEnabled(true);
}

// Answers the current question the way a user would: fill the editor, wait, press the button.
// Afterwards the day has moved on, so a test that needs the question for its expected prompt has
// to copy it before calling this.
void TestNotices::answer(PanelFixture &f, const QString &text)
{
    auto *editor = f.find<QPlainTextEdit>("answerEditor");
    QVERIFY(editor);
    editor->setPlainText(text);
    // Both conditions are polled, so the click happens once the view reports the same text and the
    // button is enabled. A click on a disabled button would do nothing, and the test would then
    // fail somewhere less telling.
    QTRY_COMPARE(f.view->answer(), text);
    QTRY_VERIFY(f.find("answerButton")->isEnabled());
    click(f, f.find("answerButton"));
}

// The null check has to come first, because the next check and its message both dereference the
// widget. Visibility is required so that a test cannot press something a user could not see. The
// settle() at the end lets callers look at the panel straight after the click.
void TestNotices::click(PanelFixture &f, QWidget *w)
{
    QVERIFY2(w, "widget not found");
    QVERIFY2(w->isVisible(), qPrintable(w->objectName() + QLatin1String(" is not visible")));
    QTest::mouseClick(w, Qt::LeftButton);
    f.settle();
}

// Builds the prompt with the same HandOff function the engine offers, so the tests pin down where
// a prompt ends up and that it belongs to the right question and answer, not how it is worded.
QString TestNotices::expectedPrompt(const Question &q, const QString &answer)
{
    return HandOff::prompt(q, answer);
}

// An empty notice means the row must stay hidden and the clipboard untouched. The extra sentence
// about Pondly running is expected where a prompt was copied and no clipboard manager runs; with a
// browser that opens on a short answer, the missing manager changes nothing.
void TestNotices::handOff_data()
{
    QTest::addColumn<bool>("openerSucceeds");
    QTest::addColumn<int>("answerLength");
    QTest::addColumn<bool>("bareAddress");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("managerRuns"); // a clipboard manager keeps the prompt after Pondly

    const QString failed = QStringLiteral("Couldn't open your browser. The prompt is on your clipboard: paste it into the chat.");
    const QString longAnswer = QStringLiteral("Your answer is long, so the prompt is on your clipboard: paste it into the chat.");
    const QString onlyWhileRunning = QStringLiteral(" It stays on the clipboard only while Pondly runs.");
    QTest::newRow("opens") << true << 20 << false << QString() << true;
    QTest::newRow("opens, no clipboard manager") << true << 20 << false << QString() << false;
    QTest::newRow("opener fails") << false << 20 << false << failed << true;
    QTest::newRow("opener fails, no clipboard manager") << false << 20 << false << failed + onlyWhileRunning << false;
    QTest::newRow("over the limit") << true << 9000 << true << longAnswer << true;
    QTest::newRow("over the limit, no clipboard manager") << true << 9000 << true << longAnswer + onlyWhileRunning << false;
    // Both troubles at once: the browser's failure is the one put in words, while the address
    // tried is still the bare one, since 9000 characters are over the limit either way.
    QTest::newRow("over the limit, opener fails") << false << 9000 << true << failed << true;
}

void TestNotices::handOff()
{
    QFETCH(bool, openerSucceeds);
    QFETCH(int, answerLength);
    QFETCH(bool, bareAddress);
    QFETCH(QString, notice);
    QFETCH(bool, managerRuns);

    PanelFixture f;
    f.chatUrl = QStringLiteral("https://chat.example/?ref=pondly");
    f.writeSmallBank();
    f.opener.succeeds = openerSucceeds;
    f.clipboard.managerRuns = managerRuns;
    QVERIFY(f.start());
    // Copied by value, because answering replaces the current question and the prompt must be
    // built from the one that was answered.
    const Question question = *f.store->day().current();
    const QString text = QString(answerLength, QLatin1Char('y'));
    answer(f, text);

    // Recorded, editor empty, on to the next question, whatever the browser does.
    QCOMPARE(historyOf(*f.store).size(), 1);
    QCOMPARE(f.view->answer(), QString());
    QVERIFY(f.store->day().current() != question);
    QCOMPARE(f.opener.opened.size(), 1);
    const QString prompt = expectedPrompt(question, text);
    if (bareAddress)
        QCOMPARE(f.opener.opened.first().toEncoded(), QByteArray("https://chat.example/"));
    else
        QCOMPARE(f.opener.opened.first().toEncoded(), HandOff::address(f.chatUrl, prompt).toEncoded());

    auto *row = f.find<NoticeRow>("handOffNotice");
    QTRY_COMPARE(row->isVisible(), !notice.isEmpty());
    if (!notice.isEmpty()) {
        QCOMPARE(row->text(), notice);
        QCOMPARE(f.clipboard.text, prompt);
        // The row's corner is mapped into the view's coordinates to show that it lies between the
        // screens and the footer and covers neither. QRect::bottom() is the last row inside the
        // rectangle: screens at y 0 with height 100 end at 99, so a notice starting at 100 passes.
        const QRect placed(row->mapTo(f.view, QPoint(0, 0)), row->size());
        QVERIFY(placed.y() > f.find("screens")->geometry().bottom());
        QVERIFY(placed.bottom() < f.find("footer")->y());
    } else {
        // When the browser opens with the prompt in the address, whatever the user had on the
        // clipboard must survive, so not even one copy is allowed.
        QCOMPARE(f.clipboard.copies, 0);
    }
}

void TestNotices::copyAgainAndDismiss()
{
    PanelFixture f;
    f.writeSmallBank();
    f.opener.succeeds = false;
    QVERIFY(f.start());
    const Question question = *f.store->day().current();
    answer(f, QStringLiteral("first"));
    auto *row = f.find<NoticeRow>("handOffNotice");
    QTRY_VERIFY(row->isVisible());
    const QString prompt = expectedPrompt(question, QStringLiteral("first"));
    QCOMPARE(f.clipboard.text, prompt);

    // Overwriting the recorded text makes the next comparison mean something: the prompt can be
    // back only if the button copied it again.
    f.clipboard.text = QStringLiteral("something the user copied since");
    // Taken before the label changes. "Copied" is shorter than "Copy again", and the button must
    // keep its width so that nothing in the row shifts under the pointer.
    const int width = row->actionButton()->width();
    click(f, row->actionButton());
    QCOMPARE(f.clipboard.text, prompt);
    // Said for a moment, in the button's own place.
    QCOMPARE(row->actionButton()->text(), QStringLiteral("Copied"));
    QCOMPARE(row->actionButton()->width(), width);
    // The limit is a multiple of the confirmation's own constant, so it follows along if that time
    // is changed.
    QTRY_COMPARE_WITH_TIMEOUT(row->actionButton()->text(), QStringLiteral("Copy again"), 3 * CopyConfirmation::shownMs);

    click(f, row->dismissButton());
    QTRY_VERIFY(!row->isVisible());

    // A hand-off that works clears an earlier notice.
    f.opener.succeeds = false;
    answer(f, QStringLiteral("second"));
    QTRY_VERIFY(row->isVisible());
    f.opener.succeeds = true;
    answer(f, QStringLiteral("third"));
    QTRY_VERIFY(!row->isVisible());
}

// An address that cannot be used is handled like a browser that failed, except that the opener is
// not called at all. The answer is still recorded, the editor emptied and the prompt put on the
// clipboard.
void TestNotices::unusableChatAddressStillMovesOn()
{
    PanelFixture f;
    f.chatUrl = QStringLiteral("no address at all");
    f.writeSmallBank();
    QVERIFY(f.start());
    const Question question = *f.store->day().current();
    answer(f, QStringLiteral("recorded anyway"));
    QCOMPARE(historyOf(*f.store).size(), 1);
    QCOMPARE(f.view->answer(), QString());
    QVERIFY(f.opener.opened.isEmpty());
    QTRY_VERIFY(f.find("handOffNotice")->isVisible());
    QCOMPARE(f.clipboard.text, expectedPrompt(question, QStringLiteral("recorded anyway")));
}

void TestNotices::lookBackDiscussesAgainAndCopies_data()
{
    QTest::addColumn<bool>("openerSucceeds");
    QTest::newRow("opens") << true;
    QTest::newRow("opener fails") << false;
}

void TestNotices::lookBackDiscussesAgainAndCopies()
{
    QFETCH(bool, openerSucceeds);
    PanelFixture f;
    f.writeSmallBank();
    // Dated a day before march7Noon, so there is an answer from an earlier day to look back at.
    // The state has to be written before start(), which is when the session reads it.
    const AnswerRecord earlier = record(QStringLiteral("history:1"), QStringLiteral("Who was Hammurabi?"),
                                        QStringLiteral("A king of Babylon."), march7Noon - oneDay);
    f.writeState({earlier});
    QVERIFY(f.start());
    click(f, f.find("backButton"));
    QTRY_COMPARE(f.view->screen(), Screen::LookingBack);
    // Rebuilt from the saved record alone: its id, subject and question make the Question, and its
    // answer completes the prompt. Discussing again must send the old answer, not anything in the
    // editor.
    const QString prompt = expectedPrompt(Question{earlier.id, earlier.subject, earlier.question}, earlier.answer);

    f.opener.succeeds = openerSucceeds;
    click(f, f.find("discussAgainButton"));
    QCOMPARE(f.opener.opened.size(), 1);
    QCOMPARE(f.opener.opened.first().toEncoded(), HandOff::address(f.chatUrl, prompt).toEncoded());
    QTRY_COMPARE(f.find("handOffNotice")->isVisible(), !openerSucceeds);
    // With a browser that opens, the clipboard stays empty; with one that fails, it holds the
    // prompt.
    QCOMPARE(f.clipboard.text, openerSucceeds ? QString() : prompt);
    // Looking back records nothing.
    QCOMPARE(historyOf(*f.store).size(), 1);
    QCOMPARE(f.view->screen(), Screen::LookingBack);

    // Emptied because the failing case has already put this same prompt there, which would hide a
    // copy button that does nothing.
    f.clipboard.text.clear();
    auto *copy = f.find<PlainButton>("copyPromptButton");
    click(f, copy);
    QCOMPARE(f.clipboard.text, prompt);
    QCOMPARE(copy->text(), QStringLiteral("Copied"));
    // A refresh meanwhile (a verdict) leaves the word; then the button says what it does again.
    click(f, f.find("lookBackScreen")->findChild<QWidget *>(QStringLiteral("verdictRight")));
    QCOMPARE(copy->text(), QStringLiteral("Copied"));
    QTRY_COMPARE_WITH_TIMEOUT(copy->text(), QStringLiteral("Copy prompt"), 3 * CopyConfirmation::shownMs);
}

void TestNotices::saveNoticeComesAndGoes()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    auto *row = f.find<NoticeRow>("saveNotice");
    QVERIFY(!row->isVisible());

    // A folder where the state file goes: no write gets through, not even root's.
    QVERIFY(QFile::remove(f.statePath()));
    // The file had to be removed first, since mkpath cannot make a folder where a file stands.
    QVERIFY(QDir().mkpath(f.statePath()));
    answer(f, QStringLiteral("kept in memory"));
    QTRY_VERIFY(row->isVisible());
    const QString folder = f.dataFolder() + QLatin1String("/Oxlet");
    QString shown = row->text();
    // U+200B is the zero-width space, an invisible place where a long path may wrap. It is taken
    // out before comparing, here and in the other tests that show a path, so the words are checked
    // and not the break points.
    shown.remove(QChar(0x200B));
    // A rename onto a folder: no word of its own, the system's reason below.
    QCOMPARE(f.store->persistence().saves().failureNumber(), EISDIR);
    QCOMPARE(shown, QStringLiteral("Pondly can't save your answers to %1. Your answers are kept until Pondly can save them.\n%2")
                        .arg(folder, f.store->persistence().saves().failureReason()));
    // As long as answers are unsaved the row cannot be waved away; trying again is the one button
    // it offers.
    QVERIFY(!row->dismissButton()->isVisible());
    QVERIFY(row->actionButton()->isVisible());
    QCOMPARE(row->actionButton()->text(), QStringLiteral("Try again now"));

    // Fixed; the backoff would wait seconds, the button tries at once.
    QVERIFY(SaveQueueProbe::retryTimer(f.store->persistence().saves())->isActive());
    QVERIFY(SaveQueueProbe::retryTimer(f.store->persistence().saves())->remainingTime() > 1000);
    QVERIFY(QDir(f.statePath()).removeRecursively());
    click(f, row->actionButton());
    QTRY_VERIFY(!row->isVisible());
    // A hidden row is not enough: nothing may be left waiting to be saved, and the retry that was
    // counting down must have been stopped.
    QVERIFY(!f.store->persistence().saves().hasUnsavedChanges());
    QVERIFY(!SaveQueueProbe::retryTimer(f.store->persistence().saves())->isActive());
    // Typing lands in the editor after the click, as after any notice's button.
    QTest::keyClicks(nullptr, QStringLiteral("next"));
    // The keys were sent without naming a widget, so they go to whatever has the focus. Finding
    // exactly "next" here shows that the focus is back in the editor and that the earlier answer
    // was cleared out of it.
    QCOMPARE(f.find<QPlainTextEdit>("answerEditor")->toPlainText(), QStringLiteral("next"));
}

// The half-typed answer that cannot be kept on disk is said in the panel while it cannot, not
// at every retry, and goes once it is written.
void TestNotices::draftNoticeComesAndGoes()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    auto *row = f.find<NoticeRow>("draftNotice");
    const QString draft = f.dataFolder() + QLatin1String("/Oxlet/draft.json");
    // A folder with something in it where the draft goes: no write gets through, not even root's.
    QVERIFY(QDir().mkpath(draft + QLatin1String("/in the way")));
    // With no delay the draft is written as soon as the event loop turns, so the test does not sit
    // through the usual pause after typing.
    AnswerDraftProbe::delayTimer(f.store->persistence().draftFile())->setInterval(0);
    auto *editor = f.find<QPlainTextEdit>("answerEditor");
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("half"));
    QTRY_VERIFY(row->isVisible());
    QString shown = row->text();
    shown.remove(QChar(0x200B));
    // Only the beginning is compared, up to the colon after the path, because what follows is a
    // reason that this test leaves open.
    QVERIFY2(shown.startsWith(QStringLiteral("Your half-typed answer can't be kept on disk, so a quit or a crash would take it.\n")
                              + draft + QLatin1String(": ")),
             qPrintable(shown));
    QVERIFY(!row->dismissButton()->isVisible());
    // The two failures are kept apart: a draft that cannot be written must not claim that recorded
    // answers are unsaved.
    QVERIFY(!f.find<NoticeRow>("saveNotice")->isVisible());

    QVERIFY(QDir(draft).removeRecursively());
    // More typing after the repair gives the draft something new to write. The text read back is
    // "half" plus " typed", so nothing typed during the failure was lost.
    QTest::keyClicks(editor, QStringLiteral(" typed"));
    QTRY_VERIFY(!row->isVisible());
    // A draft that cannot be read becomes an empty entry, so the comparison fails with a clear
    // message instead of dereferencing an empty optional.
    QCOMPARE(AnswerDraft::read(draft).value_or(AnswerDraft::Entry{}).text, QStringLiteral("half typed"));
}

// EACCES and EPERM share one sentence, as do ENOENT and ENOTDIR. Zero stands for a failure without
// a system error, and it gets the same general sentence as a number with no wording of its own,
// for which EMFILE is the example.
void TestNotices::saveFailureInWords_data()
{
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("meaning");
    const QString folder = QStringLiteral("/home/ada/.local/share/Oxlet");
    QTest::newRow("ENOSPC") << ENOSPC << QStringLiteral("The disk is full.");
    QTest::newRow("EDQUOT") << EDQUOT << QStringLiteral("You have used up your share of the disk.");
    QTest::newRow("EACCES") << EACCES << QStringLiteral("Pondly isn't allowed to write to %1.").arg(folder);
    QTest::newRow("EPERM") << EPERM << QStringLiteral("Pondly isn't allowed to write to %1.").arg(folder);
    QTest::newRow("EROFS") << EROFS << QStringLiteral("%1 is on a disk that can only be read now.").arg(folder);
    QTest::newRow("ENOENT") << ENOENT << QStringLiteral("The folder %1 isn't there any more.").arg(folder);
    QTest::newRow("ENOTDIR") << ENOTDIR << QStringLiteral("The folder %1 isn't there any more.").arg(folder);
    QTest::newRow("EIO") << EIO << QStringLiteral("The disk reported an error while writing to %1.").arg(folder);
    QTest::newRow("no errno") << 0 << QStringLiteral("Pondly can't save your answers to %1.").arg(folder);
    QTest::newRow("another errno") << EMFILE << QStringLiteral("Pondly can't save your answers to %1.").arg(folder);
}

// Calls the wording function without a panel, so errors such as a full disk need not be provoked.
// For ENOSPC the first line must read "The disk is full. Your answers are kept until Pondly can
// save them." and the second must be the reason, unchanged.
void TestNotices::saveFailureInWords()
{
    QFETCH(int, errorNumber);
    QFETCH(QString, meaning);
    // Zero has no system text to look up, so that row supplies a reason of its own.
    const QString reason = errorNumber ? qt_error_string(errorNumber) : QStringLiteral("the answers could not be encoded");
    QString text = NoticeArea::saveFailureText(QStringLiteral("/home/ada/.local/share/Oxlet"), errorNumber, reason);
    text.remove(QChar(0x200B));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), meaning + QStringLiteral(" Your answers are kept until Pondly can save them."));
    QCOMPARE(lines.at(1), reason);
}

// A disk that hangs (a frozen file system): the write does not come back, and the panel says
// so; it goes once the write ends.
void TestNotices::aSaveThatHangsIsSaid()
{
    PanelFixture f;
    f.writeSmallBank();
    // The test keeps a share of the writer after handing it to the fixture, because it decides
    // later when each write ends. It must be handed over before start(), whose first save already
    // goes through it.
    auto writer = std::make_shared<FakeStateWriter>();
    f.writer = writer;
    QVERIFY(f.start());
    // A short threshold makes the save count as slow well within the time QTRY_VERIFY is willing
    // to wait.
    f.store->persistence().saves().setSlowAfter(50);
    auto *row = f.find<NoticeRow>("slowSaveNotice");
    // The start's own save is in flight and stays there.
    QVERIFY(writer->pending());
    QTRY_VERIFY(row->isVisible());
    QCOMPARE(row->text(), QStringLiteral("Saving is taking longer than usual"));
    // Typing and answering go on meanwhile.
    answer(f, QStringLiteral("while the disk hangs"));
    QVERIFY(row->isVisible());
    // The answer given meanwhile needs saving too, so finishing one write can set off another.
    // Events are processed between rounds to let the queue react, and the loop ends when no write
    // is pending.
    while (writer->pending()) {
        QVERIFY(writer->finish());
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY(!row->isVisible());
    QVERIFY(!f.store->persistence().saves().hasUnsavedChanges());
}

// Hands the view a path directly; no export runs and no such file needs to exist. Once the row is
// dismissed, the area around it must hide as well, so that no empty strip is left in the panel.
void TestNotices::exportSaysWhereItSaved()
{
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    auto *row = f.find<NoticeRow>("exportNotice");
    QVERIFY(!row->isVisible());
    f.view->showExported(QStringLiteral("/home/ada/Documents/pondly-answers.md"));
    f.settle();
    QVERIFY(row->isVisible());
    QString shown = row->text();
    shown.remove(QChar(0x200B));
    QCOMPARE(shown, QStringLiteral("Your answers were saved to /home/ada/Documents/pondly-answers.md."));
    click(f, row->dismissButton());
    QVERIFY(!row->isVisible());
    QVERIFY(!f.find("notices")->isVisible());
}

void TestNotices::quarantinedFileIsSaidUntilDismissed()
{
    PanelFixture f;
    f.writeSmallBank();
    // Written before start(), so the session meets an unreadable state file while loading.
    QVERIFY(writeFile(f.statePath(), QByteArray("{ this is not a state file")));
    QVERIFY(f.start());
    const QString kept = f.store->persistence().saves().quarantinedPath();
    // Just the fixed part of the new name is checked, since the rest varies. The full path is
    // taken from the save queue, and the notice must name that same path.
    QVERIFY(kept.contains(QLatin1String("state.json.corrupt-")));
    auto *row = f.find<NoticeRow>("quarantineNotice");
    QTRY_VERIFY(row->isVisible());
    QString shown = row->text();
    shown.remove(QChar(0x200B));
    QCOMPARE(shown, QStringLiteral("Your previous Pondly data could not be read and was kept as %1.").arg(kept));

    click(f, row->dismissButton());
    QTRY_VERIFY(!row->isVisible());
    // Answering changes the state and so calls for another save, which must not bring the
    // dismissed notice back.
    answer(f, QStringLiteral("life goes on"));
    QVERIFY(!row->isVisible());
}

void TestNotices::exportNoteIsPlainAndPasses_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("a few seconds pass") << "wait";
    QTest::newRow("the next screen") << "back";
}

// Nothing went wrong: no alarm, and it does not stay to be waved away.
void TestNotices::exportNoteIsPlainAndPasses()
{
    QFETCH(QString, then);
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    click(f, f.find("historyButton"));
    QCOMPARE(f.view->screen(), Screen::History);
    f.view->showExported(QStringLiteral("/home/ada/Documents/pondly-answers.md"));
    f.settle();
    auto *row = f.find<NoticeRow>("exportNotice");
    QVERIFY(row->isVisible());
    // The save notice is compared as well, to show that the tone really tells the two kinds of row
    // apart.
    QCOMPARE(row->tone(), NoticeRow::Tone::Note);
    QCOMPARE(f.find<NoticeRow>("saveNotice")->tone(), NoticeRow::Tone::Alert);
    // Without the coral bar of a failure along its leading edge.
    const QColor edge = row->grab().toImage().pixelColor(2, row->height() / 2);
    // Coral has far more red than blue: 255, 127, 80 gives a difference of 175, while a neutral
    // grey gives 0. A limit of 40 leaves room for a warm background without letting the bar
    // through.
    QVERIFY2(edge.red() - edge.blue() < 40, qPrintable(edge.name()));

    auto *timer = f.view->findChild<QTimer *>(QStringLiteral("exportNoteTimer"));
    QVERIFY(timer && timer->isActive() && timer->isSingleShot());
    // Long enough to read and short enough to pass by itself; a range leaves the exact time free
    // to change. It has to be checked before start(0) below, which replaces the interval.
    QVERIFY(timer->interval() >= 3000 && timer->interval() <= 10000);
    if (then == QLatin1String("wait")) {
        timer->start(0); // its seconds, passed at once
        QTRY_VERIFY(!row->isVisible());
        QCOMPARE(f.view->screen(), Screen::History);
    } else {
        click(f, f.find("historyButton")); // "← Back"
        // On the history screen the same button leads back. The note must be gone as soon as the
        // screen has changed, so this is checked at once and not polled, and its timer must have
        // stopped with it.
        QCOMPARE(f.view->screen(), Screen::Question);
        QVERIFY(!row->isVisible());
        QVERIFY(!timer->isActive());
        // Nor does it come back with the history.
        click(f, f.find("historyButton"));
        QVERIFY(!row->isVisible());
    }
    QVERIFY(!f.find("notices")->isVisible());
}

// The bank is left out on purpose: start() still succeeds, and the panel has to explain the
// missing questions instead of looking like a finished day, hence the checks that the done card
// and the button for another question stay hidden.
void TestNotices::emptyBankShowsTheErrorCardUntilItLoads()
{
    PanelFixture f;
    QVERIFY(f.start());
    QTRY_COMPARE(f.view->screen(), Screen::NoQuestions);
    QVERIFY(f.find("bankErrorCard")->isVisible());
    QCOMPARE(f.find<QLabel>("bankErrorTitle")->text(), QStringLiteral("Pondly can't find its questions"));
    QString folders = f.find<QLabel>("bankErrorFolders")->text();
    folders.remove(QChar(0x200B));
    QCOMPARE(folders, f.bankFolder());
    QVERIFY(!f.find("askAnotherButton")->isVisible());
    QVERIFY(!f.find("doneCard")->isVisible());
    // U+2713 is a check mark; with no questions to count, it is the entire status text.
    QCOMPARE(f.store->day().statusText(), QString(QChar(0x2713)));

    // The day check finds the bank once it is there and fills the day, without a restart.
    f.writeSmallBank();
    // Called directly, so the test does not depend on when the check would next run by itself.
    f.store->day().checkDay();
    f.settle();
    QTRY_COMPARE(f.view->screen(), Screen::Question);
    QCOMPARE(f.store->day().today().size(), 3);
    QVERIFY(!f.find("bankErrorCard")->isVisible());
}

// Supplies main() with an application object and runs the slots. The moc include after it is
// needed because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestNotices)
#include "tst_notices.moc"
