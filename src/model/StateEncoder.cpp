#include "StateCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>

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

// The date's shortest form that reads back to the same double, at p (room for 32 bytes).
char *writeNumber(char *p, double d)
{
    if (!std::isfinite(d))
        return nullptr;
    auto res = std::to_chars(p, p + 32, d);
    // The shortest form of a whole number past 64 bits is a long run of digits, which the
    // reader's parser refuses as too big an integer: the file would save but never load.
    if (res.ec == std::errc() && std::fabs(d) >= 0x1p63 && std::all_of(p, res.ptr, [](char c) {
            return c == '-' || (c >= '0' && c <= '9');
        }))
        res = std::to_chars(p, p + 32, d, std::chars_format::scientific);
    return res.ec == std::errc() ? res.ptr : nullptr;
}

template <size_t N>
char *put(char *p, const char (&literal)[N])
{
    std::memcpy(p, literal, N - 1);
    return p + N - 1;
}

char *put(char *p, const QByteArray &bytes)
{
    std::memcpy(p, bytes.constData(), size_t(bytes.size()));
    return p + bytes.size();
}

// A record without members this version does not know, the common case, straight into the
// buffer: a save of a long history is mostly these, and QByteArray's checks per append would
// cost more than the copying.
bool appendPlainRecord(QByteArray &out, const StoredRecord &r, bool first)
{
    const std::string_view verdict = verdictName(r.verdict());
    const qsizetype room = 160 + r.answerJson().size() + r.questionJson().size()
        + (r.id().size() + r.subject().size()) * JsonText::maxEscapedPerUnit + qsizetype(verdict.size());
    const qsizetype start = out.size();
    if (out.capacity() < start + room)
        out.reserve(std::max(start + room, out.capacity() * 2));
    out.resize(start + room);
    char *p = out.data() + start;
    p = first ? put(p, "\n    {\n      \"answer\": \"") : put(p, ",\n    {\n      \"answer\": \"");
    p = put(p, r.answerJson());
    p = put(p, "\",\n      \"date\": ");
    p = writeNumber(p, r.date());
    if (!p)
        return false;
    p = put(p, ",\n      \"id\": \"");
    p = JsonText::writeEscaped(p, r.id());
    p = put(p, "\",\n      \"question\": \"");
    p = put(p, r.questionJson());
    p = put(p, "\",\n      \"subject\": \"");
    p = JsonText::writeEscaped(p, r.subject());
    // Only when set, so a history without verdicts is written as it always was.
    if (!verdict.empty()) {
        p = put(p, "\",\n      \"verdict\": \"");
        std::memcpy(p, verdict.data(), verdict.size());
        p += verdict.size();
    }
    p = put(p, "\"\n    }");
    out.truncate(p - out.constData());
    return true;
}

bool appendNumber(QByteArray &out, double d)
{
    char buf[32];
    const char *end = writeNumber(buf, d);
    if (!end)
        return false;
    out.append(buf, end - buf);
    return true;
}

} // namespace

namespace StateCodec {

// Writes an object's members one by one in name order, with the unknown ones (already in name
// order) put in among the known ones as their names fall.
class MemberWriter
{
public:
    MemberWriter(QByteArray &out, const UnknownMembers &unknown, const char *indent)
        : m_out(out), m_unknown(unknown), m_indent(indent)
    {
    }

    // Starts the known member `name`; the caller writes its value.
    void member(const char *name)
    {
        unknownBefore(QByteArrayView(name));
        start();
        m_out += '"';
        m_out += name;
        m_out += "\": ";
    }

    void finish() { unknownBefore({}); }
    bool empty() const { return m_first; }

private:
    void start()
    {
        m_out += m_first ? "\n" : ",\n";
        m_out += m_indent;
        m_first = false;
    }

    // Every unknown member whose name comes before `name`; all that are left when it is null.
    void unknownBefore(QByteArrayView name)
    {
        for (; m_next < m_unknown.size(); ++m_next) {
            const auto &[key, value] = m_unknown[m_next];
            if (!name.isNull() && !(QByteArrayView(key) < name))
                break;
            start();
            m_out += '"';
            m_out += key;
            m_out += "\": ";
            m_out += value;
        }
    }

    QByteArray &m_out;
    const UnknownMembers &m_unknown;
    const char *m_indent;
    qsizetype m_next = 0;
    bool m_first = true;
};

namespace {

// Into out, which is handed to put and emptied (its room kept) whenever it holds blockSize
// bytes or more; without put, out ends up holding it all. False when the state cannot be encoded
// or put refused a block.
bool encodeInto(const StoredState &state, QByteArray &out, qsizetype blockSize,
                const std::function<bool(QByteArrayView)> &put, bool historyOnly = false)
{
    bool ok = true;
    const auto spill = [&] {
        if (!put || out.size() < blockSize || !ok)
            return;
        ok = put(out);
        out.resize(0);
    };

    out += '{';
    MemberWriter top(out, state.extra, "  ");
    if (!historyOnly) {
        top.member("answeredToday");
        out += '[';
        for (qsizetype i = 0; i < state.answeredToday.size() && ok; ++i) {
            out += i ? ",\n    " : "\n    ";
            appendString(out, state.answeredToday[i]);
            spill();
        }
        out += state.answeredToday.isEmpty() ? "]" : "\n  ]";

        top.member("day");
        appendString(out, state.day);
    }
    top.member("history");
    out += '[';
    bool first = true;
    state.history.forEach([&](const StoredRecord &r) {
        if (!ok)
            return;
        if (r.unknownMembers().isEmpty() && r.device().isEmpty() && !r.verdictDate()) {
            ok = appendPlainRecord(out, r, first);
            first = false;
            spill();
            return;
        }
        out += first ? "\n    {" : ",\n    {";
        first = false;
        MemberWriter record(out, r.unknownMembers(), "      ");
        record.member("answer");
        appendJson(out, r.answerJson());
        record.member("date");
        ok = appendNumber(out, r.date());
        if (!r.device().isEmpty()) {
            record.member("device");
            appendString(out, r.device());
        }
        record.member("id");
        appendString(out, r.id());
        record.member("question");
        appendJson(out, r.questionJson());
        record.member("subject");
        appendString(out, r.subject());
        // Only when set, so a history without verdicts is written as it always was.
        if (const std::string_view verdict = verdictName(r.verdict()); !verdict.empty()) {
            record.member("verdict");
            out += '"';
            out.append(verdict.data(), qsizetype(verdict.size()));
            out += '"';
        }
        if (r.verdictDate()) {
            record.member("verdictDate");
            ok = appendNumber(out, *r.verdictDate()) && ok;
        }
        record.finish();
        out += "\n    }";
        spill();
    });
    if (!ok)
        return false;
    out += state.history.isEmpty() ? "]" : "\n  ]";

    if (!historyOnly)
        top.member("today");
    out += historyOnly ? "" : "[";
    for (qsizetype i = 0; i < state.today.size() && ok && !historyOnly; ++i) {
        const Question &q = state.today[i];
        out += i ? ",\n    {\n      \"id\": " : "\n    {\n      \"id\": ";
        appendString(out, q.id);
        out += ",\n      \"subject\": ";
        appendString(out, q.subject);
        out += ",\n      \"text\": ";
        appendString(out, q.text);
        out += "\n    }";
        spill();
    }
    if (!historyOnly)
        out += state.today.isEmpty() ? "]" : "\n  ]";
    top.finish();
    out += "\n}\n";
    if (ok && put && !out.isEmpty()) {
        ok = put(out);
        out.resize(0);
    }
    return ok;
}

} // namespace

namespace {
qsizetype estimatedSize(const StoredState &state)
{
    qsizetype estimate = 4096;
    state.history.forEach([&estimate](const StoredRecord &r) {
        estimate += 160 + r.questionJson().size() + r.answerJson().size() + r.id().size() + r.subject().size();
        for (const auto &[key, value] : r.unknownMembers())
            estimate += 12 + key.size() + value.size();
    });
    for (const Question &q : state.today)
        estimate += 64 + (q.id.size() + q.subject.size() + q.text.size()) * 3;
    return estimate;
}
} // namespace

// Pretty-printed with sorted member names. The records' texts are copied as memory holds them,
// already escaped, so a save of a long history is about as fast as the bytes can be moved.
QByteArray encode(const StoredState &state)
{
    QByteArray out;
    out.reserve(estimatedSize(state));
    if (!encodeInto(state, out, 0, {}))
        return {};
    return out;
}

QByteArray encodeHistory(const RecordList &history, const UnknownMembers &members)
{
    const StoredState state{{}, {}, {}, history, members};
    QByteArray out;
    out.reserve(estimatedSize(state));
    if (!encodeInto(state, out, 0, {}, true))
        return {};
    return out;
}

bool encodeStreamed(const StoredState &state, QByteArray &buffer, qsizetype blockSize,
                    const std::function<bool(QByteArrayView)> &put)
{
    buffer.resize(0);
    // A record's worth past the block, so that the last one in a block rarely grows it.
    if (buffer.capacity() < blockSize + 64 * 1024)
        buffer.reserve(blockSize + 64 * 1024);
    const bool ok = encodeInto(state, buffer, qMax<qsizetype>(blockSize, 1), put);
    buffer.resize(0);
    return ok;
}

QByteArray encode(const State &state)
{
    return encode(StoredState{state.day, state.today, state.answeredToday, RecordList(state.history), {}});
}

} // namespace StateCodec
