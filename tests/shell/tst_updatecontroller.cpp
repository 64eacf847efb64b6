/*
 * Exercises UpdateController end to end against a local FeedServer that plays back one canned
 * response per path. User checks go through checkOnce(), which asks the controller and waits for
 * its userCheckFinished signal; automatic checks are driven by very short timers or by a direct
 * call. Signal spies then tell the two kinds apart: a user check ends in userCheckFinished, an
 * automatic one speaks up through newerVersionFound when there is something newer. Each test
 * builds its own server and controller, with the server first so that it outlives the controller.
 */
#include "FeedServer.h"
#include "shell/UpdateController.h"

#include <QSignalSpy>
#include <QTest>

using Outcome = UpdateCheckResult::Outcome;

class tst_UpdateController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void userCheck_data();
    void userCheck();
    void notConfigured();
    void automaticChecksReportOnlyNewer_data();
    void automaticChecksReportOnlyNewer();
    void userCheckJoinsRunningAutomaticCheck();
};

namespace {

// Judged against the 1.2.0 that the controllers below are given as their own version: 1.3.0 is
// newer, 1.1.9 is older, and "1.2" counts as equal because the missing third part is read as zero.
const QByteArray newer = R"({"version":"1.3.0","url":"https://pondly.example/1.3","notes":"Calmer colours."})";
const QByteArray same = R"({"version":"1.2","url":"https://pondly.example/1.2"})";
const QByteArray older = R"({"version":"1.1.9","url":"https://pondly.example/1.1.9"})";

// Timers that never fire during a test; a short timeout for the hanging server.
UpdateController::Timing quiet()
{
    // In milliseconds: the delay before the first automatic check, the interval between later
    // ones, and the timeout of a request. 400 has to stay well below the 10000 that checkOnce()
    // waits, or the hanging server would end in "no result" instead of the controller's own error.
    return {60 * 60 * 1000, 24 * 60 * 60 * 1000, 400};
}

UpdateCheckResult checkOnce(UpdateController &controller)
{
    // The result has to arrive while wait() runs. If requestUserCheck() emitted it before
    // returning, the spy would record it but wait() would still time out, so this also requires an
    // asynchronous answer when no feed is configured.
    QSignalSpy finished(&controller, &UpdateController::userCheckFinished);
    controller.requestUserCheck();
    // "no result" contains none of the error fragments the tests look for, so a missing signal
    // can't pass for an expected failure.
    if (!finished.wait(10000))
        return {Outcome::Failed, {}, QStringLiteral("no result")};
    return finished.first().first().value<UpdateCheckResult>();
}

}

void tst_UpdateController::userCheck_data()
{
    QTest::addColumn<FeedResponse>("response");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("error");

    QTest::newRow("newer") << answer(200, newer) << int(Outcome::Newer) << "";
    QTest::newRow("same version") << answer(200, same) << int(Outcome::UpToDate) << "";
    QTest::newRow("older version") << answer(200, older) << int(Outcome::UpToDate) << "";
    // Newer can only come from the second path here, since /feed.json itself holds nothing but the
    // redirect.
    QTest::newRow("redirect to loopback is followed") << redirectTo(302, "/feed-newer.json") << int(Outcome::Newer) << "";

    QTest::newRow("not JSON") << answer(200, "<html>hello</html>") << int(Outcome::Failed) << "could not be read";
    QTest::newRow("release page not https") << answer(200, R"({"version":"9","url":"http://pondly.example/"})")
                                            << int(Outcome::Failed) << "secure (https)";
    QTest::newRow("server error") << answer(500, "oops") << int(Outcome::Failed) << "error 500";
    QTest::newRow("not found") << answer(404, "gone") << int(Outcome::Failed) << "error 404";
    // The body really exceeds the limit here; in the next row a single byte is sent while
    // 52,428,800 are announced, so the refusal there has to rest on the announced length.
    QTest::newRow("huge body") << answer(200, QByteArray(UpdateFeed::maxFeedBytes + 4096, ' ')) << int(Outcome::Failed) << "larger than expected";
    QTest::newRow("huge announced length") << announcing("{", 50 * 1024 * 1024) << int(Outcome::Failed) << "larger than expected";
    QTest::newRow("redirect to plain http elsewhere") << redirectTo(301, "http://pondly.example/feed.json")
                                                      << int(Outcome::Failed) << "not secure";
    QTest::newRow("redirect to a file") << redirectTo(302, "file:///etc/passwd") << int(Outcome::Failed) << "not secure";
    QTest::newRow("server hangs") << hanging() << int(Outcome::Failed) << "did not answer";
}

void tst_UpdateController::userCheck()
{
    QFETCH(FeedResponse, response);
    QFETCH(int, outcome);
    QFETCH(QString, error);

    FeedServer server;
    server.route("/feed.json", response);
    // Served in every row, though only the loopback redirect leads to it.
    server.route("/feed-newer.json", answer(200, newer));
    UpdateController controller(server.url(QStringLiteral("/feed.json")), QStringLiteral("1.2.0"), quiet());
    QSignalSpy announced(&controller, &UpdateController::newerVersionFound);
    QSignalSpy started(&controller, &UpdateController::userCheckStarted);

    const UpdateCheckResult result = checkOnce(controller);
    QCOMPARE(started.count(), 1);
    QCOMPARE(int(result.outcome), outcome);
    QVERIFY2(result.error.contains(error), qPrintable(result.error));
    if (result.outcome == Outcome::Newer) {
        QCOMPARE(result.release.version, QStringLiteral("1.3.0"));
        QCOMPARE(result.release.url, QUrl(QStringLiteral("https://pondly.example/1.3")));
        QCOMPARE(result.release.notes, QStringLiteral("Calmer colours."));
    }
    // The user sees the dialog; a tray message on top would say it twice.
    QCOMPARE(announced.count(), 0);
    QVERIFY(!controller.isChecking());
}

void tst_UpdateController::notConfigured()
{
    // With 0 and 1 ms the automatic timers would get their chance during checkOnce(), unlike with
    // quiet(), so the zero count below shows that an unconfigured controller announces nothing.
    UpdateController controller(QUrl(), QStringLiteral("1.2.0"), {0, 1, 400});
    QSignalSpy announced(&controller, &UpdateController::newerVersionFound);
    QVERIFY(!controller.isConfigured());
    QCOMPARE(int(checkOnce(controller).outcome), int(Outcome::NotConfigured));
    QCOMPARE(announced.count(), 0);

    // A plain http feed beyond this machine is never asked.
    UpdateController insecure(QUrl(QStringLiteral("http://pondly.example/feed.json")), QStringLiteral("1.2.0"), quiet());
    const UpdateCheckResult result = checkOnce(insecure);
    // Failed rather than NotConfigured: an address was given, but it is refused.
    QCOMPARE(int(result.outcome), int(Outcome::Failed));
    QVERIFY(result.error.contains(QStringLiteral("secure")));
}

void tst_UpdateController::automaticChecksReportOnlyNewer_data()
{
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<bool>("announced");

    QTest::newRow("newer") << newer << true;
    QTest::newRow("same") << same << false;
    QTest::newRow("not JSON") << QByteArray("nope") << false;
}

void tst_UpdateController::automaticChecksReportOnlyNewer()
{
    QFETCH(QByteArray, feed);
    QFETCH(bool, announced);

    FeedServer server;
    server.route("/feed.json", answer(200, feed));
    // First check at once, then every 50 ms: the daily timer's shape, shrunk.
    UpdateController controller(server.url(QStringLiteral("/feed.json")), QStringLiteral("1.2.0"), {0, 50, 2000});
    QSignalSpy found(&controller, &UpdateController::newerVersionFound);
    QSignalSpy userResults(&controller, &UpdateController::userCheckFinished);

    // A second request proves that the interval timer repeats after the first check.
    QTRY_VERIFY(server.requests() >= 2);
    // The server counts a request before the controller has dealt with the answer. Waiting until
    // it is idle lets the second result arrive before the signals are counted.
    QTRY_VERIFY(!controller.isChecking());
    if (announced) {
        // The same version is announced again by each check, not just once. More than two checks
        // may have run by now, so the count has only a lower bound.
        QVERIFY(found.count() >= 2);
        QCOMPARE(found.first().first().value<UpdateFeed::Release>().version, QStringLiteral("1.3.0"));
    } else {
        QCOMPARE(found.count(), 0);
    }
    // Automatic checks don't report through the user's signal, even when the feed can't be read.
    QCOMPARE(userResults.count(), 0);
}

void tst_UpdateController::userCheckJoinsRunningAutomaticCheck()
{
    FeedServer server;
    server.route("/feed.json", answer(200, newer));
    UpdateController controller(server.url(QStringLiteral("/feed.json")), QStringLiteral("1.2.0"), quiet());
    QSignalSpy found(&controller, &UpdateController::newerVersionFound);

    QSignalSpy started(&controller, &UpdateController::userCheckStarted);
    QSignalSpy finished(&controller, &UpdateController::userCheckFinished);

    // quiet() keeps the timers out of the way, so this call starts the only automatic check. It
    // must still be in flight when the user asks, or there would be nothing to join.
    controller.checkAutomatically();
    QVERIFY(controller.isChecking());
    // Two presses of "Updates" during one check: one dialog, one request.
    controller.requestUserCheck();
    controller.requestUserCheck();
    QVERIFY(finished.wait(10000));
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(int(finished.first().first().value<UpdateCheckResult>().outcome), int(Outcome::Newer));
    QCOMPARE(server.requests(), 1);
    // The check began as an automatic one, but once the user has joined it the result goes to
    // userCheckFinished alone.
    QCOMPARE(found.count(), 0);
}

QTEST_GUILESS_MAIN(tst_UpdateController)
#include "tst_updatecontroller.moc"
