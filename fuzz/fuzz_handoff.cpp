// The answer's trimming, the prompt and the hand-off address, and the answer snapshot that
// reports the address: the browser must get exactly the prompt back out of the address.

#include "FuzzSupport.h"
#include "engine/handoff/HandOff.h"
#include "shell/automation/Snapshot.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The bytes that the query item q of an encoded address carries.
std::optional<QByteArray> queryItemBytes(const QByteArray &encoded)
{
    const qsizetype start = encoded.indexOf("?q=");
    if (start < 0)
        return std::nullopt;
    qsizetype end = encoded.indexOf('#', start);
    if (end < 0)
        end = encoded.size();
    QByteArray out;
    for (qsizetype i = start + 3; i < end; ++i) {
        const char c = encoded[i];
        if (c == '&' || c == '?')
            return std::nullopt;
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 2 >= end || hexValue(encoded[i + 1]) < 0 || hexValue(encoded[i + 2]) < 0)
            return std::nullopt;
        out += char(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2]));
        i += 2;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzReader in(fuzzBytes(data, size));
    const quint8 flags = in.byte();
    const bool utf16 = flags & 1;
    const Question question{QStringLiteral("history:12"), in.text(utf16), in.text(utf16)};
    const QString answer = in.text(utf16);
    const QString shippedChatUrl = QStringLiteral("https://chatgpt.com/");
    const QString chatUrl = (flags & 2) ? in.text(false) : shippedChatUrl;

    const QString trimmed = HandOff::trimmed(answer);
    FUZZ_CHECK(HandOff::trimmed(trimmed) == trimmed);
    FUZZ_CHECK(HandOff::isBlank(answer) == trimmed.isEmpty());
    FUZZ_CHECK(answer.contains(trimmed));
    if (!trimmed.isEmpty()) {
        FUZZ_CHECK(!HandOff::isWhitespaceOrNewline(trimmed.front().unicode()));
        FUZZ_CHECK(!HandOff::isWhitespaceOrNewline(trimmed.back().unicode()));
    }

    const QString prompt = HandOff::prompt(question, trimmed);
    FUZZ_CHECK(prompt.endsWith(QLatin1String("\n\nMy answer: ") + trimmed));

    const QUrl address = HandOff::address(chatUrl, prompt);
    if (chatUrl == shippedChatUrl)
        FUZZ_CHECK(!address.isEmpty());
    if (!address.isEmpty()) {
        FUZZ_CHECK(address.isValid() && !address.isRelative() && !address.host().isEmpty());
        const QByteArray encoded = address.toEncoded();
        // Checked on the bytes, as a browser decodes them (QUrlQuery turns noncharacters into U+FFFD).
        const std::optional<QByteArray> carried = queryItemBytes(encoded);
        FUZZ_CHECK(carried.has_value());
        FUZZ_CHECK(*carried == prompt.toUtf8());
        // What the snapshot reports is the same address once more.
        FUZZ_CHECK(QUrl::fromEncoded(encoded, QUrl::StrictMode) == address);
    }

    const QByteArray snapshot = Snapshot::toJson(Snapshot::answer(QStringLiteral("??"), address));
    const QJsonObject read = QJsonDocument::fromJson(snapshot).object();
    FUZZ_CHECK(read.value(QLatin1String("wouldOpen")).toString()
               == (address.isEmpty() ? QStringLiteral("nil") : QString::fromUtf8(address.toEncoded())));
    return 0;
}
