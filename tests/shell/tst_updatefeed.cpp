/*
 * Checks the rules of UpdateFeed as plain functions, with no server or controller involved:
 * reading a feed document, ordering version strings, and deciding which addresses may be asked or
 * redirected to. Each test is a pair, a _data() table of named rows and a function that Qt Test
 * runs once per row. A new case therefore needs only a new row, with a value for each column.
 */
#include "shell/UpdateFeed.h"

#include <QTest>

class tst_UpdateFeed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void compare_data();
    void compare();
    void feedUrl_data();
    void feedUrl();
    void redirect_data();
    void redirect();
};

void tst_UpdateFeed::parse_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("notes");

    // Valid.
    QTest::newRow("complete") << QByteArray(R"({"version":"1.4.0","url":"https://pondly.example/1.4","notes":"Faster."})") << true << "1.4.0" << "Faster.";
    QTest::newRow("no notes") << QByteArray(R"({"version":"2","url":"https://pondly.example/"})") << true << "2" << "";
    // Null counts as absent, while notes of another type, such as the array in the last row, make
    // the whole feed invalid.
    QTest::newRow("null notes") << QByteArray(R"({"version":"2","url":"https://pondly.example/","notes":null})") << true << "2" << "";
    QTest::newRow("unknown members ignored") << QByteArray(R"({"version":"1.0.1","url":"https://p.example/","sha":"x"})") << true << "1.0.1" << "";
    // Over-long notes are shortened, not refused. The row relies on maxNotesLength being no more
    // than 5000 and on the whole document staying within maxFeedBytes.
    QTest::newRow("notes cut to their limit") << QByteArray(R"({"version":"1","url":"https://p.example/","notes":")" + QByteArray(5000, 'n') + R"("})")
                                              << true << "1" << QString(UpdateFeed::maxNotesLength, u'n');

    // Not a feed.
    QTest::newRow("empty") << QByteArray() << false << "" << "";
    QTest::newRow("not JSON") << QByteArray("<html>Moved</html>") << false << "" << "";
    QTest::newRow("array") << QByteArray(R"(["1.4.0"])") << false << "" << "";
    QTest::newRow("truncated") << QByteArray(R"({"version":"1.4.0","url":"https://p)") << false << "" << "";
    // The notes alone fill maxFeedBytes, so the JSON around them takes the document over the
    // limit. It is otherwise well formed, and long notes would just be cut, so size is the only
    // ground for refusing it.
    QTest::newRow("too large") << QByteArray(R"({"version":"1","url":"https://p.example/","notes":")" + QByteArray(UpdateFeed::maxFeedBytes, 'n') + R"("})")
                               << false << "" << "";

    // Bad members.
    QTest::newRow("no version") << QByteArray(R"({"url":"https://p.example/"})") << false << "" << "";
    // The version has to be a JSON string. As numbers, 1.10 and 1.1 would be the same value.
    QTest::newRow("numeric version") << QByteArray(R"({"version":1.4,"url":"https://p.example/"})") << false << "" << "";
    QTest::newRow("pre-release version") << QByteArray(R"({"version":"1.4.0-beta","url":"https://p.example/"})") << false << "" << "";
    QTest::newRow("no url") << QByteArray(R"({"version":"1.4.0"})") << false << "" << "";
    QTest::newRow("plain http url") << QByteArray(R"({"version":"1.4.0","url":"http://p.example/"})") << false << "" << "";
    QTest::newRow("file url") << QByteArray(R"({"version":"1.4.0","url":"file:///usr/bin/sh"})") << false << "" << "";
    // The raw string needs its own delimiter J: the text contains a closing parenthesis followed
    // by a quote, which would end a plain R"( literal early.
    QTest::newRow("javascript url") << QByteArray(R"J({"version":"1.4.0","url":"javascript:alert(1)"})J") << false << "" << "";
    QTest::newRow("relative url") << QByteArray(R"({"version":"1.4.0","url":"/download"})") << false << "" << "";
    QTest::newRow("notes not text") << QByteArray(R"({"version":"1.4.0","url":"https://p.example/","notes":["a"]})") << false << "" << "";
}

void tst_UpdateFeed::parse()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);

    const UpdateFeed::Parsed parsed = UpdateFeed::parse(json);
    QCOMPARE(parsed.release.has_value(), valid);
    // A refused feed must come with an error text. Returning here also keeps the code below from
    // dereferencing an empty release, and leaves the version and notes cells of such rows unread.
    if (!valid) {
        QVERIFY(!parsed.error.isEmpty());
        return;
    }
    QFETCH(QString, version);
    QFETCH(QString, notes);
    QCOMPARE(parsed.release->version, version);
    QCOMPARE(parsed.release->notes, notes);
    QCOMPARE(parsed.release->url.scheme(), QStringLiteral("https"));
}

void tst_UpdateFeed::compare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");

    QTest::newRow("equal") << "1.4.0" << "1.4.0" << 0;
    QTest::newRow("missing zero parts") << "1.4" << "1.4.0" << 0;
    QTest::newRow("patch newer") << "1.4.1" << "1.4.0" << 1;
    // Compared as text, "1.10.0" would sort before "1.9.0", because '1' comes before '9'; as
    // numbers, 10 beats 9.
    QTest::newRow("numeric, not textual") << "1.10.0" << "1.9.0" << 1;
    QTest::newRow("major wins") << "2.0" << "1.99.99" << 1;
    QTest::newRow("older") << "0.9.9" << "1.0" << -1;
    QTest::newRow("leading zeros") << "1.04" << "1.4" << 0;
    QTest::newRow("longer and newer") << "1.4.0.1" << "1.4" << 1;
    QTest::newRow("large parts") << "2026.999999999" << "2026.1" << 1;
}

void tst_UpdateFeed::compare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const int forward = UpdateFeed::compareVersions(a, b);
    // Each row is also tried the other way round, so the order has to be consistent and not just
    // right for one argument order.
    const int backward = UpdateFeed::compareVersions(b, a);
    // Only the sign of the result matters, so any int is reduced to -1, 0 or 1: 7 gives 1 - 0 = 1,
    // and -3 gives 0 - 1 = -1.
    QCOMPARE((forward > 0) - (forward < 0), sign);
    QCOMPARE((backward > 0) - (backward < 0), -sign);
}

void tst_UpdateFeed::feedUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("https") << "https://pondly.example/feed.json" << true;
    QTest::newRow("https with port") << "https://pondly.example:8443/feed.json" << true;
    QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080/feed.json" << true;
    // Loopback is the whole 127.x.x.x range, not just 127.0.0.1.
    QTest::newRow("http to 127.1.2.3") << "http://127.1.2.3/feed.json" << true;
    QTest::newRow("http to ::1") << "http://[::1]:8080/feed.json" << true;
    QTest::newRow("http to localhost") << "http://localhost/feed.json" << true;
    QTest::newRow("http elsewhere") << "http://pondly.example/feed.json" << false;
    QTest::newRow("http to a name that starts like loopback") << "http://127.0.0.1.pondly.example/feed.json" << false;
    QTest::newRow("http to the LAN") << "http://192.168.1.2/feed.json" << false;
    QTest::newRow("ftp") << "ftp://pondly.example/feed.json" << false;
    QTest::newRow("file") << "file:///tmp/feed.json" << false;
    // Refused for the user name and password in it; https alone is not enough.
    QTest::newRow("credentials") << "https://user:pw@pondly.example/feed.json" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_UpdateFeed::feedUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(UpdateFeed::isAllowedFeedUrl(QUrl(url)), allowed);
}

void tst_UpdateFeed::redirect_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("https to https") << "https://a.example/f" << "https://b.example/f" << true;
    QTest::newRow("https to plain http") << "https://a.example/f" << "http://b.example/f" << false;
    // The target would be allowed as a feed address of its own, but a check that started on https
    // may not drop to http, even on this machine. The answer depends on both ends of the redirect.
    QTest::newRow("https to loopback http") << "https://a.example/f" << "http://127.0.0.1/f" << false;
    QTest::newRow("loopback http to loopback http") << "http://127.0.0.1:1/f" << "http://127.0.0.1:2/f" << true;
    QTest::newRow("loopback http to https") << "http://127.0.0.1/f" << "https://b.example/f" << true;
    QTest::newRow("loopback http to plain http elsewhere") << "http://127.0.0.1/f" << "http://b.example/f" << false;
}

void tst_UpdateFeed::redirect()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, allowed);
    // The order of the arguments matters: https to loopback http is refused, while the reverse is
    // allowed.
    QCOMPARE(UpdateFeed::isAllowedRedirect(QUrl(from), QUrl(to)), allowed);
}

QTEST_GUILESS_MAIN(tst_UpdateFeed)
#include "tst_updatefeed.moc"
