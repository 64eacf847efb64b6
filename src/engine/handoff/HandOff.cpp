#include "engine/handoff/HandOff.h"

#include <QCoreApplication>

namespace HandOff {

bool isWhitespaceOrNewline(char32_t c)
{
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85)
        return true;
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString trimmed(const QString &text)
{
    // Every member of the set lies in the BMP, so code units suffice.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhitespaceOrNewline(text.at(begin).unicode()))
        ++begin;
    while (end > begin && isWhitespaceOrNewline(text.at(end - 1).unicode()))
        --end;
    return (begin == 0 && end == text.size()) ? text : text.mid(begin, end - begin);
}

bool isBlank(const QString &text)
{
    for (QChar c : text) {
        if (!isWhitespaceOrNewline(c.unicode()))
            return false;
    }
    return true;
}

QString prompt(const Question &question, const QString &trimmedAnswer)
{
    // One text, so that a language may ask for replies in itself and order the parts as it
    // needs; English is the source. The values go in in one pass: a "%1" typed in an answer
    // stays as typed.
    //: The request handed to the chat. Ask for the reply in this language. %1: the subject,
    //: %2: the question, %3: the answer. Keep the line breaks.
    return QCoreApplication::translate("HandOff",
        "I'm on a short work break and answered this from memory. Reply in under 150 words, with no preamble:\n"
        "1. Verdict: one line on how close I was.\n"
        "2. What I missed or got wrong: up to 3 bullets.\n"
        "3. The answer: 2–3 plain sentences.\n"
        "4. Remember this: one vivid line.\n"
        "\n"
        "Then stop. Don't ask me anything unless I reply. If experts disagree or it's a matter of opinion, say so.\n"
        "\n"
        "Subject: %1\n\nQuestion: %2\n\nMy answer: %3")
        .arg(question.subject, question.text, trimmedAnswer);
}

QUrl address(const QString &chatUrl, const QString &prompt)
{
    const QUrl base(chatUrl, QUrl::StrictMode);
    if (!base.isValid() || base.isRelative() || base.host().isEmpty())
        return {};

    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = prompt.toUtf8();
    QByteArray encoded = base.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    encoded.reserve(encoded.size() + 3 + utf8.size() * 3 + 64);
    encoded += "?q=";
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded += char(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 0xf];
        }
    }
    if (base.hasFragment()) {
        encoded += '#';
        encoded += base.fragment(QUrl::FullyEncoded).toUtf8();
    }
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QUrl bareAddress(const QString &chatUrl)
{
    const QUrl base(chatUrl, QUrl::StrictMode);
    if (!base.isValid() || base.isRelative() || base.host().isEmpty())
        return {};
    return base.adjusted(QUrl::RemoveQuery);
}

Plan plan(const Submission &submission, const QString &chatUrl)
{
    if (!submission.recorded)
        return {};
    if (!submission.address.isEmpty() && submission.address.toEncoded().size() <= maxAddressBytes)
        return Plan{submission.address, QString(), Notice::None};
    if (submission.address.isEmpty())
        return Plan{QUrl(), submission.prompt, Notice::OpenFailed};
    return Plan{bareAddress(chatUrl), submission.prompt, Notice::LongAnswer};
}

} // namespace HandOff
