/*
 * Turns the state into JSON text and back. A full decode parses the text into a simdjson tree and
 * hands it to Qt's reader only when simdjson stops at a number. A head decode first tries a single
 * forward pass that converts few of the history's texts, and falls back to the tree when that pass
 * refuses anything. Encoding writes the document into one buffer and notes where each record ends.
 * Calls share no state: each decode has its own parser, and the string views taken from it must be
 * converted to QString before it goes.
 */
#include "StateCodec.h"
#include "StateCodec_p.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <unordered_map>

namespace {

using simdjson::dom::element;
using simdjson::dom::object;

QString toQString(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The value of each wanted member; where a name repeats, the last one counts, as in Qt's reader
// (the fallback) and most JSON readers. Unknown members are passed over.
template <size_t N>
struct Members
{
    // A default element refers to no value, so value[i] may be read only once present[i] is true;
    // the accessors below test it first.
    std::array<element, N> value;
    std::array<bool, N> present{};

    // Walks the object once. The position of a name in names is the index the accessors take, so
    // reordering the list at a call means changing the indices used after it.
    Members(const object &obj, const std::array<std::string_view, N> &names)
    {
        for (const simdjson::dom::key_value_pair field : obj) {
            for (size_t i = 0; i < N; ++i) {
                if (field.key == names[i]) {
                    value[i] = field.value;
                    present[i] = true;
                    break;
                }
            }
        }
    }

    // A required member of exactly the JSON type string.
    bool string(size_t i, std::string_view &out) const
    {
        return present[i] && value[i].get_string().get(out) == simdjson::SUCCESS;
    }

    bool string(size_t i, QString &out) const
    {
        std::string_view s;
        if (!string(i, s))
            return false;
        out = toQString(s);
        return true;
    }

    // simdjson keeps 5 as INT64, 5.5 as DOUBLE and whole numbers from 2^63 up to the 64-bit limit
    // as UINT64, so three types count as a number. A string such as "5" does not.
    bool number(size_t i, double &out) const
    {
        if (!present[i])
            return false;
        switch (value[i].type()) {
        case simdjson::dom::element_type::DOUBLE:
        case simdjson::dom::element_type::INT64:
        case simdjson::dom::element_type::UINT64:
            if (value[i].get_double().get(out) != simdjson::SUCCESS)
                return false;
            out += 0.0; // -0 is 0, as Qt's reader takes it
            return true;
        default:
            return false;
        }
    }

    bool array(size_t i, simdjson::dom::array &out) const
    {
        return present[i] && value[i].get_array().get(out) == simdjson::SUCCESS;
    }
};

// Ids, subjects and wordings repeat across the history (each bank question is answered again
// and again over the years): equal texts share one QString, which saves most of the
// conversion and a good part of the memory the history holds.
class SharedStrings
{
public:
    // Looks up by the raw view, so only the first sight of a text pays for a conversion. Map nodes
    // stay where they are when the table grows, which keeps returned references valid.
    const QString &get(std::string_view s)
    {
        auto it = m_strings.find(s);
        if (it == m_strings.end())
            it = m_strings.emplace(s, toQString(s)).first;
        return it->second;
    }

private:
    // The views point into the parser's buffer, which outlives this.
    std::unordered_map<std::string_view, QString> m_strings;
};

bool decodeQuestion(const element &el, Question &q)
{
    object obj;
    if (el.get_object().get(obj) != simdjson::SUCCESS)
        return false;
    const Members<3> m(obj, {"id", "subject", "text"});
    return m.string(0, q.id) && m.string(1, q.subject) && m.string(2, q.text);
}

// The answer is converted directly, as it seldom repeats the way the shared texts do. On failure r
// may be partly filled, for instance with an answer but no date, so callers must drop it.
bool decodeRecord(const element &el, SharedStrings &shared, AnswerRecord &r)
{
    object obj;
    if (el.get_object().get(obj) != simdjson::SUCCESS)
        return false;
    const Members<6> m(obj, {"id", "subject", "question", "answer", "date", "verdict"});
    std::string_view id, subject, question;
    if (!m.string(0, id) || !m.string(1, subject) || !m.string(2, question) || !m.string(3, r.answer)
        || !m.number(4, r.date))
        return false;
    r.id = shared.get(id);
    r.subject = shared.get(subject);
    r.question = shared.get(question);
    // Optional, and never a reason to refuse the file: any other value is no verdict.
    std::string_view verdict;
    r.verdict = m.string(5, verdict) ? verdictFromName(verdict) : Verdict::None;
    return true;
}

// --- writer -------------------------------------------------------------------------------

// Escapes and converts to UTF-8 in one pass, straight into out: a save writes every string of
// the history, so a temporary UTF-8 copy of each would double the work.
void appendString(QByteArray &out, QStringView s)
{
    static constexpr char hex[] = "0123456789abcdef";
    // At most 6 bytes per UTF-16 unit (a control character as \u00XX), plus the quotes.
    const qsizetype start = out.size();
    // For two units, a letter and a newline, this reserves 2 * 6 + 2 = 14 bytes, of which 5 are
    // used: two quotes, the letter and the two-byte escape.
    const qsizetype worst = start + s.size() * 6 + 2;
    // Growing at least twofold keeps the number of reallocations low when many strings are
    // appended to the same buffer.
    if (out.capacity() < worst)
        out.reserve(std::max(worst, out.capacity() * 2));
    // Sizing for the worst case up front lets the loop write through p without bounds checks.
    // Nothing may resize out until the final truncate, or p would dangle.
    out.resize(worst);
    char *p = out.data() + start;
    *p++ = '"';
    const char16_t *u = s.utf16();
    const char16_t *const end = u + s.size();
    while (u < end) {
        const char16_t c = *u++;
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\') {
                *p++ = char(c);
                continue;
            }
            *p++ = '\\';
            switch (c) {
            case '"': *p++ = '"'; break;
            case '\\': *p++ = '\\'; break;
            case '\n': *p++ = 'n'; break;
            case '\r': *p++ = 'r'; break;
            case '\t': *p++ = 't'; break;
            case '\b': *p++ = 'b'; break;
            case '\f': *p++ = 'f'; break;
            default:
                *p++ = 'u';
                *p++ = '0';
                *p++ = '0';
                *p++ = hex[c >> 4];
                *p++ = hex[c & 0xf];
            }
        } else if (c < 0x800) {
            *p++ = char(0xc0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isHighSurrogate(c) && u < end && QChar::isLowSurrogate(*u)) {
            // A pair takes two units and gives four bytes: D83D DE00 is U+1F600 and becomes F0 9F
            // 98 80. The test of u against end comes first, so a high surrogate at the very end is
            // not paired with memory past the text.
            const char32_t cp = QChar::surrogateToUcs4(c, *u++);
            *p++ = char(0xf0 | (cp >> 18));
            *p++ = char(0x80 | ((cp >> 12) & 0x3f));
            *p++ = char(0x80 | ((cp >> 6) & 0x3f));
            *p++ = char(0x80 | (cp & 0x3f));
        } else if (QChar::isSurrogate(c)) {
            *p++ = '?'; // a lone surrogate, as QString::toUtf8 writes it
        } else {
            *p++ = char(0xe0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3f));
            *p++ = char(0x80 | (c & 0x3f));
        }
    }
    *p++ = '"';
    // Cuts off the unused part of the worst-case room; those bytes were never written.
    out.truncate(p - out.constData());
}

// JSON has no form for infinity or NaN, so these are refused before anything is appended and the
// caller has to give up the whole document.
bool appendNumber(QByteArray &out, double d)
{
    if (!std::isfinite(d))
        return false;
    // With no format given, to_chars picks the shorter of fixed and scientific notation. 1e19
    // comes out as 1e+19 and is kept, while 2^63 comes out as 9223372036854775808, all digits, and
    // is written again as 9.223372036854776e+18. Both forms read back to the same double.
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

// Callers promise parserPadding readable bytes after the text. Should the library ever need more
// than that, the build stops here instead of the parser reading past the buffer.
static_assert(parserPadding >= simdjson::SIMDJSON_PADDING);

// Applies the same rules as the simdjson path: required members with exact types, an optional
// verdict, unknown members ignored. A change to the format has to be made in both, or a file's
// acceptance would depend on whether it holds an oversized number.
std::optional<State> decodeWithQt(QByteArrayView json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject obj = doc.object();
    const auto string = [](const QJsonObject &o, QLatin1String key, QString &out) {
        const QJsonValue v = o.value(key);
        if (!v.isString())
            return false;
        out = v.toString();
        return true;
    };
    State state;
    if (!string(obj, QLatin1String("day"), state.day))
        return std::nullopt;
    const QJsonValue today = obj.value(QLatin1String("today"));
    const QJsonValue answered = obj.value(QLatin1String("answeredToday"));
    const QJsonValue history = obj.value(QLatin1String("history"));
    // A missing member comes back as an undefined value, which is no array, so absence and a wrong
    // type are refused by the same test.
    if (!today.isArray() || !answered.isArray() || !history.isArray())
        return std::nullopt;
    for (const QJsonValue &v : today.toArray()) {
        Question q;
        // For a value that is no object this gives an empty one, which is harmless because
        // isObject is tested before any member of it is used.
        const QJsonObject o = v.toObject();
        if (!v.isObject() || !string(o, QLatin1String("id"), q.id) || !string(o, QLatin1String("subject"), q.subject)
            || !string(o, QLatin1String("text"), q.text))
            return std::nullopt;
        state.today.append(std::move(q));
    }
    for (const QJsonValue &v : answered.toArray()) {
        if (!v.isString())
            return std::nullopt;
        state.answeredToday.append(v.toString());
    }
    for (const QJsonValue &v : history.toArray()) {
        AnswerRecord r;
        const QJsonObject o = v.toObject();
        const QJsonValue date = o.value(QLatin1String("date"));
        if (!v.isObject() || !string(o, QLatin1String("id"), r.id) || !string(o, QLatin1String("subject"), r.subject)
            || !string(o, QLatin1String("question"), r.question) || !string(o, QLatin1String("answer"), r.answer)
            || !date.isDouble())
            return std::nullopt;
        r.date = date.toDouble() + 0.0; // -0 is 0, as in the fast reader
        const QJsonValue verdict = o.value(QLatin1String("verdict"));
        if (verdict.isString())
            r.verdict = verdictFromName(verdict.toString().toStdString());
        state.history.append(std::move(r));
    }
    return state;
}

namespace {

// A record as decodeRecord takes it, without converting its texts: its id and date.
bool checkRecord(const element &el, std::string_view &id, double &date)
{
    object obj;
    if (el.get_object().get(obj) != simdjson::SUCCESS)
        return false;
    // The verdict is not in the list because decodeRecord refuses no record over it, so there is
    // nothing to check.
    const Members<5> m(obj, {"id", "subject", "question", "answer", "date"});
    std::string_view subject, question, answer;
    return m.string(0, id) && m.string(1, subject) && m.string(2, question) && m.string(3, answer)
        && m.number(4, date);
}

// Gives a history that was decoded whole the same summary the head-only loop gathers. Ids a, b, a
// with dates 1, 2, 3 give a count of 3, first dates a = 1 and b = 2, and the second a as the last
// record.
void fillHead(StateHead &head)
{
    const QList<AnswerRecord> &history = head.state.history;
    head.historyCount = history.size();
    for (const AnswerRecord &r : history) {
        if (!head.firstDates.contains(r.id))
            head.firstDates.insert(r.id, r.date);
    }
    if (!history.isEmpty())
        head.lastRecord = history.last();
}

// Set padded only when parserPadding readable bytes follow json; otherwise the parser is told to
// copy the text into a buffer with room. With headOnly the records are checked and summed up
// instead of being converted. The result holds QStrings of its own, so it outlives the parser.
std::optional<StateHead> decodeWith(QByteArrayView json, bool padded, bool headOnly)
{
    if (json.isEmpty()) // also keeps a null pointer away from the parser
        return std::nullopt;
    // A parser of its own: the file is decoded once per run, and a kept parser would hold
    // several times the file's size for the rest of it.
    simdjson::dom::parser parser;
    element root;
    const simdjson::error_code error = parser.parse(json.data(), size_t(json.size()), !padded).get(root);
    // An integer past 64 bits is still a JSON number; Qt's reader judges it (and malformed ones).
    if (error == simdjson::NUMBER_ERROR || error == simdjson::NUMBER_OUT_OF_RANGE) {
        std::optional<State> slow = decodeWithQt(json);
        if (!slow)
            return std::nullopt;
        StateHead head;
        head.state = std::move(*slow);
        // Qt's reader has no head-only form, so the history is already in the state here even when
        // only the head was asked for; this flag tells the caller so.
        head.historyDecoded = true;
        head.checkedWhole = true;
        if (headOnly)
            fillHead(head);
        return head;
    }
    if (error != simdjson::SUCCESS)
        return std::nullopt;
    object obj;
    if (root.get_object().get(obj) != simdjson::SUCCESS)
        return std::nullopt;

    // The tree is complete at this point, so the members may stand in any order in the file. One
    // that is missing shows up as a failure in its accessor below.
    const Members<4> m(obj, {"day", "today", "answeredToday", "history"});
    StateHead head;
    State &state = head.state;
    if (!m.string(0, state.day))
        return std::nullopt;

    simdjson::dom::array array;
    if (!m.array(1, array))
        return std::nullopt;
    state.today.reserve(qsizetype(array.size()));
    for (element el : array) {
        Question q;
        if (!decodeQuestion(el, q))
            return std::nullopt;
        state.today.append(std::move(q));
    }

    if (!m.array(2, array))
        return std::nullopt;
    for (element el : array) {
        std::string_view id;
        if (el.get_string().get(id) != simdjson::SUCCESS)
            return std::nullopt;
        state.answeredToday.append(toQString(id));
    }

    if (!m.array(3, array))
        return std::nullopt;
    SharedStrings shared;
    if (headOnly) {
        // The ids repeat: they are gathered as views, and only the distinct ones converted.
        std::unordered_map<std::string_view, double> firstDates;
        // Kept as a tree element and converted after the loop, so that only one record's texts
        // become QStrings.
        element last;
        for (element el : array) {
            std::string_view id;
            double date = 0;
            if (!checkRecord(el, id, date))
                return std::nullopt;
            // Leaves an existing entry alone, so an id keeps the date of its first record in file
            // order, not its latest or smallest one.
            firstDates.try_emplace(id, date);
            last = el;
            ++head.historyCount;
        }
        head.firstDates.reserve(qsizetype(firstDates.size()));
        for (const auto &[id, date] : firstDates)
            head.firstDates.insert(shared.get(id), date);
        head.checkedWhole = true;
        // Goes through the same shared strings as the ids above, so the last record's id uses the
        // text already converted for firstDates. An empty history leaves lastRecord unset.
        if (head.historyCount > 0) {
            AnswerRecord r;
            if (!decodeRecord(last, shared, r))
                return std::nullopt;
            head.lastRecord = std::move(r);
        }
        return head;
    }
    // Good enough as a reservation, but not as a count: simdjson caps the size it reports for very
    // large arrays. That is why the head-only loop counts its records one by one.
    state.history.reserve(qsizetype(array.size()));
    for (element el : array) {
        AnswerRecord r;
        if (!decodeRecord(el, shared, r))
            return std::nullopt;
        state.history.append(std::move(r));
    }
    head.historyDecoded = true;
    head.checkedWhole = true;
    return head;
}

namespace od = simdjson::ondemand;

bool odString(od::value v, QString &out)
{
    std::string_view s;
    if (v.get_string().get(s) != simdjson::SUCCESS)
        return false;
    out = toQString(s);
    return true;
}

// Looks only at how the value begins and does not unescape it. A text with a bad escape such as \q
// therefore passes here and is refused only by a full decode.
bool odIsString(od::value v)
{
    od::json_type type;
    return v.type().get(type) == simdjson::SUCCESS && type == od::json_type::string;
}

bool odNumber(od::value v, double &out)
{
    od::json_type type;
    if (v.type().get(type) != simdjson::SUCCESS || type != od::json_type::number
        || v.get_double().get(out) != simdjson::SUCCESS)
        return false;
    out += 0.0; // -0 is 0, as Qt's reader takes it
    return true;
}

// A member's unescaped name and its value.
template <class Field>
bool odMember(Field &field, std::string_view &key, od::value &value)
{
    // The parser moves forward only, so the name is taken before the value. An error met while
    // stepping to this member also surfaces in these results, which is why the loops need no check
    // of their own.
    return field.unescaped_key().get(key) == simdjson::SUCCESS && field.value().get(value) == simdjson::SUCCESS;
}

// As decodeQuestion takes one.
bool odQuestion(od::object obj, Question &q)
{
    // A forward pass cannot ask for a member by name afterwards, so these flags are the only
    // record of which required ones were seen.
    bool hasId = false, hasSubject = false, hasText = false;
    for (auto field : obj) {
        std::string_view key;
        od::value v;
        if (!odMember(field, key, v))
            return false;
        QString *out = key == "id" ? &q.id : key == "subject" ? &q.subject : key == "text" ? &q.text : nullptr;
        if (!out)
            continue;
        // Stricter than the tree reader where names repeat: with an id of 1 followed by an id of
        // "a", this stops at the 1, while decodeQuestion looks only at the last. The refusal is
        // not final, as the whole reading then decides.
        if (!odString(v, *out))
            return false;
        (key == "id" ? hasId : key == "subject" ? hasSubject : hasText) = true;
    }
    return hasId && hasSubject && hasText;
}

// A record's id and date, and that its texts are strings; all of it into `full` when given.
// Where a name repeats, the last one counts.
bool odRecord(od::object obj, std::string_view &id, double &date, AnswerRecord *full)
{
    bool hasId = false, hasSubject = false, hasQuestion = false, hasAnswer = false, hasDate = false;
    for (auto field : obj) {
        std::string_view key;
        od::value v;
        if (!odMember(field, key, v))
            return false;
        if (key == "id") {
            // The view points into the parser's string buffer and not into a temporary, so the
            // caller can keep it as a map key for as long as the parser lives.
            if (v.get_string().get(id) != simdjson::SUCCESS)
                return false;
            hasId = true;
        } else if (key == "date") {
            if (!odNumber(v, date))
                return false;
            hasDate = true;
        } else if (key == "subject" || key == "question" || key == "answer") {
            // Without full, a text is only tested for being a string, which is what saves the
            // conversions for every record but the last.
            QString *text = !full ? nullptr : key == "subject" ? &full->subject : key == "question" ? &full->question : &full->answer;
            if (text ? !odString(v, *text) : !odIsString(v))
                return false;
            (key == "subject" ? hasSubject : key == "question" ? hasQuestion : hasAnswer) = true;
        } else if (key == "verdict" && full) {
            std::string_view verdict;
            full->verdict = v.get_string().get(verdict) == simdjson::SUCCESS ? verdictFromName(verdict) : Verdict::None;
        }
    }
    // Done after the loop so that a repeated id or date has settled on its last value.
    if (full && hasId) {
        full->id = toQString(id);
        full->date = date;
    }
    return hasId && hasSubject && hasQuestion && hasAnswer && hasDate;
}

// The start's quick reading: the head as the whole reading takes it, and of each record its id,
// its date and the kinds of its members; the texts themselves are left to the full decode, so
// the parser converts none of them and writes no copy of the file. Anything it does not take
// goes to the whole reading, which decides.
std::optional<StateHead> decodeHeadQuick(QByteArrayView json, bool padded)
{
    if (json.isEmpty())
        return std::nullopt;
    // Declared before the parser and kept for the whole function, because the parser works on this
    // buffer in place when the caller's text has no padding.
    simdjson::padded_string copy;
    const char *data = json.data();
    // The capacity counts the readable bytes, text and padding together: 1000 bytes of text give
    // 1064. The parser relies on it to know that reading ahead stays inside the buffer.
    size_t capacity = size_t(json.size()) + size_t(parserPadding);
    if (!padded) {
        copy = simdjson::padded_string(json.data(), size_t(json.size()));
        data = copy.data();
        capacity = copy.size() + simdjson::SIMDJSON_PADDING;
    }
    od::parser parser;
    od::document doc;
    od::object obj;
    // Success here does not mean the document is well formed. Much of the syntax is checked only
    // as the loops below reach it, so nothing may be returned before they have finished.
    if (parser.iterate(data, size_t(json.size()), capacity).get(doc) != simdjson::SUCCESS
        || doc.get_object().get(obj) != simdjson::SUCCESS)
        return std::nullopt;

    StateHead head;
    State &state = head.state;
    bool hasDay = false, hasToday = false, hasAnswered = false, hasHistory = false;
    std::unordered_map<std::string_view, double> firstDates;
    for (auto field : obj) {
        std::string_view key;
        od::value v;
        if (!odMember(field, key, v))
            return std::nullopt;
        od::array array;
        if (key == "day") {
            if (!odString(v, state.day))
                return std::nullopt;
            hasDay = true;
        } else if (key == "today") {
            if (v.get_array().get(array) != simdjson::SUCCESS)
                return std::nullopt;
            // The name may repeat and the last one counts, so whatever an earlier list left is
            // dropped first. The other lists do the same.
            state.today.clear();
            for (auto el : array) {
                od::object q;
                Question question;
                if (el.get_object().get(q) != simdjson::SUCCESS || !odQuestion(q, question))
                    return std::nullopt;
                state.today.append(std::move(question));
            }
            hasToday = true;
        } else if (key == "answeredToday") {
            if (v.get_array().get(array) != simdjson::SUCCESS)
                return std::nullopt;
            state.answeredToday.clear();
            for (auto el : array) {
                std::string_view id;
                if (el.get_string().get(id) != simdjson::SUCCESS)
                    return std::nullopt;
                state.answeredToday.append(toQString(id));
            }
            hasAnswered = true;
        } else if (key == "history") {
            size_t count = 0;
            // Counting walks the array once ahead of the real pass and returns to its start. The
            // count has to be known first, since each record can be read only once and the last
            // one is read in full.
            if (v.get_array().get(array) != simdjson::SUCCESS || array.count_elements().get(count) != simdjson::SUCCESS)
                return std::nullopt;
            firstDates.clear();
            head.lastRecord.reset();
            head.historyCount = 0;
            for (auto el : array) {
                od::object record;
                if (el.get_object().get(record) != simdjson::SUCCESS)
                    return std::nullopt;
                std::string_view id;
                double date = 0;
                AnswerRecord last;
                // With three records, historyCount is 0, 1 and 2 on entry, so 2 + 1 == 3 picks out
                // the third.
                const bool isLast = size_t(head.historyCount) + 1 == count;
                if (!odRecord(record, id, date, isLast ? &last : nullptr))
                    return std::nullopt;
                firstDates.try_emplace(id, date);
                if (isLast)
                    head.lastRecord = std::move(last);
                ++head.historyCount;
            }
            if (size_t(head.historyCount) != count)
                return std::nullopt;
            hasHistory = true;
        }
    }
    // Nothing may follow the object but blanks.
    const char *rest = nullptr;
    // OUT_OF_BOUNDS is the wanted outcome here: it says no token is left after the closing brace.
    // A further value after the object would give a location instead and send the text to the
    // whole reading.
    if (!hasDay || !hasToday || !hasAnswered || !hasHistory || doc.current_location().get(rest) != simdjson::OUT_OF_BOUNDS)
        return std::nullopt;
    SharedStrings shared;
    head.firstDates.reserve(qsizetype(firstDates.size()));
    for (const auto &[id, date] : firstDates)
        head.firstDates.insert(shared.get(id), date);
    // checkedWhole keeps its default of false, because most texts were tested only for their kind.
    // A later full decode of the same bytes can still fail.
    return head;
}

std::optional<State> stateOf(std::optional<StateHead> head)
{
    if (!head)
        return std::nullopt;
    return std::move(head->state);
}

} // namespace

std::optional<State> decode(QByteArrayView json)
{
    return stateOf(decodeWith(json, false, false));
}

std::optional<State> decodePadded(QByteArrayView textAndPadding)
{
    // Guards the subtraction below against a negative length. Exactly parserPadding bytes pass and
    // leave an empty text, which decodeWith refuses.
    if (textAndPadding.size() < parserPadding)
        return std::nullopt;
    return stateOf(decodeWith(textAndPadding.first(textAndPadding.size() - parserPadding), true, false));
}

std::optional<StateHead> decodeHead(QByteArrayView json)
{
    // An empty result here means only that the quick pass did not take the text; whether it is
    // valid is settled by the whole reading.
    if (std::optional<StateHead> head = decodeHeadQuick(json, false))
        return head;
    return decodeWith(json, false, true);
}

std::optional<StateHead> decodeHeadPadded(QByteArrayView textAndPadding)
{
    if (textAndPadding.size() < parserPadding)
        return std::nullopt;
    const QByteArrayView json = textAndPadding.first(textAndPadding.size() - parserPadding);
    if (std::optional<StateHead> head = decodeHeadQuick(json, true))
        return head;
    return decodeWith(json, true, true);
}

// Writes the whole state but only the records from index first on, and notes where they lie in the
// bytes. Only with first at 0 is the result sure to be a complete document.
Encoded encodeFrom(const State &state, qsizetype first)
{
    Encoded encoded;
    QByteArray &out = encoded.bytes;
    // A negative index starts at the first record, and one past the end writes no records at all,
    // so the loops below need no further checks.
    first = std::clamp<qsizetype>(first, 0, state.history.size());
    // Enough for a mostly-ASCII history and for appendString's worst case at the very end,
    // so the whole file is written into one buffer.
    qsizetype estimate = 4096;
    qsizetype longest = 0;
    for (qsizetype i = first; i < state.history.size(); ++i) {
        const AnswerRecord &r = state.history[i];
        // A rough guess and no limit: a question of 40 units with an answer of 100 adds 160 + 140
        // * 3 / 2 = 370 bytes. If it falls short, the buffer simply grows.
        estimate += 160 + (r.question.size() + r.answer.size()) * 3 / 2;
        longest = std::max({longest, r.question.size(), r.answer.size()});
    }
    for (const Question &q : state.today) {
        estimate += 64 + q.text.size() * 3 / 2;
        longest = std::max(longest, q.text.size());
    }
    out.reserve(estimate + longest * 6);

    // Member names are written in alphabetical order here and inside each object, so a new one
    // belongs at its sorted place. The readers accept any order.
    out += "{\n  \"answeredToday\": [";
    for (qsizetype i = 0; i < state.answeredToday.size(); ++i) {
        out += i ? ",\n    " : "\n    ";
        appendString(out, state.answeredToday[i]);
    }
    out += state.answeredToday.isEmpty() ? "],\n" : "\n  ],\n";

    out += "  \"day\": ";
    appendString(out, state.day);
    out += ",\n  \"history\": [";
    encoded.historyStart = out.size();
    encoded.recordEnds.reserve(size_t(state.history.size() - first));
    for (qsizetype i = first; i < state.history.size(); ++i) {
        const AnswerRecord &r = state.history[i];
        // Tests i and not i - first, so when first is 2 the first record written starts with a
        // comma, as a continuation of the two before it.
        out += i ? ",\n    {\n      \"answer\": " : "\n    {\n      \"answer\": ";
        appendString(out, r.answer);
        out += ",\n      \"date\": ";
        // One date that is not finite gives up everything written so far. The empty bytes that
        // result are the only sign of failure, and encode passes them on.
        if (!appendNumber(out, r.date))
            return {};
        out += ",\n      \"id\": ";
        appendString(out, r.id);
        out += ",\n      \"question\": ";
        appendString(out, r.question);
        out += ",\n      \"subject\": ";
        appendString(out, r.subject);
        // Only when set, so a history without verdicts is written as it always was.
        if (const std::string_view verdict = verdictName(r.verdict); !verdict.empty()) {
            out += ",\n      \"verdict\": \"";
            // Appended without escaping, so a verdict's name must hold no quote, backslash or
            // control character.
            out.append(verdict.data(), qsizetype(verdict.size()));
            out += '"';
        }
        out += "\n    }";
        // Measured from historyStart, just after the opening bracket, to just after the record's
        // closing brace and before any comma. Entry k therefore closes a run of k + 1 written
        // records.
        encoded.recordEnds.push_back(out.size() - encoded.historyStart);
    }
    encoded.historyEnd = out.size();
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
    return encoded;
}

QByteArray encode(const State &state)
{
    // Starting at 0 gives the complete document; the positions of the records are dropped.
    return encodeFrom(state, 0).bytes;
}

} // namespace StateCodec
