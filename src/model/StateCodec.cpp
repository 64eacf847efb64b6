#include "StateCodec.h"

#include <simdjson.h>

#include <charconv>
#include <cmath>

namespace {

using simdjson::dom::element;
using simdjson::dom::object;

QString toQString(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A required member of exactly the JSON type string; unknown members are never asked for.
bool stringMember(const object &obj, std::string_view key, QString &out)
{
    std::string_view value;
    if (obj[key].get_string().get(value) != simdjson::SUCCESS)
        return false;
    out = toQString(value);
    return true;
}

bool numberMember(const object &obj, std::string_view key, double &out)
{
    element value;
    if (obj[key].get(value) != simdjson::SUCCESS)
        return false;
    switch (value.type()) {
    case simdjson::dom::element_type::DOUBLE:
    case simdjson::dom::element_type::INT64:
    case simdjson::dom::element_type::UINT64:
        return value.get_double().get(out) == simdjson::SUCCESS;
    default:
        return false;
    }
}

bool decodeQuestion(const element &el, Question &q)
{
    object obj;
    if (el.get_object().get(obj) != simdjson::SUCCESS)
        return false;
    return stringMember(obj, "id", q.id) && stringMember(obj, "subject", q.subject)
        && stringMember(obj, "text", q.text);
}

bool decodeRecord(const element &el, AnswerRecord &r)
{
    object obj;
    if (el.get_object().get(obj) != simdjson::SUCCESS)
        return false;
    return stringMember(obj, "id", r.id) && stringMember(obj, "subject", r.subject)
        && stringMember(obj, "question", r.question) && stringMember(obj, "answer", r.answer)
        && numberMember(obj, "date", r.date);
}

// --- writer -------------------------------------------------------------------------------

void appendString(QByteArray &out, const QString &s)
{
    static constexpr char hex[] = "0123456789abcdef";
    const QByteArray utf8 = s.toUtf8();
    out += '"';
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(utf8.constData() + runStart, i - runStart);
        runStart = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    out.append(utf8.constData() + runStart, utf8.size() - runStart);
    out += '"';
}

bool appendNumber(QByteArray &out, double d)
{
    if (!std::isfinite(d))
        return false;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d);
    if (res.ec != std::errc())
        return false;
    out.append(buf, res.ptr - buf);
    return true;
}

} // namespace

namespace StateCodec {

std::optional<State> decode(QByteArrayView json)
{
    // One parser per thread: it keeps its buffers between calls.
    if (json.isEmpty()) // also keeps a null pointer away from the parser
        return std::nullopt;
    thread_local simdjson::dom::parser parser;
    element root;
    if (parser.parse(json.data(), size_t(json.size())).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    object obj;
    if (root.get_object().get(obj) != simdjson::SUCCESS)
        return std::nullopt;

    State state;
    if (!stringMember(obj, "day", state.day))
        return std::nullopt;

    simdjson::dom::array array;
    if (obj["today"].get_array().get(array) != simdjson::SUCCESS)
        return std::nullopt;
    state.today.reserve(qsizetype(array.size()));
    for (element el : array) {
        Question q;
        if (!decodeQuestion(el, q))
            return std::nullopt;
        state.today.append(std::move(q));
    }

    if (obj["answeredToday"].get_array().get(array) != simdjson::SUCCESS)
        return std::nullopt;
    for (element el : array) {
        std::string_view id;
        if (el.get_string().get(id) != simdjson::SUCCESS)
            return std::nullopt;
        state.answeredToday.append(toQString(id));
    }

    if (obj["history"].get_array().get(array) != simdjson::SUCCESS)
        return std::nullopt;
    state.history.reserve(qsizetype(array.size()));
    for (element el : array) {
        AnswerRecord r;
        if (!decodeRecord(el, r))
            return std::nullopt;
        state.history.append(std::move(r));
    }
    return state;
}

QByteArray encode(const State &state)
{
    QByteArray out;
    qsizetype estimate = 256;
    for (const AnswerRecord &r : state.history)
        estimate += 160 + (r.question.size() + r.answer.size()) * 3 / 2;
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
    for (qsizetype i = 0; i < state.history.size(); ++i) {
        const AnswerRecord &r = state.history[i];
        out += i ? ",\n    {\n      \"answer\": " : "\n    {\n      \"answer\": ";
        appendString(out, r.answer);
        out += ",\n      \"date\": ";
        if (!appendNumber(out, r.date))
            return {};
        out += ",\n      \"id\": ";
        appendString(out, r.id);
        out += ",\n      \"question\": ";
        appendString(out, r.question);
        out += ",\n      \"subject\": ";
        appendString(out, r.subject);
        out += "\n    }";
    }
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

} // namespace StateCodec
