/*
 * Tests how a question and its answer become a prompt, how that prompt becomes a chat address, and
 * how both lead to a plan of what to open, copy and tell the user. For trimming, prompt text and
 * addresses the expected values are written out by hand, so a changed byte shows up here. The plan
 * table builds its full addresses with HandOff::address instead, which leaves it to check the
 * choice between full address, bare chat and clipboard. The tests share no state and can run in
 * any order.
 */
#include "engine/handoff/HandOff.h"

#include <QTest>
#include <QUrlQuery>

// QTest runs the private slots as tests. A slot ending in _data fills the table for the slot it is
// named after and runs before it, so the two names must stay paired.
class TestHandOff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trimming_data();
    void trimming();
    void promptBytes();
    void address_data();
    void address();
    void addressRoundTripsThroughQuery();
    void unusableChatAddress_data();
    void unusableChatAddress();
    void plan_data();
    void plan();
};

void TestHandOff::trimming_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("plain") << "answer" << "answer";
    QTest::newRow("spaces and line feed") << "  answer\n" << "answer";
    QTest::newRow("inner break kept") << "\tone\ntwo \r\n" << "one\ntwo";
    QTest::newRow("only blanks") << " \t\n\r\v\f" << "";
    QTest::newRow("next line U+0085") << "\u0085x\u0085" << "x";
    QTest::newRow("no-break space U+00A0") << "\u00a0x\u00a0" << "x";
    QTest::newRow("ideographic space U+3000") << "\u3000x" << "x";
    QTest::newRow("line separator U+2028") << "x\u2028\u2029" << "x";
    QTest::newRow("em space U+2003") << "\u2003x" << "x";
    // This row and the next mark the border of what counts as blank: U+200B and U+001C must
    // survive at the front of the text.
    QTest::newRow("zero width space is not blank") << "\u200bx" << "\u200bx";
    QTest::newRow("information separators U+001C") << "\u001cx" << "\u001cx";
    QTest::newRow("emoji kept") << " \U0001F600 " << "\U0001F600";
}

void TestHandOff::trimming()
{
    QFETCH(QString, input);
    QFETCH(QString, trimmed);
    QCOMPARE(HandOff::trimmed(input), trimmed);
    // Ties the two functions together: a text is blank exactly when trimming leaves nothing, so of
    // these rows only "only blanks" expects true.
    QCOMPARE(HandOff::isBlank(input), trimmed.isEmpty());
}

void TestHandOff::promptBytes()
{
    const Question q{"physics:3", "physics", "Why is the sky blue?\nThink of sunsets."};
    const QString prompt = HandOff::prompt(q, "Rayleigh scattering & more");
    // The en dash is spelled as its UTF-8 bytes E2 80 93. The literal is split right after it
    // because a hex escape takes in all the hex digits that follow, so the 3 of "3 plain" would
    // otherwise become part of the escape.
    const QByteArray expected =
        "I'm on a short work break and answered this from memory. Reply in under 150 words, with no preamble:\n"
        "1. Verdict: one line on how close I was.\n"
        "2. What I missed or got wrong: up to 3 bullets.\n"
        "3. The answer: 2\xe2\x80\x93" "3 plain sentences.\n"
        "4. Remember this: one vivid line.\n"
        "\n"
        "Then stop. Don't ask me anything unless I reply. If experts disagree or it's a matter of opinion, say so.\n"
        "\n"
        "Subject: physics\n\nQuestion: Why is the sky blue?\nThink of sunsets.\n\nMy answer: Rayleigh scattering & more";
    QCOMPARE(prompt.toUtf8(), expected);
    // Empty fields leave the fixed text up to and including "Subject: ", followed by the two
    // labels subtracted below. That fixed part is 377 UTF-16 units but 379 bytes, since the en
    // dash is one unit and three bytes and the rest is ASCII. Rewording it means updating both
    // numbers and the expected text above.
    const QString preamble = HandOff::prompt({"", "", ""}, "");
    const qsizetype preambleLength = preamble.size() - QStringLiteral("\n\nQuestion: \n\nMy answer: ").size();
    QCOMPARE(preambleLength, 377);
    QCOMPARE(preamble.left(preambleLength).toUtf8().size(), 379);
}

void TestHandOff::address_data()
{
    QTest::addColumn<QString>("chatUrl");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("unreserved stay") << "https://chatgpt.com/" << "Az09-._~" << QByteArray("https://chatgpt.com/?q=Az09-._~");
    QTest::newRow("space and line feed") << "https://chatgpt.com/" << "a b\nc" << QByteArray("https://chatgpt.com/?q=a%20b%0Ac");
    // Left bare, & would end the q value, # would start the fragment and % would read as the start
    // of an escape.
    QTest::newRow("query delimiters") << "https://chatgpt.com/" << "a&b=c+d#e?f/g%h" << QByteArray("https://chatgpt.com/?q=a%26b%3Dc%2Bd%23e%3Ff%2Fg%25h");
    QTest::newRow("utf-8 bytes upper-case hex") << "https://chatgpt.com/" << "\u2013\u00e9\U0001F600" << QByteArray("https://chatgpt.com/?q=%E2%80%93%C3%A9%F0%9F%98%80");
    QTest::newRow("apostrophe") << "https://chatgpt.com/" << "I'm" << QByteArray("https://chatgpt.com/?q=I%27m");
    // The path stays, but the whole configured query goes, model as well as the old q.
    QTest::newRow("configured query replaced") << "https://chat.example/c/new?model=x&q=old" << "hi" << QByteArray("https://chat.example/c/new?q=hi");
    QTest::newRow("fragment kept after query") << "https://chat.example/#top" << "hi" << QByteArray("https://chat.example/?q=hi#top");
    QTest::newRow("port kept") << "https://127.0.0.1:8443/" << "hi" << QByteArray("https://127.0.0.1:8443/?q=hi");
}

void TestHandOff::address()
{
    QFETCH(QString, chatUrl);
    QFETCH(QString, prompt);
    QFETCH(QByteArray, encoded);
    const QUrl url = HandOff::address(chatUrl, prompt);
    QVERIFY(url.isValid());
    // Compares the encoded form because a QUrl turned into a string can show some escapes decoded,
    // which would hide a difference.
    QCOMPARE(url.toEncoded(), encoded);
}

void TestHandOff::addressRoundTripsThroughQuery()
{
    const QString prompt = HandOff::prompt({"markets:1", "markets", "What is a 50% drop & a 100% rise?"},
                                           "x=1 + y=2; #hash \"quoted\" \u00fc\nnext");
    const QUrl url = HandOff::address("https://chatgpt.com/", prompt);
    const QUrlQuery query(url);
    // A single item proves that the & and = inside the prompt did not split it into further
    // parameters.
    QCOMPARE(query.queryItems().size(), 1);
    QCOMPARE(query.queryItemValue("q", QUrl::FullyDecoded), prompt);
}

void TestHandOff::unusableChatAddress_data()
{
    QTest::addColumn<QString>("chatUrl");
    QTest::newRow("empty") << "";
    QTest::newRow("relative") << "chat/here";
    QTest::newRow("no host") << "https:///path";
    QTest::newRow("garbage") << "ht tp://exa mple";
}

void TestHandOff::unusableChatAddress()
{
    QFETCH(QString, chatUrl);
    QVERIFY(HandOff::address(chatUrl, "hi").isEmpty());
}

namespace {
// A prompt whose address is exactly this many bytes long with the given chat address.
QString promptForAddressBytes(const QString &chatUrl, qsizetype bytes)
{
    // An empty prompt leaves just the fixed part of the address. Each x is unreserved and adds
    // exactly one byte, so the rest can be filled by subtraction; bytes must not be smaller than
    // the overhead.
    const qsizetype overhead = HandOff::address(chatUrl, QString()).toEncoded().size();
    return QString(bytes - overhead, QLatin1Char('x'));
}
}

void TestHandOff::plan_data()
{
    const QString chat = QStringLiteral("https://chat.example/?model=fast");
    QTest::addColumn<QString>("chatUrl");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QUrl>("address");
    QTest::addColumn<QUrl>("open");
    QTest::addColumn<bool>("copiesPrompt");
    QTest::addColumn<HandOff::Notice>("notice");

    const QString shortPrompt = QStringLiteral("Subject: physics");
    const QUrl shortAddress = HandOff::address(chat, shortPrompt);
    QTest::newRow("nothing recorded") << chat << false << QString() << QUrl() << QUrl() << false << HandOff::Notice::None;
    QTest::newRow("short: the address itself") << chat << true << shortPrompt << shortAddress << shortAddress << false
                                               << HandOff::Notice::None;
    const QString atLimit = promptForAddressBytes(chat, HandOff::maxAddressBytes);
    QTest::newRow("8000 bytes still opens") << chat << true << atLimit << HandOff::address(chat, atLimit)
                                            << HandOff::address(chat, atLimit) << false << HandOff::Notice::None;
    // One x more than the row above, which pins the limit as inclusive: 8000 bytes open in full,
    // 8001 do not.
    const QString overLimit = promptForAddressBytes(chat, HandOff::maxAddressBytes + 1);
    QTest::newRow("8001 bytes: the bare chat") << chat << true << overLimit << HandOff::address(chat, overLimit)
                                               << QUrl(QStringLiteral("https://chat.example/")) << true
                                               << HandOff::Notice::LongAnswer;
    // Three bytes per character once encoded: short in characters, long as an address.
    const QString wide = QString(3000, QChar(0x00E9));
    // Each é is escaped as %C3%A9, six bytes of address, so 3000 characters come to over 18000
    // bytes. A check on the prompt's character count would let this one through.
    QTest::newRow("counted in bytes") << chat << true << wide << HandOff::address(chat, wide)
                                      << QUrl(QStringLiteral("https://chat.example/")) << true
                                      << HandOff::Notice::LongAnswer;
    // An empty address with a recorded answer still copies the prompt, so the user can paste it by
    // hand.
    QTest::newRow("no address formed") << QStringLiteral("not an address") << true << shortPrompt << QUrl() << QUrl()
                                       << true << HandOff::Notice::OpenFailed;
}

void TestHandOff::plan()
{
    QFETCH(QString, chatUrl);
    QFETCH(bool, recorded);
    QFETCH(QString, prompt);
    QFETCH(QUrl, address);
    QFETCH(QUrl, open);
    QFETCH(bool, copiesPrompt);
    QFETCH(HandOff::Notice, notice);

    // The submission carries the finished address; chatUrl is passed beside it because the bare
    // chat is opened when that address is too long.
    const HandOff::Plan plan = HandOff::plan(HandOff::Submission{recorded, prompt, address}, chatUrl);
    QCOMPARE(plan.open, open);
    // Below the limit the address opened is the one built, byte for byte.
    QCOMPARE(plan.open.toEncoded(), open.toEncoded());
    QCOMPARE(plan.copy, copiesPrompt ? prompt : QString());
    QCOMPARE(plan.notice, notice);
}

// Starts a QCoreApplication only, so the tests need no display.
QTEST_GUILESS_MAIN(TestHandOff)
#include "tst_handoff.moc"
