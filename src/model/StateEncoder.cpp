#include "StateCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

void appendString(QByteArray &out, QStringView s)
{
    out += '"';
    JsonText::appendEscaped(out, s);
    out += '"';
}

void appendJson(QByteArray &out, const QByteArray &escaped)
{
    out += '"';
    out += escaped;
    out += '"';
}

bool appendNumber(QByteArray &out, double d)
{
    if (!std::isfinite(d))
        return false;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    // The shortest form of a whole number past 64 bits is a long run of digits, which the
    // reader's parser refuses as too big an integer: the file would save but never load.
    if (res.ec == std::errc() && std::fabs(d) >= 0x1p63 && std::all_of(buf, res.ptr, [](char c) {
            return c == '-' || (c >= '0' && c <= '9');
        }))
        res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    if (res.ec != std::errc())
        return false;
    out.append(buf, res.ptr - buf);
    return true;
}

} // namespace

namespace StateCodec {

// Pretty-printed with sorted member names. The records' texts are copied as memory holds them,
// already escaped, so a save of a long history is about as fast as the bytes can be moved.
QByteArray encode(const StoredState &state)
{
    QByteArray out;
    qsizetype estimate = 4096;
    state.history.forEach([&estimate](const StoredRecord &r) {
        estimate += 160 + r.questionJson().size() + r.answerJson().size() + r.id().size() + r.subject().size();
    });
    for (const Question &q : state.today)
        estimate += 64 + (q.id.size() + q.subject.size() + q.text.size()) * 3;
    out.reserve(estimate);

    out += "{\n  \"answeredToday\": [";
    for (qsizetype i = 0; i < state.answeredToday.size(); ++i) {
        out += i ? ",\n    " : "\n    ";
        appendString(out, state.answeredToday[i]);
    }
    out += state.answeredToday.isEmpty() ? "],\n" : "\n  ],\n";

    out += "  \"day\": ";
    appendString(out, state.day);
    out += ",\n  \"history\": [";
    bool first = true;
    bool ok = true;
    state.history.forEach([&](const StoredRecord &r) {
        out += first ? "\n    {\n      \"answer\": " : ",\n    {\n      \"answer\": ";
        first = false;
        appendJson(out, r.answerJson());
        out += ",\n      \"date\": ";
        ok = appendNumber(out, r.date()) && ok;
        out += ",\n      \"id\": ";
        appendString(out, r.id());
        out += ",\n      \"question\": ";
        appendJson(out, r.questionJson());
        out += ",\n      \"subject\": ";
        appendString(out, r.subject());
        // Only when set, so a history without verdicts is written as it always was.
        if (const std::string_view verdict = verdictName(r.verdict()); !verdict.empty()) {
            out += ",\n      \"verdict\": \"";
            out.append(verdict.data(), qsizetype(verdict.size()));
            out += '"';
        }
        out += "\n    }";
    });
    if (!ok)
        return {};
    out += state.history.isEmpty() ? "],\n" : "\n  ],\n";

    out += "  \"today\": [";
    for (qsizetype i = 0; i < state.today.size(); ++i) {
        const Question &q = state.today[i];
        out += i ? ",\n    {\n      \"id\": " : "\n    {\n      \"id\": ";
        appendString(out, q.id);
        out += ",\n      \"subject\": ";
        appendString(out, q.subject);
        out += ",\n      \"text\": ";
        appendString(out, q.text);
        out += "\n    }";
    }
    out += state.today.isEmpty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

QByteArray encode(const State &state)
{
    return encode(StoredState{state.day, state.today, state.answeredToday, RecordList(state.history)});
}

} // namespace StateCodec
