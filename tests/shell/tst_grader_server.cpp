// The grader against a model server on this machine: a fake one (tests/shell/fake_model_server.py)
// that speaks Ollama's and llama-server's OpenAI-compatible shapes and fails in their ways,
// reached through the shell's Qt Network transport, with the panel showing what happened.

#include "popover/PanelFixture.h"
#include "shell/FakeModelServerProcess.h"
#include "shell/NetworkTransport.h"
#include "engine/grader/Grader.h"
#include "engine/grader/GraderLink.h"
#include "popover/GradeText.h"
#include "popover/GraderDialog.h"
#include "popover/NoticeArea.h"
#include "popover/NoticeRow.h"
#include "popover/screens/VerdictChoice.h"
#include "popover/widgets/PlainButton.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>

namespace {

using Failure = Grader::Failure;

// A port nothing listens on.
int closedPort()
{
    // No port is given to listen(), so the system picks a free one. The number is read before
    // probe goes out of scope and stops listening, which leaves the port closed for the caller.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// A panel with a grader behind it. Members are destroyed in reverse order, so link goes first,
// then grader, then transport: whatever was built on another member goes before it. Keep that
// order when adding fields.
struct GradedPanel : PanelFixture
{
    NetworkTransport transport;
    std::unique_ptr<Grader> grader;
    std::unique_ptr<GraderLink> link;

    // Hides the base's start(). The bank is written before the panel starts, and the grader is
    // built only if that succeeded, so after a false return grader and link are still null and a
    // test must stop there.
    bool start(const QString &server, const QString &model)
    {
        writeSmallBank();
        if (!PanelFixture::start())
            return false;
        grader = std::make_unique<Grader>(clock, settingsPath(), transport);
        // Fields not set here keep their defaults, handOffToo among them; a test that depends on
        // one has to set it itself.
        Grader::Settings s;
        s.enabled = true;
        s.server = server;
        s.model = model;
        grader->setSettings(s);
        // The grader is given no history. The link is what is built with both, which is why a test
        // just records an answer in the store and then waits for a grade. The history comes from
        // the store, so this can't move above the base's start().
        link = std::make_unique<GraderLink>(store->history(), *grader, clock);
        view->setGrader(grader.get());
        return true;
    }
    // The destructor body runs while the members still exist, and the base's view outlives them,
    // so this is where the view can let go of the grader before it is deleted. The check covers a
    // panel that has no view.
    ~GradedPanel()
    {
        // Before the panel that shows it.
        if (view)
            view->setGrader(nullptr);
    }
    // An absent row and a hidden one both give an empty string, so comparing with QString() means
    // that no notice is showing. Visibility is asked relative to the view, so the state of the
    // window around it doesn't matter.
    QString noticeText() const
    {
        auto *row = view->findChild<NoticeRow *>(QStringLiteral("gradeNotice"));
        return row && row->isVisibleTo(view) ? row->text() : QString();
    }
};

// Quotes and a dash outside ASCII are in here on purpose of the checks: the text must come through
// JSON escaping and UTF-8 unchanged, both on its way to the server and in the history.
const QString sampleAnswer = QStringLiteral("Light \"scatters\" — off air molecules");

}

// The tests share no state: each one starts its own fake server and its own panel. The model name
// doubles as the switch for the fake's behaviour, so "good" gets a usable grade and "neverends" a
// reply that doesn't finish.
class GraderServerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useUtcAndUsEnglish(); }
    void failureTable_data();
    void failureTable();
    void theServerIsSentTheThreeTextsAlone_data();
    void theServerIsSentTheThreeTextsAlone();
    void panelShowsTheModelAtWorkAndCancels();
    void suggestionIsConfirmedWithOneClick();
    void theChatIsLeftOutWhenAsked();
    void modelListAndTest_data();
    void modelListAndTest();
    void nothingLeavesLoopbackUnconfirmed();
};

void GraderServerTest::failureTable_data()
{
    // A row's model selects how the exchange goes, except "closed", which the test itself turns
    // into an address without a listener. The failure travels as an int and is cast back for the
    // notice text. The words are a fragment of the expected notice, left empty where a grade is
    // expected, since no notice is looked for there.
    QTest::addColumn<QString>("flavor");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("words");

    QTest::newRow("ollama graded") << "ollama" << "good" << int(Failure::None) << "";
    QTest::newRow("llama-server graded") << "llama" << "good" << int(Failure::None) << "";
    QTest::newRow("JSON in prose") << "ollama" << "inprose" << int(Failure::None) << "";
    QTest::newRow("a reply after seconds") << "llama" << "late" << int(Failure::None) << "";
    // The fragment stops at the colon because the port differs from run to run.
    QTest::newRow("not listening") << "ollama" << "closed" << int(Failure::NotRunning) << "No model server is running at 127.0.0.1:";
    QTest::newRow("ollama 404 model") << "ollama" << "nosuch:3b" << int(Failure::NoSuchModel) << "no model named “nosuch:3b”";
    QTest::newRow("llama-server 404 model") << "llama" << "nosuch" << int(Failure::NoSuchModel) << "no model named";
    QTest::newRow("500") << "ollama" << "boom" << int(Failure::ServerError) << "error 500";
    // This row and the four after it break the reply's body in different ways, and all five must
    // end in the same failure, Unreadable.
    QTest::newRow("200 with prose") << "ollama" << "prose" << int(Failure::Unreadable) << "The model's reply couldn't be read";
    QTest::newRow("a wrong verdict word") << "llama" << "wrongword" << int(Failure::Unreadable) << "couldn't be read";
    QTest::newRow("extra members") << "ollama" << "extra" << int(Failure::Unreadable) << "couldn't be read";
    QTest::newRow("2 MB reply") << "ollama" << "huge" << int(Failure::Unreadable) << "couldn't be read";
    QTest::newRow("invalid UTF-8") << "llama" << "badutf8" << int(Failure::Unreadable) << "couldn't be read";
    QTest::newRow("a reply that never ends") << "ollama" << "neverends" << int(Failure::TimedOut) << "took too long";
    QTest::newRow("a cut connection") << "llama" << "cut" << int(Failure::Cut) << "was cut";
}

void GraderServerTest::failureTable()
{
    QFETCH(QString, flavor);
    QFETCH(QString, model);
    QFETCH(int, failure);
    QFETCH(QString, words);
    FakeServer server;
    QVERIFY(server.start(flavor, QStringLiteral("127.0.0.1"), {QStringLiteral("--late"), QStringLiteral("2")}));
    // For "closed" the fake still runs, but the grader is pointed at another port, so the failure
    // comes from the refused connection and not from anything the fake does.
    const QString base = model == u"closed" ? QStringLiteral("http://127.0.0.1:%1/v1").arg(closedPort()) : server.base();
    GradedPanel f;
    QVERIFY(f.start(base, model));
    // A connect bound shorter than the late reply: once connected, only the whole bound counts.
    f.grader->setTimeouts(1000, model == u"neverends" ? 1500 : 20000, 1000);
    QSignalSpy changed(f.grader.get(), &Grader::changed);
    QVERIFY(f.store->day().recordAnswer(sampleAnswer).recorded);
    // The start of the request has to be seen first. Waiting straight away for asking() to be
    // false could pass before the grader had begun.
    QTRY_VERIFY(f.grader->asking());
    // The wait is longer than the grader's own bound on the whole exchange, 20000 ms or 1500 ms
    // for "neverends", so a row ends by the grader's decision. The late reply, at 2 s, fits well
    // inside it.
    QTRY_VERIFY_WITH_TIMEOUT(!f.grader->asking(), 30000);
    f.settle();
    QCOMPARE(int(f.grader->failure()), failure);
    const StoredRecord r = *f.store->history().last();
    // Never a changed answer, and never a verdict of the user's.
    QCOMPARE(r.answer(), sampleAnswer);
    QCOMPARE(r.verdict(), Verdict::None);
    if (failure == int(Failure::None)) {
        // The model's verdict is kept in the record's grade, apart from the user's own. That is
        // why the grade can say Partly while r.verdict() is still None.
        QVERIFY(r.grade());
        QCOMPARE(r.grade()->verdict, Verdict::Partly);
        QCOMPARE(r.grade()->remember, QStringLiteral("Short waves scatter most."));
        QCOMPARE(f.noticeText(), QString());
    } else {
        QVERIFY(!r.grade());
        // The expected text comes from the same function that words the notices, so this proves
        // that the right status, address and model reached the panel. The fragment checked next
        // pins the wording itself.
        QCOMPARE(f.noticeText(), GradeText::failure(Failure(failure), f.grader->failureStatus(), base, model));
        QVERIFY2(f.noticeText().contains(words), qPrintable(f.noticeText()));
        // Waved away, it goes.
        QTest::mouseClick(f.view->findChild<NoticeRow *>(QStringLiteral("gradeNotice"))->dismissButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.noticeText(), QString());
    }
}

void GraderServerTest::theServerIsSentTheThreeTextsAlone_data()
{
    QTest::addColumn<QString>("flavor");
    QTest::newRow("ollama") << "ollama";
    QTest::newRow("llama-server") << "llama";
}

void GraderServerTest::theServerIsSentTheThreeTextsAlone()
{
    QFETCH(QString, flavor);
    FakeServer server;
    QVERIFY(server.start(flavor));
    GradedPanel f;
    QVERIFY(f.start(server.base(), QStringLiteral("good")));
    // Copied before the answer is recorded, so the expected message doesn't depend on what
    // current() returns afterwards.
    const Question asked = *f.store->day().current();
    QVERIFY(f.store->day().recordAnswer(sampleAnswer).recorded);
    QTRY_VERIFY(f.store->history().last()->grade());
    const QList<QJsonObject> requests = server.requests();
    // Exactly one: grading an answer must not list the models first, nor send the question twice.
    QCOMPARE(requests.size(), 1);
    const QJsonObject request = requests.first();
    QCOMPARE(request.value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(request.value("path").toString(), QStringLiteral("/v1/chat/completions"));
    const QJsonObject headers = request.value("headers").toObject();
    QCOMPARE(headers.value("content-type").toString(), QStringLiteral("application/json"));
    QVERIFY(!headers.contains("authorization"));
    QVERIFY(!headers.contains("cookie"));
    const QJsonObject body = QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object();
    // The default of -1 makes a missing temperature fail; with the usual default of 0 it would
    // look like the right value. The max_tokens check needs no such care, as a missing number
    // reads as 0 and fails the comparison.
    QCOMPARE(body.value("temperature").toDouble(-1), 0.0);
    QCOMPARE(body.value("model").toString(), QStringLiteral("good"));
    QVERIFY(body.value("max_tokens").toInt() > 0);
    const QJsonObject format = body.value("response_format").toObject();
    QCOMPARE(format.value("type").toString(), QStringLiteral("json_schema"));
    // Arrays compare in order, so the schema must name the three members in this sequence.
    QCOMPARE(format.value("json_schema").toObject().value("schema").toObject().value("required").toArray(),
             (QJsonArray{"verdict", "missed", "remember"}));
    const QJsonArray messages = body.value("messages").toArray();
    QCOMPARE(messages.size(), 2);
    // The arg() call with three strings fills the places in one pass, so a percent sign inside a
    // question or answer isn't taken for another place. The comparison is exact: one more line in
    // the message fails it.
    QCOMPARE(messages.at(1).toObject().value("content").toString(),
             QStringLiteral("Subject: %1\nQuestion: %2\nAnswer: %3").arg(asked.subject, asked.text, sampleAnswer));
    // Nothing else of the user's: no other answer, no id, no date, no path.
    const QString raw = request.value("body").toString();
    // This piece of the answer has no quotes or dash, so it reads the same in the raw JSON as in
    // the answer. A count of 1 rules out a second copy elsewhere in the body, such as in the first
    // message.
    QCOMPARE(raw.count(QStringLiteral("off air molecules")), 1);
    QVERIFY(!raw.contains(asked.id));
    QVERIFY(!raw.contains(f.dir.path()));
}

void GraderServerTest::panelShowsTheModelAtWorkAndCancels()
{
    FakeServer server;
    QVERIFY(server.start(QStringLiteral("ollama")));
    GradedPanel f;
    QVERIFY(f.start(server.base(), QStringLiteral("neverends")));
    QTest::keyClicks(f.find("answerEditor"), QStringLiteral("Light scatters"));
    QTRY_VERIFY(f.find("answerButton")->isEnabled());
    QTest::mouseClick(f.find("answerButton"), Qt::LeftButton);
    // Saved at once, whatever the model does.
    QCOMPARE(f.store->history().size(), 1);
    // The seconds come from the fixture's clock, not from real time. Moving it on by 12000 ms must
    // turn "0 s" into "12 s", and the 3 s allowed below is for the panel to refresh its row.
    QTRY_COMPARE(f.noticeText(), QStringLiteral("Asking neverends… 0 s"));
    f.clock->now += 12000;
    QTRY_COMPARE_WITH_TIMEOUT(f.noticeText(), QStringLiteral("Asking neverends… 12 s"), 3000);
    auto *row = f.view->findChild<NoticeRow *>(QStringLiteral("gradeNotice"));
    QCOMPARE(row->actionButton()->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(row->actionButton(), Qt::LeftButton);
    f.settle();
    // A cancelled request is not a failure: the row goes away instead of turning into an error
    // notice.
    QCOMPARE(f.noticeText(), QString());
    QVERIFY(!f.grader->asking());
    QCOMPARE(f.store->history().last()->answer(), QStringLiteral("Light scatters"));
    QVERIFY(!f.store->history().last()->grade());
}

void GraderServerTest::suggestionIsConfirmedWithOneClick()
{
    FakeServer server;
    QVERIFY(server.start(QStringLiteral("llama")));
    GradedPanel f;
    QVERIFY(f.start(server.base(), QStringLiteral("good")));
    QVERIFY(f.store->day().recordAnswer(QStringLiteral("Light scatters")).recorded);
    QTRY_VERIFY(f.store->history().last()->grade());
    // The panel opens again: the "How did it go?" row suggests the model's verdict.
    f.window->hide();
    f.window->show();
    f.settle();
    auto *row = f.find<VerdictPromptRow>("verdictPrompt");
    QVERIFY(row->isVisible());
    // Suggested is a mark on the button and not yet a choice. The click below is what makes it the
    // user's verdict, and the grade stays in the record beside it.
    QVERIFY(row->choice()->button(Verdict::Partly)->isSuggested());
    QVERIFY(!row->choice()->button(Verdict::Right)->isSuggested());
    auto *note = row->findChild<QLabel *>(QStringLiteral("gradeNote"));
    QCOMPARE(note->text(), QStringLiteral("Missed: Rayleigh scattering\nRemember: Short waves scatter most."));
    QTest::mouseClick(row->choice()->button(Verdict::Partly), Qt::LeftButton);
    f.settle();
    const StoredRecord r = *f.store->history().last();
    QCOMPARE(r.verdict(), Verdict::Partly);
    QVERIFY(r.grade());
    // Looking back, the choice is the user's, the words stay.
    QTest::keyClick(f.window.get(), Qt::Key_BracketLeft, Qt::ControlModifier);
    f.settle();
    QCOMPARE(f.view->screen(), PopoverView::Screen::LookingBack);
    // The verdict prompt has a VerdictChoice and a gradeNote too, so both are looked up under this
    // screen. A search from the view could find the wrong ones.
    auto *look = f.find("lookBackScreen");
    auto *choice = look->findChild<VerdictChoice *>();
    QVERIFY(choice->button(Verdict::Partly)->isChecked());
    QVERIFY(!choice->button(Verdict::Partly)->isSuggested());
    QVERIFY(look->findChild<QLabel *>(QStringLiteral("gradeNote"))->isVisible());
    // Another pick is the user's verdict.
    QTest::mouseClick(choice->button(Verdict::Right), Qt::LeftButton);
    f.settle();
    QCOMPARE(f.store->history().last()->verdict(), Verdict::Right);
}

void GraderServerTest::theChatIsLeftOutWhenAsked()
{
    FakeServer server;
    QVERIFY(server.start(QStringLiteral("ollama")));
    GradedPanel f;
    QVERIFY(f.start(server.base(), QStringLiteral("good")));
    // A changed copy of the current settings, so the server and model set by start() are kept.
    Grader::Settings s = f.grader->settings();
    s.handOffToo = false;
    f.grader->setSettings(s);
    QTest::keyClicks(f.find("answerEditor"), QStringLiteral("one"));
    QTRY_VERIFY(f.find("answerButton")->isEnabled());
    QTest::mouseClick(f.find("answerButton"), Qt::LeftButton);
    QTRY_VERIFY(f.store->history().last()->grade());
    // Checked after the grade has arrived, when the answer has gone its whole way; an earlier
    // check could pass merely because nothing had happened yet.
    QVERIFY(f.opener.opened.isEmpty());
    s.handOffToo = true;
    f.grader->setSettings(s);
    f.settle();
    QTest::keyClicks(f.find("answerEditor"), QStringLiteral("two"));
    QTRY_VERIFY(f.find("answerButton")->isEnabled());
    QTest::mouseClick(f.find("answerButton"), Qt::LeftButton);
    // One and not two: the first answer, given with handOffToo off, must not be handed off later
    // when the setting is turned on.
    QTRY_COMPARE(f.opener.opened.size(), 1);
    // The hand-off's address is what it always was.
    QCOMPARE(f.opener.opened.first(), f.store->day().handOffFor(f.store->history().last()->toRecord()).address);
}

void GraderServerTest::modelListAndTest_data()
{
    QTest::addColumn<QString>("flavor");
    QTest::addColumn<QStringList>("models");
    QTest::newRow("ollama") << "ollama" << QStringList{"llama3.2:3b", "qwen2.5:3b-instruct-q4_K_M"};
    QTest::newRow("llama-server") << "llama" << QStringList{"qwen2.5-3b-instruct-q4_k_m.gguf"};
}

void GraderServerTest::modelListAndTest()
{
    QFETCH(QString, flavor);
    QFETCH(QStringList, models);
    FakeServer server;
    QVERIFY(server.start(flavor));
    GradedPanel f;
    QVERIFY(f.start(server.base(), QString()));
    GraderDialog dialog(*f.grader);
    // With this entry picked, the typed address is the one in use: the last check finds it saved
    // as the server. The dialog is never shown; the test calls its methods directly.
    dialog.findChild<QComboBox *>(QStringLiteral("graderServer"))->setCurrentIndex(2);
    auto *address = dialog.findChild<QLineEdit *>(QStringLiteral("graderAddress"));
    address->setText(server.base());
    dialog.listModels();
    auto *model = dialog.findChild<QComboBox *>(QStringLiteral("graderModel"));
    QTRY_COMPARE(model->count(), int(models.size()));
    for (int i = 0; i < model->count(); ++i)
        QCOMPARE(model->itemText(i), models.at(i));
    auto *outcome = dialog.findChild<QLabel *>(QStringLiteral("graderOutcome"));
    // Neither list contains "good", so this relies on the box accepting typed text. The three
    // outcomes that follow differ from one another, so a retrying check can't pass on the text of
    // the test before.
    model->setCurrentText(QStringLiteral("good"));
    dialog.test();
    QTRY_VERIFY(outcome->text().startsWith(QStringLiteral("good answered in ")));
    model->setCurrentText(QStringLiteral("nosuch"));
    dialog.test();
    QTRY_COMPARE(outcome->text(), QStringLiteral("The server has no model named “nosuch”."));
    address->setText(QStringLiteral("http://127.0.0.1:%1/v1").arg(closedPort()));
    dialog.test();
    QTRY_VERIFY(outcome->text().startsWith(QStringLiteral("No model server is running at 127.0.0.1:")));

    // A slow list is given up on, in words.
    FakeServer slow;
    QVERIFY(slow.start(flavor, QStringLiteral("127.0.0.1"), {QStringLiteral("--slow-models"), QStringLiteral("5")}));
    // The last bound is the one for the model list: 500 ms here, against a server told to hold its
    // list back for 5 s.
    f.grader->setTimeouts(1000, 20000, 500);
    address->setText(slow.base());
    dialog.listModels();
    QTRY_COMPARE(dialog.findChild<QLabel *>(QStringLiteral("graderModelState"))->text(),
                 QStringLiteral("The server didn't list its models in time."));
    // Saving doesn't depend on the list: the address is stored although its models couldn't be
    // read.
    QVERIFY(dialog.apply());
    QCOMPARE(f.grader->settings().server, slow.base());
}

// 127.0.0.2 stands in for a server on another machine: the grader is told only 127.0.0.1 is
// this one. Nothing reaches it until it is https and its host is confirmed.
void GraderServerTest::nothingLeavesLoopbackUnconfirmed()
{
    FakeServer remote;
    QVERIFY(remote.start(QStringLiteral("ollama"), QStringLiteral("127.0.0.2")));
    GradedPanel f;
    QVERIFY(f.start(remote.base(QStringLiteral("http"), QStringLiteral("127.0.0.2")), QStringLiteral("good")));
    f.grader->setLocalHosts([](const QString &host) { return host == u"127.0.0.1"; });
    f.grader->setTimeouts(1000, 3000, 1000);

    // Plain http to another machine: refused before any connection.
    QVERIFY(f.store->day().recordAnswer(QStringLiteral("one")).recorded);
    QTRY_COMPARE(f.grader->failure(), Failure::NeedsHttps);
    f.settle();
    QCOMPARE(f.noticeText(), QStringLiteral("A server on another machine needs an https address."));

    // https, but not confirmed: the dialog asks, the user says no, nothing is sent.
    const QString https = remote.base(QStringLiteral("https"), QStringLiteral("127.0.0.2"));
    GraderDialog dialog(*f.grader);
    QStringList asked;
    bool yes = false;
    // Stands in for the question to the user. It captures yes by reference, so setting yes to true
    // further down changes the answer of this same dialog.
    dialog.setConfirmer([&](const QString &host) {
        asked.append(host);
        return yes;
    });
    dialog.findChild<QComboBox *>(QStringLiteral("graderServer"))->setCurrentIndex(2);
    dialog.findChild<QLineEdit *>(QStringLiteral("graderAddress"))->setText(https);
    QVERIFY(!dialog.apply());
    // The user is asked about the bare host, without scheme or port.
    QCOMPARE(asked, QStringList{"127.0.0.2"});
    QVERIFY(GraderDialog::confirmationText(QStringLiteral("127.0.0.2")).contains(QStringLiteral("send the question, its subject and your answer to 127.0.0.2")));
    // A hand edit of the server without the confirmation is no way round it.
    Grader::Settings edited = f.grader->settings();
    // Goes past the dialog on purpose: the grader must check the confirmed host by itself when it
    // is about to ask, and must do so for the model list as well as for an answer.
    edited.server = https;
    f.grader->setSettings(edited);
    QVERIFY(f.store->day().recordAnswer(QStringLiteral("two")).recorded);
    QTRY_COMPARE(f.grader->failure(), Failure::NotConfirmed);
    f.grader->listModels(edited, &dialog, [](const Grader::Probe &) {});
    // Time for a stray connection to show up. The log has been running since the server started,
    // so a size of 0 also covers the plain http attempt above.
    QTest::qWait(300);
    QCOMPARE(remote.log().size(), 0);

    // Confirmed: now, and only now, a connection is made there.
    yes = true;
    QVERIFY(dialog.apply());
    // The confirmation is saved as the host's name, next to the server's address in the settings.
    QCOMPARE(f.grader->settings().confirmedHost, QStringLiteral("127.0.0.2"));
    QVERIFY(f.store->day().recordAnswer(QStringLiteral("three")).recorded);
    // The log is read here and not requests(), because a TLS greeting sent to a plain HTTP server
    // is no request it could parse, yet it proves that a connection was made.
    QTRY_VERIFY_WITH_TIMEOUT(!remote.log().isEmpty(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!f.grader->asking(), 10000);
    // The fake speaks no TLS: no grade, and the answer as given.
    QVERIFY(!f.store->history().last()->grade());
    QCOMPARE(f.store->history().last()->answer(), QStringLiteral("three"));
}

// Provides the QApplication that the widgets need. The .moc include after it is required because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(GraderServerTest)
#include "tst_grader_server.moc"
