/*
 * Checks the grading of answers by a language model, from the text of a reply to the grade saved
 * with its record. GradeExchange builds requests and reads replies, Grader queues the answers and
 * asks for them one at a time, and GraderLink joins a Grader to a Session's history. A scripted
 * transport stands in for the network: it lists what was sent, and the test supplies the replies.
 * The first tests look at the texts alone, the middle ones at a Grader, and the last ones mostly
 * at a whole Session.
 */
#include "FakeModelServer.h"
#include "engine/grader/GradeExchange.h"
#include "engine/grader/Grader.h"
#include "engine/grader/GraderLink.h"
#include "engine/history/HistorySearch.h"
#include "support/SessionParts.h"
#include "model/Grade.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using Failure = Grader::Failure;
using Reply = HttpTransport::Reply;

// Turns text into a JSON string literal with its quotes and escapes. The text is put into an array
// of one, since a JSON document here is an array or an object, and the brackets are cut off again:
// ["a\"b"] becomes "a\"b".
QByteArray quoted(const QByteArray &text)
{
    return QJsonDocument(QJsonArray{QString::fromUtf8(text)}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

// The reply used wherever a grade should succeed. Later tests check its word "partly" and its
// texts, so changing it affects them too.
const QByteArray goodVerdict = R"({"verdict":"partly","missed":"Rayleigh scattering","remember":"Short waves scatter most."})";

// A reply with status 200, for tests where the transfer itself is to go well.
Reply ok(const QByteArray &body)
{
    Reply r;
    r.status = 200;
    r.body = body;
    return r;
}

// A job is looked up by its id and its date together, as in statusOf(id, date), so tests pass
// dates they can repeat.
Grader::Job job(const QString &id, double date, const QString &answer = QStringLiteral("Light scatters"))
{
    return {id, date, {QStringLiteral("physics"), QStringLiteral("Why is the sky blue?"), answer}};
}

// The Grader from make() works with this fixture's transport and secrets, so it must not outlive
// the fixture. The tests declare it after the fixture, which destroys it first.
struct GraderFixture
{
    QTemporaryDir dir;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(march7Noon);
    ScriptedTransport transport;
    FakeSecretStore secrets;
    QString settingsPath() const { return dir.path() + QLatin1String("/settings.ini"); }
    std::unique_ptr<Grader> make(bool enabled = true, const QString &model = QStringLiteral("llama3.2:3b"))
    {
        auto g = std::make_unique<Grader>(clock, settingsPath(), transport, &secrets);
        // Starts from the settings the Grader already has and changes two, so the server address
        // and the rest keep their defaults.
        Grader::Settings s = g->settings();
        s.enabled = enabled;
        s.model = model;
        g->setSettings(s);
        return g;
    }
};

}

class GraderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readReply_data();
    void readReply();
    void requestCarriesOnlyTheThreeTexts();
    void readModels_data();
    void readModels();
    void failures_data();
    void failures();
    void answersAreGradedOneAtATimeInOrder();
    void cancelGoesOnWithTheNext();
    void aReplyThatNeverEndsTimesOut();
    void reach_data();
    void reach();
    void nothingLeavesUnlessAllowed_data();
    void nothingLeavesUnlessAllowed();
    void apiKeyComesFromTheSecretStore();
    void secretStoreFailureSendsNothing();
    void settingsAreKeptUnderGrader();
    void offGradesNothing();
    void gradeIsKeptWithItsRecord();
    void unconfirmedGradeCountsAfterTwelveHours();
    void searchFindsWhatToRemember();
};

void GraderTest::readReply_data()
{
    // The body is the whole HTTP body, with the model's own text inside it as a string. That is
    // why the verdict is JSON within JSON and goes through quoted().
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("remember");

    // valid
    QTest::newRow("schema applied") << completion(quoted(goodVerdict)) << true << "Short waves scatter most.";
    // Models often wrap the object in talk or a code fence, so it is looked for inside the text
    // and need not be all of it.
    QTest::newRow("in prose") << completion(quoted("Sure! Here is my verdict:\n" + goodVerdict + "\nHope it helps."))
                              << true << "Short waves scatter most.";
    QTest::newRow("in a code fence") << completion(quoted("```json\n" + goodVerdict + "\n```")) << true
                                     << "Short waves scatter most.";
    // {aside} is not a JSON object, so the search has to go on past it. Braces and escaped quotes
    // inside the strings must not be taken for the end of the object.
    QTest::newRow("braces inside its texts")
        << completion(quoted(R"(Note {aside}: {"verdict":"right","missed":"","remember":"Use {braces} \"quoted\"."})"))
        << true << "Use {braces} \"quoted\".";
    // The first object parses but has none of the wanted members. It is passed over and the next
    // one is used.
    QTest::newRow("a first object that is not one") << completion(quoted(R"({"note":1} then {"verdict":"missed","missed":"all","remember":"r"})"))
                                                    << true << "r";
    // 500 characters is the longest text accepted; the row with 501 is refused.
    QTest::newRow("500 characters") << completion(quoted(R"({"verdict":"right","missed":"","remember":")" + QByteArray(500, 'x') + "\"}"))
                                    << true << QString(500, u'x');
    // invalid
    QTest::newRow("prose only") << completion(quoted("The answer is mostly right.")) << false << "";
    // Only the words right, partly and missed are known. A near synonym is refused and not mapped
    // to one of them.
    QTest::newRow("a wrong verdict word") << completion(quoted(R"({"verdict":"correct","missed":"","remember":"r"})")) << false << "";
    // The object needs exactly its three members: one too many makes it unreadable, as does one
    // too few in the next row.
    QTest::newRow("extra members") << completion(quoted(R"({"verdict":"right","missed":"","remember":"r","score":9})")) << false << "";
    QTest::newRow("a member missing") << completion(quoted(R"({"verdict":"right","remember":"r"})")) << false << "";
    QTest::newRow("a text not a string") << completion(quoted(R"({"verdict":"right","missed":[],"remember":"r"})")) << false << "";
    QTest::newRow("501 characters") << completion(quoted(R"({"verdict":"right","missed":"","remember":")" + QByteArray(501, 'x') + "\"}"))
                                    << false << "";
    QTest::newRow("invalid UTF-8") << completion(quoted(R"({"verdict":"right","missed":"","remember":"caf)").chopped(1) + "\xC3\x28\"}\"")
                                   << false << "";
    QTest::newRow("no choices") << QByteArray(R"({"object":"chat.completion","choices":[]})") << false << "";
    QTest::newRow("content null") << QByteArray(R"({"choices":[{"message":{"role":"assistant","content":null}}]})") << false << "";
    QTest::newRow("not JSON") << QByteArray("<html>502 Bad Gateway</html>") << false << "";
    // The verdict is good, but 70 * 1024 spaces behind it bring the body to over 71,680 bytes,
    // above the limit of 65,536. The size alone has it refused.
    QTest::newRow("over 64 KiB") << completion(quoted(goodVerdict + QByteArray(70 * 1024, ' '))) << false << "";
}

void GraderTest::readReply()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, read);
    QFETCH(QString, remember);
    const std::optional<Grade> grade = GradeExchange::readReply(body);
    QCOMPARE(grade.has_value(), read);
    // Compared only when a grade was read; the invalid rows leave the column empty.
    if (read)
        QCOMPARE(grade->remember, remember);
}

// Parses the request and checks it member by member. The list of keys at the end makes it
// complete: a new member in the request fails this test until it is added there.
void GraderTest::requestCarriesOnlyTheThreeTexts()
{
    const GradeExchange::Asked asked{QStringLiteral("physics"), QStringLiteral("Why is the sky blue?"),
                                     QStringLiteral("Light \"scatters\"\nin air")};
    const QJsonObject body = QJsonDocument::fromJson(GradeExchange::requestBody(QStringLiteral("qwen2.5:3b"), asked)).object();
    QCOMPARE(body.value("model").toString(), QStringLiteral("qwen2.5:3b"));
    // A missing member would read as 0.0 as well. That it is really sent is shown by the list of
    // keys at the end.
    QCOMPARE(body.value("temperature").toDouble(), 0.0);
    QVERIFY(body.value("max_tokens").toInt() > 0);
    // The default of true makes a missing member fail, so "stream" has to be there and be false.
    // additionalProperties is checked in the same way.
    QCOMPARE(body.value("stream").toBool(true), false);
    const QJsonObject format = body.value("response_format").toObject();
    QCOMPARE(format.value("type").toString(), QStringLiteral("json_schema"));
    const QJsonObject schema = format.value("json_schema").toObject().value("schema").toObject();
    QCOMPARE(schema.value("required").toArray().size(), 3);
    QCOMPARE(schema.value("additionalProperties").toBool(true), false);
    // The same three words that readReply() accepts; the two have to stay in step.
    QCOMPARE(schema.value("properties").toObject().value("verdict").toObject().value("enum").toArray(),
             (QJsonArray{"right", "partly", "missed"}));
    const QJsonArray messages = body.value("messages").toArray();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(0).toObject().value("role").toString(), QStringLiteral("system"));
    // The quotes and the line break come back as typed, so the answer was escaped once by the JSON
    // writer and not altered.
    QCOMPARE(messages.at(1).toObject().value("content").toString(),
             QStringLiteral("Subject: physics\nQuestion: Why is the sky blue?\nAnswer: Light \"scatters\"\nin air"));
    // The instructions are the same for every answer: nothing of the user's is in them.
    const QJsonObject other = QJsonDocument::fromJson(GradeExchange::requestBody(QStringLiteral("m"), {})).object();
    // The other request has another model and empty texts. Equal first messages show that neither
    // the model's name nor the subject, question or answer gets into the instructions.
    QCOMPARE(messages.at(0), other.value("messages").toArray().at(0));
    // QJsonObject returns its keys sorted, so this order does not depend on how the request was
    // put together.
    QCOMPARE(QStringList(body.keys()), (QStringList{"max_tokens", "messages", "model", "response_format", "stream", "temperature"}));
}

void GraderTest::readModels_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("models");
    // Tells an empty list from no list. A server without models gives an empty list, while a body
    // that is not a model list gives no value at all.
    QTest::addColumn<bool>("list");
    QTest::newRow("ollama") << QByteArray(R"({"object":"list","data":[{"id":"llama3.2:3b","object":"model","created":1,"owned_by":"library"},{"id":"qwen2.5:3b","object":"model"}]})")
                            << QStringList{"llama3.2:3b", "qwen2.5:3b"} << true;
    // This server names its model in two arrays. Only "data" is read, so the model is listed once.
    QTest::newRow("llama-server") << QByteArray(R"({"models":[{"name":"q.gguf","model":"q.gguf"}],"object":"list","data":[{"id":"q.gguf","object":"model","owned_by":"llamacpp","meta":{"n_params":3}}]})")
                                  << QStringList{"q.gguf"} << true;
    QTest::newRow("empty") << QByteArray(R"({"object":"list","data":[]})") << QStringList{} << true;
    QTest::newRow("not a list") << QByteArray(R"({"error":"no"})") << QStringList{} << false;
    QTest::newRow("not JSON") << QByteArray("hello") << QStringList{} << false;
}

void GraderTest::readModels()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, models);
    QFETCH(bool, list);
    const std::optional<QStringList> read = GradeExchange::readModels(body);
    QCOMPARE(read.has_value(), list);
    if (list)
        QCOMPARE(*read, models);
}

void GraderTest::failures_data()
{
    // What the transport reports and the HTTP status are given separately, because a transfer can
    // fail after a status of 200 has come in.
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("failure");
    using E = Reply::Error;
    QTest::newRow("graded") << int(E::None) << 200 << completion(quoted(goodVerdict)) << int(Failure::None);
    QTest::newRow("not listening") << int(E::Refused) << 0 << QByteArray() << int(Failure::NotRunning);
    QTest::newRow("no connection in time") << int(E::ConnectTimeout) << 0 << QByteArray() << int(Failure::TimedOut);
    // A 404 is taken to mean that the server does not know the model, unlike the 500 below, which
    // counts as an error of the server.
    QTest::newRow("404 model") << int(E::None) << 404
                               << QByteArray(R"({"error":{"message":"model \"x\" not found, try pulling it first","type":"api_error"}})")
                               << int(Failure::NoSuchModel);
    QTest::newRow("500") << int(E::None) << 500 << QByteArray(R"({"error":{"code":500,"message":"boom","type":"server_error"}})")
                         << int(Failure::ServerError);
    QTest::newRow("200 with prose") << int(E::None) << 200 << completion(quoted("Looks right to me.")) << int(Failure::Unreadable);
    // The transport's error goes before the status: although this is a 200, the result is
    // Unreadable, and Cut in the next row.
    QTest::newRow("too large") << int(E::TooLarge) << 200 << QByteArray() << int(Failure::Unreadable);
    QTest::newRow("cut") << int(E::Cut) << 200 << QByteArray("{\"choi") << int(Failure::Cut);
}

// Sends one job, plays back the reply of the row and checks three places that must agree:
// failure(), the graded signal and statusOf().
void GraderTest::failures()
{
    QFETCH(int, error);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, failure);
    GraderFixture f;
    auto grader = f.make();
    QSignalSpy graded(grader.get(), &Grader::graded);
    grader->grade(job(QStringLiteral("physics:0"), 10));
    QTRY_COMPARE(f.transport.open(), 1);
    // make() sets no server, so this is the default address, with the path for completions put
    // behind its /v1.
    QCOMPARE(f.transport.sent.first().request.url, QUrl("http://127.0.0.1:11434/v1/chat/completions"));
    Reply r;
    r.error = Reply::Error(error);
    r.status = status;
    r.body = body;
    f.transport.reply(0, r);
    // Waits until the reply has been dealt with; failure() is meaningful only then.
    QTRY_VERIFY(!grader->asking());
    QCOMPARE(int(grader->failure()), failure);
    // graded is emitted once for a success and not at all for a failure, so a listener learns of a
    // failure in another way.
    QCOMPARE(graded.size(), failure == int(Failure::None) ? 1 : 0);
    const Grader::Status st = grader->statusOf(QStringLiteral("physics:0"), 10);
    QCOMPARE(st.phase, failure == int(Failure::None) ? Grader::Phase::Graded : Grader::Phase::Failed);
    if (failure == int(Failure::None)) {
        // The signal carries the question's id as argument 0 and the grade as argument 2.
        const Grade g = graded.first().at(2).value<Grade>();
        QCOMPARE(g.verdict, Verdict::Partly);
        QCOMPARE(g.model, QStringLiteral("llama3.2:3b"));
        // The date of a grade comes from the Grader's clock, which stands still here, so it can be
        // compared exactly.
        QCOMPARE(g.date, ReferenceDate::fromUnixMSecs(march7Noon));
    }
}

// Queues three jobs at once and answers them one by one. Each request may go out only after the
// reply to the one before, and the grades must come in the order of the jobs.
void GraderTest::answersAreGradedOneAtATimeInOrder()
{
    GraderFixture f;
    auto grader = f.make();
    QSignalSpy graded(grader.get(), &Grader::graded);
    for (int i = 0; i < 3; ++i)
        grader->grade(job(QStringLiteral("q:%1").arg(i), i, QStringLiteral("answer %1").arg(i)));
    // The first job is already out of the queue when grade() returns, so two of the three are
    // left.
    QCOMPARE(grader->queued(), 2);
    for (int i = 0; i < 3; ++i) {
        QTRY_COMPARE(f.transport.sent.size(), i + 1);
        // With one request open and the number sent growing by one each round, two answers are
        // never with the server together.
        QCOMPARE(f.transport.open(), 1);
        QVERIFY(f.transport.sent.last().request.body.contains(QStringLiteral("answer %1").arg(i).toUtf8()));
        QCOMPARE(grader->statusOf(QStringLiteral("q:%1").arg(i), i).phase, Grader::Phase::Asking);
        // The index 0 reaches whichever request is open at the time; there is only one in each
        // round.
        f.transport.reply(0, ok(completion(quoted(goodVerdict))));
    }
    QTRY_COMPARE(graded.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(graded.at(i).at(0).toString(), QStringLiteral("q:%1").arg(i));
}

// Cancelling ends only the job being asked. The queue stays and moves on without another call to
// grade().
void GraderTest::cancelGoesOnWithTheNext()
{
    GraderFixture f;
    auto grader = f.make();
    QSignalSpy graded(grader.get(), &Grader::graded);
    grader->grade(job(QStringLiteral("a"), 1));
    grader->grade(job(QStringLiteral("b"), 2));
    QTRY_COMPARE(f.transport.sent.size(), 1);
    grader->cancel();
    // The transport numbers its requests from 1, so this is the request for "a".
    QCOMPARE(f.transport.aborted, QList<quint64>{1});
    QTRY_COMPARE(f.transport.sent.size(), 2);
    // Still asking for "b", so a reply to the first request that arrives now must not be taken as
    // the grade of "b".
    QCOMPARE(grader->asking()->id, QStringLiteral("b"));
    // A late answer to the cancelled one changes nothing.
    f.transport.reply(1, ok(completion(quoted(goodVerdict))));
    QCOMPARE(graded.size(), 0);
    // Cancelling is no failure, so there is nothing to show the user.
    QCOMPARE(grader->failure(), Failure::None);
}

void GraderTest::aReplyThatNeverEndsTimesOut()
{
    GraderFixture f;
    auto grader = f.make();
    // Short times keep the test quick. The first value is passed on with the request as its
    // connect timeout.
    grader->setTimeouts(100, 200, 100);
    grader->grade(job(QStringLiteral("a"), 1));
    QTRY_COMPARE(f.transport.sent.size(), 1);
    QCOMPARE(f.transport.sent.first().request.connectTimeoutMs, 100);
    // The test never sends a reply, so the failure has to come from the Grader's own time limit.
    QTRY_COMPARE(grader->failure(), Failure::TimedOut);
    // A request given up on is also aborted, so it does not stay open behind the next one.
    QCOMPARE(f.transport.aborted, QList<quint64>{1});
    QVERIFY(!grader->asking());
}

void GraderTest::reach_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("confirmed");
    QTest::addColumn<int>("reach");
    using R = Grader::Reach;
    QTest::newRow("ollama") << "http://127.0.0.1:11434/v1" << "" << int(R::Local);
    QTest::newRow("another loopback") << "http://127.8.9.10:8080/v1" << "" << int(R::Local);
    QTest::newRow("localhost") << "http://localhost:8080/v1" << "" << int(R::Local);
    QTest::newRow("ipv6 loopback") << "http://[::1]:8080/v1" << "" << int(R::Local);
    // A private network address is still another machine. Confirming the host does not make up for
    // the missing HTTPS.
    QTest::newRow("remote http") << "http://10.0.0.5:8080/v1" << "10.0.0.5" << int(R::NeedsHttps);
    QTest::newRow("remote https unconfirmed") << "https://gpu.example.org/v1" << "" << int(R::NeedsConfirmation);
    // A confirmation holds for the named host only, so changing the server asks for a new one.
    QTest::newRow("another host confirmed") << "https://gpu.example.org/v1" << "other.example.org" << int(R::NeedsConfirmation);
    QTest::newRow("confirmed") << "https://gpu.example.org/v1" << "gpu.example.org" << int(R::Confirmed);
    // The host is a name under example.org that merely begins like a loopback address. Comparing
    // by prefix would count it as local.
    QTest::newRow("looks like loopback") << "http://127.0.0.1.example.org/v1" << "" << int(R::NeedsHttps);
    QTest::newRow("not http") << "file:///tmp/x" << "" << int(R::BadAddress);
    // The scheme is fine, but three slashes leave the host empty.
    QTest::newRow("no host") << "http:///v1" << "" << int(R::BadAddress);
}

void GraderTest::reach()
{
    QFETCH(QString, server);
    QFETCH(QString, confirmed);
    QFETCH(int, reach);
    GraderFixture f;
    auto grader = f.make();
    QCOMPARE(int(grader->reach(server, confirmed)), reach);
}

void GraderTest::nothingLeavesUnlessAllowed_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("confirmed");
    QTest::addColumn<int>("failure");
    // The host is confirmed, so only the missing HTTPS can stop this one.
    QTest::newRow("http elsewhere") << "http://gpu.example.org/v1" << "gpu.example.org" << int(Failure::NeedsHttps);
    QTest::newRow("unconfirmed") << "https://gpu.example.org/v1" << "" << int(Failure::NotConfirmed);
    QTest::newRow("not an address") << "ftp://x/v1" << "" << int(Failure::BadAddress);
}

// Both ways to the server are tried, grading an answer and listing the models. Each must report
// the same failure, and the transport must have been given nothing.
void GraderTest::nothingLeavesUnlessAllowed()
{
    QFETCH(QString, server);
    QFETCH(QString, confirmed);
    QFETCH(int, failure);
    GraderFixture f;
    auto grader = f.make();
    Grader::Settings s = grader->settings();
    s.server = server;
    s.confirmedHost = confirmed;
    grader->setSettings(s);
    grader->grade(job(QStringLiteral("a"), 1));
    QTRY_COMPARE(int(grader->failure()), failure);
    bool listed = false;
    // listed turns true only if the callback comes and reports the expected failure, so the wait
    // below checks both.
    grader->listModels(s, grader.get(), [&](const Grader::Probe &p) { listed = p.failure == Failure(failure); });
    QTRY_VERIFY(listed);
    QVERIFY(f.transport.sent.isEmpty());
}

void GraderTest::apiKeyComesFromTheSecretStore()
{
    GraderFixture f;
    auto grader = f.make();
    Grader::Settings s = grader->settings();
    s.server = QStringLiteral("https://gpu.example.org/v1");
    s.confirmedHost = QStringLiteral("gpu.example.org");
    // The settings hold only the fact that a key exists. The key itself is looked up in the secret
    // store under a name made from the server's URL.
    s.keyStored = true;
    grader->setSettings(s);
    f.secrets.secrets.insert(Grader::secretName(QUrl(s.server)), QStringLiteral("sk-test-123"));
    // Answers every request without the test's help, so both jobs run through in a row.
    f.transport.autoReply = ok(completion(quoted(goodVerdict)));
    grader->grade(job(QStringLiteral("a"), 1));
    grader->grade(job(QStringLiteral("b"), 2));
    QTRY_COMPARE(f.transport.sent.size(), 2);
    for (const auto &sent : f.transport.sent) {
        QCOMPARE(sent.request.bearer, QByteArray("sk-test-123"));
        QCOMPARE(sent.request.url.host(), QStringLiteral("gpu.example.org"));
    }
    // Read once a run, not once an answer.
    QCOMPARE(f.secrets.reads.size(), 1);
    QFile ini(f.settingsPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The settings file is plain text, so no part of the key may be in it.
    QVERIFY(!ini.readAll().contains("sk-test"));
}

void GraderTest::secretStoreFailureSendsNothing()
{
    GraderFixture f;
    auto grader = f.make();
    Grader::Settings s = grader->settings();
    s.keyStored = true;
    grader->setSettings(s);
    // The store cannot give the key. The job then fails with KeyUnavailable, and no request goes
    // out without the key.
    f.secrets.failure = QStringLiteral("locked");
    grader->grade(job(QStringLiteral("a"), 1));
    QTRY_COMPARE(grader->failure(), Failure::KeyUnavailable);
    QVERIFY(f.transport.sent.isEmpty());
}

void GraderTest::settingsAreKeptUnderGrader()
{
    GraderFixture f;
    {
        // The inner block matters: QSettings writes its values when it is destroyed, at the
        // latest, so they are in the file before the Grader reads it.
        QSettings hand(f.settingsPath(), QSettings::IniFormat);
        hand.setValue(QStringLiteral("grader/enabled"), true);
        hand.setValue(QStringLiteral("grader/server"), QStringLiteral("http://127.0.0.1:8080/v1"));
        hand.setValue(QStringLiteral("grader/model"), QStringLiteral("q.gguf"));
    }
    Grader grader(f.clock, f.settingsPath(), f.transport, &f.secrets);
    QVERIFY(grader.enabled());
    QCOMPARE(grader.settings().server, QStringLiteral("http://127.0.0.1:8080/v1"));
    QCOMPARE(grader.settings().model, QStringLiteral("q.gguf"));
    // Not among the values written above, so this is the default. The setting is stored as
    // grader/handOff, without the last word of the field's name.
    QVERIFY(grader.settings().handOffToo);
    Grader::Settings s = grader.settings();
    s.enabled = false;
    s.handOffToo = false;
    grader.setSettings(s);
    const QSettings kept(f.settingsPath(), QSettings::IniFormat);
    QCOMPARE(kept.value(QStringLiteral("grader/enabled")).toBool(), false);
    QCOMPARE(kept.value(QStringLiteral("grader/handOff")).toBool(), false);
    // Off by default.
    QTemporaryDir empty;
    // The file does not exist, and no secret store is given: a Grader can do without both.
    QVERIFY(!Grader(f.clock, empty.path() + QLatin1String("/none.ini"), f.transport).enabled());
}

void GraderTest::offGradesNothing()
{
    GraderFixture f;
    auto grader = f.make(false);
    QSignalSpy changed(grader.get(), &Grader::changed);
    grader->grade(job(QStringLiteral("a"), 1));
    // Gives the event loop time to send something. Without it the check below would pass even if a
    // request were waiting to go.
    QTest::qWait(20);
    QVERIFY(f.transport.sent.isEmpty());
    // A job given while grading is off leaves no trace, not even a signal.
    QCOMPARE(changed.size(), 0);
    // Off, it keeps no timer running: no wake-up while idle.
    for (const QTimer *timer : grader->findChildren<QTimer *>())
        QVERIFY(!timer->isActive());
    // Turned off while asking: the request goes, the queue too.
    auto on = f.make();
    on->grade(job(QStringLiteral("a"), 1));
    on->grade(job(QStringLiteral("b"), 2));
    QTRY_COMPARE(f.transport.sent.size(), 1);
    Grader::Settings s = on->settings();
    s.enabled = false;
    on->setSettings(s);
    // Checked without waiting: the running job and the queue are gone by the time setSettings()
    // returns.
    QVERIFY(!on->asking());
    QCOMPARE(on->queued(), 0);
    QCOMPARE(f.transport.aborted.size(), 1);
}

namespace {
// A Session, a Grader and the link between them, on one data folder. Members are destroyed in
// reverse order, so the link goes before the Grader and the Session it works with, and the
// transport goes last.
struct LinkedStore : SessionFixture
{
    ScriptedTransport transport;
    std::unique_ptr<Session> store;
    std::unique_ptr<Grader> grader;
    std::unique_ptr<GraderLink> link;

    // The order counts: the bank is written before the Session that reads it, and the link comes
    // last because it needs both others. It can be called again after a reset to act as a second
    // start of the app, and it sets the clock back to march7Noon each time.
    void start()
    {
        clock->now = march7Noon;
        writeBank(QStringLiteral("physics"), {QStringLiteral("Why is the sky blue?"), QStringLiteral("What is inertia?"),
                                               QStringLiteral("What is a joule?")});
        store = std::make_unique<Session>(environment());
        grader = std::make_unique<Grader>(clock, settingsPath(), transport);
        Grader::Settings s = grader->settings();
        s.enabled = true;
        s.model = QStringLiteral("llama3.2:3b");
        grader->setSettings(s);
        link = std::make_unique<GraderLink>(store->history(), *grader, clock);
    }
    // Reads the file anew on each call, so QTRY checks can poll it while a save is still under
    // way. A file that cannot be opened or an index out of range gives an empty object.
    QJsonObject savedRecord(qsizetype i) const
    {
        QFile file(statePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object().value("history").toArray().at(i).toObject();
    }
};
}

void GraderTest::gradeIsKeptWithItsRecord()
{
    LinkedStore s;
    s.start();
    QVERIFY(s.store->day().recordAnswer(QStringLiteral("Light scatters")).recorded);
    // The test never calls grade(): recording the answer is enough, and the link passes it on.
    QTRY_COMPARE(s.transport.sent.size(), 1);
    const QJsonObject sent = QJsonDocument::fromJson(s.transport.sent.first().request.body).object();
    QVERIFY(sent.value("messages").toArray().at(1).toObject().value("content").toString().endsWith("Answer: Light scatters"));
    // The answer is on disk before any verdict comes.
    QCOMPARE(s.savedRecord(0).value("answer").toString(), QStringLiteral("Light scatters"));
    QVERIFY(!s.savedRecord(0).contains("grade"));
    // 18 seconds pass between the answer and its grade, so the saved date shows whether the time
    // of the grade or of the answer was used.
    s.clock->now += 18000;
    s.transport.reply(0, ok(completion(quoted(goodVerdict))));
    QTRY_VERIFY(s.store->history().last()->grade().has_value());
    const StoredRecord r = *s.store->history().last();
    QCOMPARE(r.verdict(), Verdict::None); // a suggestion, not the user's verdict
    QCOMPARE(r.grade()->verdict, Verdict::Partly);
    QCOMPARE(r.answer(), QStringLiteral("Light scatters"));
    QTRY_VERIFY(s.savedRecord(0).contains("grade"));
    const QJsonObject grade = s.savedRecord(0).value("grade").toObject();
    // The verdict is saved as a word, not as the number of the enum.
    QCOMPARE(grade.value("verdict").toString(), QStringLiteral("partly"));
    QCOMPARE(grade.value("model").toString(), QStringLiteral("llama3.2:3b"));
    QCOMPARE(grade.value("date").toDouble(), ReferenceDate::fromUnixMSecs(march7Noon + 18000));
    // Written as every member is: names sorted.
    QFile file(s.statePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Compares positions in the raw bytes, because a parsed object no longer shows the order of
    // the file. By name, date comes before grade and grade before id.
    QVERIFY(bytes.indexOf("\"date\"") < bytes.indexOf("\"grade\""));
    QVERIFY(bytes.indexOf("\"grade\"") < bytes.indexOf("\"id\""));
    QVERIFY(bytes.contains(R"("grade": {"date":)"));
    // The user confirms it: both are kept.
    QVERIFY(s.store->history().setVerdict(0, Verdict::Partly));
    QTRY_COMPARE(s.savedRecord(0).value("verdict").toString(), QStringLiteral("partly"));
    QVERIFY(s.savedRecord(0).contains("grade"));
}

void GraderTest::unconfirmedGradeCountsAfterTwelveHours()
{
    LinkedStore s;
    s.start();
    // The replies come by themselves, so each answer has its grade before the next is recorded.
    s.transport.autoReply = ok(completion(quoted(goodVerdict)));
    s.store->day().recordAnswer(QStringLiteral("one"));
    QTRY_VERIFY(s.store->history().last()->grade().has_value());
    s.store->day().recordAnswer(QStringLiteral("two"));
    QTRY_VERIFY(s.store->history().last()->grade().has_value());
    // The user picked another verdict for the second: theirs stays.
    s.store->history().setVerdict(1, Verdict::Right);
    QVERIFY(s.link->timer()->isActive());
    // One minute short of the twelve hours: 43,200,000 - 60,000 ms. The two minutes added below
    // take it one minute past, so both sides of the limit are tried.
    s.clock->now += 12 * 3600 * 1000 - 60000;
    // Called directly, so the test does not depend on when the real timer fires.
    s.link->settle();
    QCOMPARE(s.store->history().at(0).verdict(), Verdict::None);
    s.clock->now += 120000;
    s.link->settle();
    QCOMPARE(s.store->history().at(0).verdict(), Verdict::Partly);
    // Settling fills in only a missing verdict, so the one chosen by the user stays although the
    // grade said partly.
    QCOMPARE(s.store->history().at(1).verdict(), Verdict::Right);
    // No unconfirmed grade is left, so the timer has no reason to run.
    QVERIFY(!s.link->timer()->isActive());

    // Another start finds the unconfirmed grade it left and settles it too.
    LinkedStore again;
    again.start();
    again.transport.autoReply = ok(completion(quoted(goodVerdict)));
    again.store->day().recordAnswer(QStringLiteral("three"));
    QTRY_VERIFY(again.store->history().last()->grade().has_value());
    // The grade has to be on disk, since the next start knows only what the files hold.
    QVERIFY(again.store->flush(2000));
    // The link goes first, as it works with the other two, and the Session goes last.
    again.link.reset();
    again.grader.reset();
    again.store.reset();
    again.clock->now += 13 * 3600 * 1000;
    again.start();
    // start() has set the clock back to march7Noon, so the 13 hours are set here, before the event
    // loop runs again.
    again.clock->now = march7Noon + 13 * 3600 * 1000;
    // settle() is not called here. The new link has to notice the old grade on its own.
    QTRY_COMPARE(again.store->history().last()->verdict(), Verdict::Partly);
}

// Searches the same record before and after it gets a grade. "rayleigh" is in neither the question
// nor the answer, so a match can only come from the grade.
void GraderTest::searchFindsWhatToRemember()
{
    StoredRecord r(AnswerRecord{QStringLiteral("physics:0"), QStringLiteral("physics"), QStringLiteral("Why is the sky blue?"),
                                QStringLiteral("Light scatters"), 10, Verdict::None});
    RecordList records;
    records.append(r);
    HistorySearch::Index index;
    index.update(records);
    HistorySearch::Filter filter;
    filter.words = QStringLiteral("rayleigh");
    QCOMPARE(HistorySearch::matching(records, index, filter), std::vector<bool>{false});
    // The grade comes after the index was made: the index follows.
    Grade g;
    g.verdict = Verdict::Partly;
    g.missed = QStringLiteral("Rayleigh scattering");
    g.remember = QStringLiteral("Short waves scatter most");
    records.setGrade(0, g);
    // The index does not follow by itself: it reports work to do, and update() has to be called
    // before the new texts are found.
    QVERIFY(index.pending(records) > 0);
    index.update(records);
    // Found in missed, although the case differs from the search word.
    QCOMPARE(HistorySearch::matching(records, index, filter), std::vector<bool>{true});
    // These words are only in remember, so that text is searched as well.
    filter.words = QStringLiteral("short waves");
    QCOMPARE(HistorySearch::matching(records, index, filter), std::vector<bool>{true});
}

QTEST_GUILESS_MAIN(GraderTest)
#include "tst_grader.moc"
