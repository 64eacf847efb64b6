// The hand-off of a recorded answer: what is opened, what goes to the clipboard, what the
// panel says, and that only the latest hand-off decides it. A fake opener that reports when
// told and a fake clipboard; no Session, no widgets.

#include "engine/handoff/Clipboard.h"
#include "engine/handoff/HandOffController.h"
#include "engine/handoff/UrlOpener.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// Keeps every request; the test reports each one's outcome when it likes, as xdg-open does
// seconds later.
class ControlledOpener final : public UrlOpener
{
public:
    // Nothing is really opened; the list keeps the addresses in the order they were asked for.
    void openUrl(const QUrl &url) override { opened.append(url); }
    void openChecked(const QUrl &url, Opened done) override
    {
        openUrl(url);
        // Goes through openUrl first, so opened and pending grow together and one index names the
        // same request in both. A direct call to openUrl would shift them apart.
        pending.append(std::move(done));
    }
    // Requests count from 0 in the order they were made. The callback stays in the list after it
    // has run, so later requests keep their numbers.
    void report(qsizetype request, bool ok) { pending.at(request)(ok); }

    QList<QUrl> opened;
    QList<Opened> pending;
};

// Keeps the full list of writes and not just the last, so a test can tell an unwanted second copy
// from none, even when the text is the same.
class RecordingClipboard final : public Clipboard
{
public:
    void setText(const QString &value) override { copies.append(value); }
    bool keptAfterQuit() const override { return true; }
    QString text() const { return copies.isEmpty() ? QString() : copies.constLast(); }
    QStringList copies;
};

// Carries a query on purpose: the bare chat address expected in handOff() has none, so the two
// cannot be confused.
const QString chatUrl = QStringLiteral("https://chat.example/?ref=pondly");

HandOff::Submission submissionFor(const QString &answer, const QString &url = chatUrl)
{
    const QString prompt = HandOff::prompt(Question{QStringLiteral("history:1"), QStringLiteral("history"),
                                                    QStringLiteral("When did Rome fall?")},
                                           answer);
    // With an unusable url the address comes out empty while the prompt is still filled in, which
    // is the state the "no usable chat address" row needs.
    return {true, prompt, HandOff::address(url, prompt)};
}

// The controller is declared last, so it is built after the opener and clipboard it refers to and
// destroyed before them. Holding it by pointer lets a test destroy it early while both fakes live
// on.
struct Rig
{
    ControlledOpener opener;
    RecordingClipboard clipboard;
    std::unique_ptr<HandOffController> controller = std::make_unique<HandOffController>(opener);
    Rig() { controller->setClipboard(&clipboard); }
};

}

// The test tables hold Notice values by their meta type. The macro specialises a global template,
// so it stays outside the unnamed namespace.
Q_DECLARE_METATYPE(HandOff::Notice)

class TestHandOffController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handOff_data();
    void handOff();
    void onlyTheLatestHandOffDecides_data();
    void onlyTheLatestHandOffDecides();
    void copyAgainAndDismiss();
    void withoutClipboardTheNoticeStillComes();
    void reportAfterTheControllerIsGone();
};

void TestHandOffController::handOff_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("answerLength");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<int>("outcome"); // -1: the opener is never asked; 0 fails; 1 opens
    QTest::addColumn<QString>("expectOpened"); // "full", "bare" or "" for nothing
    QTest::addColumn<bool>("copiedAtOnce");
    QTest::addColumn<HandOff::Notice>("noticeAtOnce");
    QTest::addColumn<HandOff::Notice>("noticeAfter");

    using N = HandOff::Notice;
    QTest::newRow("opens") << chatUrl << 20 << true << 1 << "full" << false << N::None << N::None;
    QTest::newRow("opener fails") << chatUrl << 20 << true << 0 << "full" << false << N::None << N::OpenFailed;
    // 9000 letters pass the 8000-byte limit without counting the rest of the address. The prompt
    // is copied at once, before the opener reports; if the bare chat then fails too, as in the
    // next row, LongAnswer gives way to OpenFailed.
    QTest::newRow("over the limit") << chatUrl << 9000 << true << 1 << "bare" << true << N::LongAnswer << N::LongAnswer;
    QTest::newRow("over the limit, opener fails") << chatUrl << 9000 << true << 0 << "bare" << true << N::LongAnswer
                                                  << N::OpenFailed;
    QTest::newRow("no usable chat address") << QStringLiteral("no address at all") << 20 << true << -1 << "" << true
                                            << N::OpenFailed << N::OpenFailed;
    QTest::newRow("nothing recorded") << chatUrl << 20 << false << -1 << "" << false << N::None << N::None;
}

void TestHandOffController::handOff()
{
    QFETCH(QString, url);
    QFETCH(int, answerLength);
    QFETCH(bool, recorded);
    QFETCH(int, outcome);
    QFETCH(QString, expectOpened);
    QFETCH(bool, copiedAtOnce);
    QFETCH(HandOff::Notice, noticeAtOnce);
    QFETCH(HandOff::Notice, noticeAfter);

    Rig rig;
    HandOff::Submission submission = submissionFor(QString(answerLength, QLatin1Char('y')), url);
    // Only the flag changes; prompt and address stay filled in. The "nothing recorded" row
    // therefore shows that the flag alone stops the opening and the copying.
    submission.recorded = recorded;
    rig.controller->handOff(submission, url);

    if (expectOpened.isEmpty())
        QVERIFY(rig.opener.opened.isEmpty());
    else if (expectOpened == QLatin1String("bare"))
        QCOMPARE(rig.opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://chat.example/"))});
    else
        QCOMPARE(rig.opener.opened, QList<QUrl>{submission.address});
    // The state before the opener has reported: a short answer has copied nothing yet, because the
    // browser may still take it.
    QCOMPARE(rig.clipboard.text(), copiedAtOnce ? submission.prompt : QString());
    QCOMPARE(rig.controller->notice(), noticeAtOnce);

    // With -1 no request was made, so pending is empty and there is nothing to report on.
    if (outcome >= 0)
        rig.opener.report(0, outcome == 1);
    QCOMPARE(rig.controller->notice(), noticeAfter);
    // Whatever the way, once the browser cannot take it the prompt is on the clipboard.
    const bool onClipboard = noticeAfter != HandOff::Notice::None;
    QCOMPARE(rig.clipboard.text(), onClipboard ? submission.prompt : QString());
    QCOMPARE(rig.controller->prompt(), recorded ? submission.prompt : QString());
}

void TestHandOffController::onlyTheLatestHandOffDecides_data()
{
    QTest::addColumn<bool>("earlierOpens");
    QTest::addColumn<bool>("laterOpens");
    QTest::addColumn<bool>("earlierReportsLast");
    QTest::addColumn<HandOff::Notice>("notice");

    using N = HandOff::Notice;
    QTest::newRow("earlier fails late, later opened") << false << true << true << N::None;
    // Both hand-offs fail here, so the notice is the same whichever one decides; the comparison of
    // copies in the test tells them apart.
    QTest::newRow("earlier fails late, later failed") << false << false << true << N::OpenFailed;
    QTest::newRow("earlier opens late, later failed") << true << false << true << N::OpenFailed;
    // The first failure raises OpenFailed before the second hand-off starts, so ending at None
    // shows that the old notice does not linger.
    QTest::newRow("earlier fails first, later opened") << false << true << false << N::None;
}

void TestHandOffController::onlyTheLatestHandOffDecides()
{
    QFETCH(bool, earlierOpens);
    QFETCH(bool, laterOpens);
    QFETCH(bool, earlierReportsLast);
    QFETCH(HandOff::Notice, notice);

    Rig rig;
    const HandOff::Submission earlier = submissionFor(QStringLiteral("first"));
    const HandOff::Submission later = submissionFor(QStringLiteral("second"));
    rig.controller->handOff(earlier, chatUrl);
    if (!earlierReportsLast)
        rig.opener.report(0, earlierOpens);
    rig.controller->handOff(later, chatUrl);
    // Request 1 is the later hand-off, 0 the earlier. With earlierReportsLast the answers arrive
    // in the reverse order of the requests.
    rig.opener.report(1, laterOpens);
    if (earlierReportsLast) {
        // Late news of an earlier hand-off copies nothing over the later prompt.
        const QStringList copies = rig.clipboard.copies;
        rig.opener.report(0, earlierOpens);
        QCOMPARE(rig.clipboard.copies, copies);
    }

    QCOMPARE(rig.controller->notice(), notice);
    if (notice == HandOff::Notice::OpenFailed)
        QCOMPARE(rig.clipboard.text(), later.prompt);
    QCOMPARE(rig.controller->prompt(), later.prompt);
}

void TestHandOffController::copyAgainAndDismiss()
{
    Rig rig;
    QSignalSpy changes(rig.controller.get(), &HandOffController::noticeChanged);
    const HandOff::Submission submission = submissionFor(QStringLiteral("first"));
    rig.controller->handOff(submission, chatUrl);
    rig.opener.report(0, false);
    // One change in total: the hand-off itself went from None to None and sent no signal, the
    // failure sent the first.
    QCOMPARE(changes.size(), 1);

    // Written straight into the fake's list, past the controller, to stand for another program
    // replacing the clipboard.
    rig.clipboard.copies.append(QStringLiteral("something the user copied since"));
    rig.controller->copyAgain();
    QCOMPARE(rig.clipboard.text(), submission.prompt);

    rig.controller->dismiss();
    QCOMPARE(rig.controller->notice(), HandOff::Notice::None);
    // Two changes, the failure and the dismissal, so copyAgain sent none. The second dismiss below
    // finds no notice and must stay silent.
    QCOMPARE(changes.size(), 2);
    rig.controller->dismiss();
    QCOMPARE(changes.size(), 2);

    // A hand-off that works clears an earlier notice.
    rig.controller->handOff(submissionFor(QStringLiteral("second")), chatUrl);
    rig.opener.report(1, false);
    QCOMPARE(rig.controller->notice(), HandOff::Notice::OpenFailed);
    rig.controller->handOff(submissionFor(QStringLiteral("third")), chatUrl);
    // Request 2 has not reported yet: starting a new hand-off is what clears the notice, not its
    // success.
    QCOMPARE(rig.controller->notice(), HandOff::Notice::None);

    // The user's own copy goes through; an empty one does not wipe the clipboard.
    rig.controller->copy(QStringLiteral("a prompt"));
    rig.controller->copy(QString());
    QCOMPARE(rig.clipboard.text(), QStringLiteral("a prompt"));
}

void TestHandOffController::withoutClipboardTheNoticeStillComes()
{
    ControlledOpener opener;
    // setClipboard is left out, so the controller has nowhere to put the prompt when the opener
    // fails.
    HandOffController controller(opener);
    controller.handOff(submissionFor(QStringLiteral("answer")), chatUrl);
    opener.report(0, false);
    QCOMPARE(controller.notice(), HandOff::Notice::OpenFailed);
    // Nothing to compare here; the call passes by returning without a clipboard to write to.
    controller.copyAgain();
}

void TestHandOffController::reportAfterTheControllerIsGone()
{
    Rig rig;
    rig.controller->handOff(submissionFor(QStringLiteral("answer")), chatUrl);
    rig.controller.reset();
    // The opener still holds the callback of a destroyed controller, as when a slow report arrives
    // during shutdown. Running it must not reach into the controller.
    rig.opener.report(0, false);
    // A short answer copies nothing at hand-off, so any entry here would have come from the late
    // report.
    QVERIFY(rig.clipboard.copies.isEmpty());
}

QTEST_GUILESS_MAIN(TestHandOffController)
#include "tst_handoffcontroller.moc"
