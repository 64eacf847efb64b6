#include "StateCodec.h"
#include "StateCodec_p.h"
#include "Utf8Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <simdjson.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <charconv>
#include <cstring>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

namespace od = simdjson::ondemand;
using StateCodec::StateHead;
using StateCodec::parserPadding;

QString toQString(std::string_view s)
{
    return Utf8Text::decode(QByteArrayView(s.data(), qsizetype(s.size())));
}

// Ids and subjects repeat across the history (each bank question is answered again and again
// over the years): equal texts share one QString.
class SharedStrings
{
public:
    const QString &get(std::string_view s)
    {
        auto it = m_strings.find(s);
        if (it == m_strings.end())
            it = m_strings.emplace(s, toQString(s)).first;
        return it->second;
    }

private:
    // The views point into the file's bytes or the reader's decoded texts, which outlive this.
    std::unordered_map<std::string_view, QString> m_strings;
};

// A question's id, subject and wording as records share them: the same three, one block.
class SharedQuestions
{
public:
    // question: the wording as the file has it, or (null) questionJson, the wording made canonical.
    StoredRecord::SharedAsked get(std::string_view id, std::string_view subject, std::string_view question,
                                  const QByteArray &questionJson, SharedStrings &strings)
    {
        // Mostly one wording per id: the id is hashed, the wording compared.
        std::vector<Entry> &same = m_byId[id];
        const std::string_view wording = question.data() ? question
                                                         : std::string_view(questionJson.constData(), size_t(questionJson.size()));
        for (const Entry &e : same) {
            if (e.wording == wording && e.subject == subject)
                return e.asked;
        }
        StoredRecord::SharedAsked asked(new StoredRecord::Asked(
            strings.get(id), strings.get(subject),
            question.data() ? QByteArray(question.data(), qsizetype(question.size())) : questionJson));
        same.push_back({subject, std::string_view(asked->questionJson.constData(), size_t(asked->questionJson.size())),
                        asked});
        return asked;
    }

private:
    struct Entry
    {
        std::string_view subject;
        std::string_view wording; // in the shared block itself
        StoredRecord::SharedAsked asked;
    };
    std::unordered_map<std::string_view, std::vector<Entry>> m_byId;
};

std::string_view trimmed(std::string_view token)
{
    while (!token.empty() && (token.back() == ' ' || token.back() == '\n' || token.back() == '\r' || token.back() == '\t'))
        token.remove_suffix(1);
    return token;
}

struct SpecialBytes
{
    bool control = false;
    bool backslash = false;
};

// Whether a text holds a control character or a backslash, eight bytes at a time: every
// text of the history goes through here at each start.
SpecialBytes findSpecial(std::string_view text)
{
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 highs = 0x8080808080808080ull;
    quint64 controls = 0, backslashes = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen at a time where every x86-64 can: a byte whose minimum with 0x1f is itself is a control.
    const __m128i limit = _mm_set1_epi8(0x1f);
    const __m128i backslash = _mm_set1_epi8('\\');
    __m128i c16 = _mm_setzero_si128(), b16 = _mm_setzero_si128();
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + i));
        c16 = _mm_or_si128(c16, _mm_cmpeq_epi8(_mm_min_epu8(v, limit), v));
        b16 = _mm_or_si128(b16, _mm_cmpeq_epi8(v, backslash));
    }
    controls = quint64(_mm_movemask_epi8(c16));
    backslashes = quint64(_mm_movemask_epi8(b16));
#endif
    for (; i + 8 <= text.size(); i += 8) {
        quint64 w;
        std::memcpy(&w, text.data() + i, 8);
        // A byte below 0x20 (and not 0x80 or above), and a byte equal to '\\'.
        controls |= (w - ones * 0x20) & ~w & highs;
        const quint64 x = w ^ (ones * 0x5c);
        backslashes |= (x - ones) & ~x & highs;
    }
    SpecialBytes found{controls != 0, backslashes != 0};
    for (; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        found.control = found.control || c < 0x20;
        found.backslash = found.backslash || c == '\\';
    }
    return found;
}

// \u00XX in lower case for a control character without a short escape, as the encoder writes it.
bool isEncodersUnicodeEscape(std::string_view hex4)
{
    const auto lowerHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    if (hex4[0] != '0' || hex4[1] != '0' || (hex4[2] != '0' && hex4[2] != '1') || !lowerHex(hex4[3]))
        return false;
    const int c = (hex4[2] - '0') * 16 + (hex4[3] <= '9' ? hex4[3] - '0' : hex4[3] - 'a' + 10);
    return c != '\b' && c != '\t' && c != '\n' && c != '\f' && c != '\r';
}

// Whether every escape in a string's text is one JSON knows; canonical, when given, says whether
// each is as the encoder writes it. What they stand for is JsonText's to say, for every text alike.
bool knownEscapes(std::string_view text, bool *canonical = nullptr)
{
    bool asEncoded = true;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\')
            continue;
        if (++i == text.size())
            return false;
        const char e = text[i];
        if (e == 'u') {
            if (text.size() - i < 5)
                return false;
            for (size_t k = 1; k <= 4; ++k)
                if (!std::isxdigit(static_cast<unsigned char>(text[i + k])))
                    return false;
            asEncoded = asEncoded && isEncodersUnicodeEscape(text.substr(i + 1, 4));
            i += 4;
        } else if (!std::strchr("\"\\/bfnrt", e) || e == '\0') {
            return false;
        } else {
            asEncoded = asEncoded && e != '/';
        }
    }
    if (canonical)
        *canonical = asEncoded;
    return true;
}

// A string's text as the file holds it, between the quotes, checked as a JSON reader checks it,
// in the form the encoder writes: most texts are that already and are taken as they stand.
// A lone surrogate escape reads as U+FFFD rather than failing the file.
bool canonicalText(od::value v, QByteArray *out, std::string_view *asIs = nullptr)
{
    od::json_type type;
    if (v.type().get(type) != simdjson::SUCCESS || type != od::json_type::string)
        return false;
    const std::string_view token = trimmed(v.raw_json_token());
    if (token.size() < 2 || token.front() != '"' || token.back() != '"')
        return false;
    const std::string_view text = token.substr(1, token.size() - 2);
    const SpecialBytes special = findSpecial(text);
    if (special.control)
        return false; // a raw control character is no JSON
    // Only the escapes JSON knows; those the encoder writes itself leave the text as it stands.
    bool canonical = true;
    if (special.backslash && !knownEscapes(text, &canonical))
        return false;
    if (canonical) {
        if (asIs)
            *asIs = text;
        else if (out)
            *out = QByteArray(text.data(), qsizetype(text.size()));
        return true;
    }
    if (out)
        *out = JsonText::escaped(JsonText::unescaped(QByteArrayView(text.data(), qsizetype(text.size()))));
    return true;
}

// A plain string member's text between its quotes, its escapes checked.
bool odRawString(od::value v, std::string_view &text)
{
    od::json_type type;
    if (v.type().get(type) != simdjson::SUCCESS || type != od::json_type::string)
        return false;
    const std::string_view token = trimmed(v.raw_json_token());
    if (token.size() < 2 || token.front() != '"' || token.back() != '"')
        return false;
    text = token.substr(1, token.size() - 2);
    return text.find('\\') == std::string_view::npos || knownEscapes(text);
}

// A plain string member in UTF-8, read as every text is (a lone surrogate escape is U+FFFD). One
// without escapes (every id and subject the encoder writes) is taken where it stands, without a
// copy; one with them is decoded into decoded, which keeps it for as long as the view is used.
bool odString(od::value v, std::string_view &out, std::deque<QByteArray> &decoded)
{
    std::string_view text;
    if (!odRawString(v, text))
        return false;
    if (text.find('\\') == std::string_view::npos) {
        out = text;
        return true;
    }
    const QByteArray &utf8 = decoded.emplace_back(JsonText::unescapedUtf8(QByteArrayView(text.data(), qsizetype(text.size()))));
    out = std::string_view(utf8.constData(), size_t(utf8.size()));
    return true;
}

bool odString(od::value v, QString &out)
{
    std::string_view text;
    if (!odRawString(v, text))
        return false;
    out = JsonText::unescaped(QByteArrayView(text.data(), qsizetype(text.size())));
    return true;
}

// More significant digits than a 64-bit integer holds: simdjson 3.0's slow path misreads some
// of these (0.5 followed by twenty zeros reads as 9.3e-05).
bool hasLongMantissa(std::string_view number)
{
    int digits = 0;
    bool leading = true;
    for (const char c : number) {
        if (c == 'e' || c == 'E')
            break;
        if (c < '0' || c > '9')
            continue;
        leading = leading && c == '0';
        if (!leading)
            ++digits;
    }
    return digits > 19;
}

bool odNumber(od::value v, double &out)
{
    od::json_type type;
    if (v.type().get(type) != simdjson::SUCCESS || type != od::json_type::number
        || v.get_double().get(out) != simdjson::SUCCESS)
        return false;
    // A value read is never changed: such a number is read again by a correctly rounding parser.
    // Twenty digits take twenty characters at least: a date as the encoder writes it is shorter.
    if (const std::string_view token = trimmed(v.raw_json_token()); token.size() >= 20 && hasLongMantissa(token)) {
        const char *end = token.data() + token.size();
        const auto [at, error] = std::from_chars(token.data(), end, out);
        if (error != std::errc() || at != end)
            return false;
    }
    out += 0.0; // -0 is 0, as Qt's reader takes it
    return true;
}

// A member's unescaped name and its value.
template <class Field>
bool odMember(Field &result, std::string_view &key, od::value &value)
{
    od::field field;
    if (std::move(result).get(field) != simdjson::SUCCESS)
        return false;
    // A name without escapes (nearly all) is taken where it stands; the first pass found its quote.
    const char *const raw = field.key().raw();
    const char *end = raw;
    while (*end != '"' && *end != '\\')
        ++end;
    if (*end == '"')
        key = std::string_view(raw, size_t(end - raw));
    else if (field.unescaped_key().get(key) != simdjson::SUCCESS)
        return false;
    value = field.value();
    return true;
}

// A member this version does not know, kept as the file has it so that a save writes it back:
// another version of Pondly (on another machine) may rely on it. Its value is checked as any
// JSON reader checks it, since the fast parser passes over what it is not asked for.
bool unknownMember(std::string_view key, od::value v, UnknownMembers &out)
{
    od::json_type type;
    if (v.type().get(type) != simdjson::SUCCESS)
        return false;
    std::string_view raw;
    if (type == od::json_type::array) {
        od::array a;
        if (v.get_array().get(a) != simdjson::SUCCESS || a.raw_json().get(raw) != simdjson::SUCCESS)
            return false;
    } else if (type == od::json_type::object) {
        od::object o;
        if (v.get_object().get(o) != simdjson::SUCCESS || o.raw_json().get(raw) != simdjson::SUCCESS)
            return false;
    } else {
        raw = trimmed(v.raw_json_token());
    }
    raw = trimmed(raw);
    const QByteArray value(raw.data(), qsizetype(raw.size()));
    QJsonParseError error;
    QJsonDocument::fromJson(QByteArray("[") + value + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    QByteArray name;
    JsonText::appendEscapedUtf8(name, QByteArrayView(key.data(), qsizetype(key.size())));
    out.append({std::move(name), value});
    return true;
}

bool odQuestion(od::object obj, Question &q)
{
    bool hasId = false, hasSubject = false, hasText = false;
    for (auto field : obj) {
        std::string_view key;
        od::value v;
        if (!odMember(field, key, v))
            return false;
        QString *out = key == "id" ? &q.id : key == "subject" ? &q.subject : key == "text" ? &q.text : nullptr;
        if (!out)
            continue;
        if (!odString(v, *out))
            return false;
        (key == "id" ? hasId : key == "subject" ? hasSubject : hasText) = true;
    }
    return hasId && hasSubject && hasText;
}

// Members of a record and of the whole keep the order they had; the encoder puts them back among
// the known ones by name, as it sorts those.
void sortByName(UnknownMembers &members)
{
    std::stable_sort(members.begin(), members.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
}

struct RecordReader
{
    // The escaped ids and subjects decoded, behind the views that point at them.
    std::deque<QByteArray> decoded;
    SharedStrings strings;
    SharedQuestions questions;

    // Each answered id's first date, and the texts its last record shared: an id's records
    // nearly always have one subject and one question, so a comparison finds them without a lookup.
    struct Answered
    {
        double firstDate = 0;
        StoredRecord::SharedAsked asked;
        std::string_view subject;
        std::string_view question; // in the shared block itself
    };
    std::unordered_map<std::string_view, Answered> answered;

    // A record's id and date, with its other members checked; when full, all of it into r.
    // Where a name repeats, the last one counts.
    bool read(od::object obj, std::string_view &id, double &date, bool full, StoredRecord *r)
    {
        bool hasId = false, hasSubject = false, hasQuestion = false, hasAnswer = false, hasDate = false;
        std::string_view subject, question;
        QByteArray questionJson, answerJson;
        Verdict verdict = Verdict::None;
        std::optional<std::string_view> device;
        std::optional<double> verdictDate;
        UnknownMembers extra;
        std::optional<QByteArray> unknownVerdict;
        for (auto field : obj) {
            std::string_view key;
            od::value v;
            if (!odMember(field, key, v))
                return false;
            // Each occurrence of a name decides alone: a wrong one followed by a right one is right.
            if (key == "id") {
                hasId = odString(v, id, decoded);
            } else if (key == "date") {
                hasDate = odNumber(v, date);
            } else if (key == "subject") {
                hasSubject = odString(v, subject, decoded);
            } else if (key == "question") {
                question = {};
                hasQuestion = canonicalText(v, full ? &questionJson : nullptr, full ? &question : nullptr);
            } else if (key == "answer") {
                hasAnswer = canonicalText(v, full ? &answerJson : nullptr);
            } else if (key == "device" && full) {
                // Optional: a wrong kind of value is kept as a member this version does not know.
                std::string_view name;
                if (v.get_string().get(name) == simdjson::SUCCESS)
                    device = name;
                else if (!unknownMember(key, v, extra))
                    return false;
            } else if (key == "verdictDate" && full) {
                double when = 0;
                if (odNumber(v, when))
                    verdictDate = when;
                else if (!unknownMember(key, v, extra))
                    return false;
            } else if (key == "verdict") {
                // A verdict this version does not know (a newer one's) is kept as it stands.
                std::string_view name;
                const bool isString = v.get_string().get(name) == simdjson::SUCCESS;
                verdict = isString ? verdictFromName(name) : Verdict::None;
                UnknownMembers kept;
                if (verdict == Verdict::None) {
                    if (!unknownMember(key, v, kept))
                        return false;
                    unknownVerdict = kept.first().second;
                } else {
                    unknownVerdict.reset();
                }
            } else {
                if (!unknownMember(key, v, extra))
                    return false;
            }
        }
        if (!(hasId && hasSubject && hasQuestion && hasAnswer && hasDate))
            return false;
        const auto [at, first] = answered.try_emplace(id);
        Answered &seen = at->second;
        if (first)
            seen.firstDate = date;
        if (full) {
            if (unknownVerdict)
                extra.append({QByteArrayLiteral("verdict"), *unknownVerdict});
            sortByName(extra);
            // An id's records nearly always share one subject and one wording: compared, not looked up.
            const std::string_view wording = question.data() ? question
                                                             : std::string_view(questionJson.constData(), size_t(questionJson.size()));
            if (!seen.asked || seen.subject != subject || seen.question != wording) {
                seen.asked = questions.get(id, subject, question, questionJson, strings);
                seen.subject = subject;
                seen.question = std::string_view(seen.asked->questionJson.constData(), size_t(seen.asked->questionJson.size()));
            }
            *r = StoredRecord(seen.asked, std::move(answerJson), date, verdict,
                              std::move(extra));
            if (verdictDate)
                r->setVerdict(verdict, verdictDate);
            if (device)
                r->setDevice(strings.get(*device));
        }
        return true;
    }
};

bool readToday(od::value v, QList<Question> &out)
{
    out.clear();
    od::array array;
    if (v.get_array().get(array) != simdjson::SUCCESS)
        return false;
    for (auto el : array) {
        od::object q;
        Question question;
        if (el.get_object().get(q) != simdjson::SUCCESS || !odQuestion(q, question))
            return false;
        out.append(std::move(question));
    }
    return true;
}

bool readAnswered(od::value v, QStringList &out)
{
    out.clear();
    od::array array;
    if (v.get_array().get(array) != simdjson::SUCCESS)
        return false;
    for (auto el : array) {
        od::value v;
        QString id;
        if (el.get(v) != simdjson::SUCCESS || !odString(v, id))
            return false;
        out.append(std::move(id));
    }
    return true;
}

bool readHistory(od::value v, bool full, RecordReader &records, StateHead &head)
{
    od::array array;
    size_t count = 0;
    if (v.get_array().get(array) != simdjson::SUCCESS || array.count_elements().get(count) != simdjson::SUCCESS)
        return false;
    records.answered.clear();
    head.lastRecord.reset();
    head.historyCount = 0;
    RecordList &history = head.state.history;
    history = RecordList();
    if (full)
        history.reserve(qsizetype(count));
    for (auto el : array) {
        od::object record;
        if (el.get_object().get(record) != simdjson::SUCCESS)
            return false;
        std::string_view id;
        double date = 0;
        const bool isLast = size_t(head.historyCount) + 1 == count;
        StoredRecord r;
        if (!records.read(record, id, date, full || isLast, &r))
            return false;
        if (isLast)
            head.lastRecord = r;
        if (full)
            history.append(std::move(r));
        ++head.historyCount;
    }
    return size_t(head.historyCount) == count;
}

// The one reading of the file. A start's reading (full false) takes the head as the whole
// reading does and, of each record, its id, its date and the kinds of its members, converting
// none of the texts; the whole reading keeps every record.
std::optional<StateHead> readState(QByteArrayView json, bool padded, bool full, bool historyOnly = false)
{
    if (json.isEmpty())
        return std::nullopt;
    simdjson::padded_string copy;
    const char *data = json.data();
    size_t capacity = size_t(json.size()) + size_t(parserPadding);
    if (!padded) {
        copy = simdjson::padded_string(json.data(), size_t(json.size()));
        data = copy.data();
        capacity = copy.size() + simdjson::SIMDJSON_PADDING;
    }
    od::parser parser;
    od::document doc;
    od::object obj;
    if (parser.iterate(data, size_t(json.size()), capacity).get(doc) != simdjson::SUCCESS
        || doc.get_object().get(obj) != simdjson::SUCCESS)
        return std::nullopt;

    StateHead head;
    StoredState &state = head.state;
    bool hasDay = false, hasToday = false, hasAnswered = false, hasHistory = false;
    RecordReader records;
    for (auto field : obj) {
        std::string_view key;
        od::value v;
        if (!odMember(field, key, v))
            return std::nullopt;
        // As in a record, the last occurrence of a name decides.
        if (key == "day") {
            hasDay = odString(v, state.day);
        } else if (key == "today") {
            hasToday = readToday(v, state.today);
        } else if (key == "answeredToday") {
            hasAnswered = readAnswered(v, state.answeredToday);
        } else if (key == "history") {
            hasHistory = readHistory(v, full, records, head);
        } else if (!unknownMember(key, v, state.extra)) {
            return std::nullopt;
        }
    }
    // Nothing may follow the object but blanks.
    const char *rest = nullptr;
    const bool complete = historyOnly || (hasDay && hasToday && hasAnswered);
    if (!complete || !hasHistory || doc.current_location().get(rest) != simdjson::OUT_OF_BOUNDS)
        return std::nullopt;
    sortByName(state.extra);
    head.firstDates.reserve(qsizetype(records.answered.size()));
    for (const auto &[id, seen] : records.answered)
        head.firstDates.insert(seen.asked ? seen.asked->id : records.strings.get(id), seen.firstDate);
    head.historyDecoded = full;
    // A start's reading checks everything the whole one does, texts and all.
    head.checkedWhole = true;
    return head;
}

std::optional<StoredState> storedOf(std::optional<StateHead> head)
{
    if (!head)
        return std::nullopt;
    return std::move(head->state);
}

std::optional<State> stateOf(std::optional<StateHead> head)
{
    if (!head)
        return std::nullopt;
    StoredState &s = head->state;
    return State{std::move(s.day), std::move(s.today), std::move(s.answeredToday), s.history.toRecords()};
}

QByteArrayView unpadded(QByteArrayView textAndPadding)
{
    return textAndPadding.first(textAndPadding.size() - parserPadding);
}

} // namespace

namespace StateCodec {

static_assert(parserPadding >= simdjson::SIMDJSON_PADDING);

// The reference the fast reader is held to in tests and fuzzing: Qt's own reader, with the
// same rules.
std::optional<State> decodeWithQt(QByteArrayView json)
{
    // Where Qt's reader has rules of its own, it is given ours: a text that begins with U+FEFF
    // keeps it, and a lone surrogate is U+FFFD.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(Utf8Text::escapeLeadingMarks(json), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject obj = doc.object();
    const auto text = [](const QJsonValue &v) {
        QString s = v.toString();
        for (qsizetype i = 0; i < s.size(); ++i) {
            const bool paired = i + 1 < s.size() && s.at(i).isHighSurrogate() && s.at(i + 1).isLowSurrogate();
            if (paired)
                ++i;
            else if (s.at(i).isSurrogate())
                s[i] = QChar(0xfffd);
        }
        return s;
    };
    const auto string = [&text](const QJsonObject &o, QLatin1String key, QString &out) {
        const QJsonValue v = o.value(key);
        if (!v.isString())
            return false;
        out = text(v);
        return true;
    };
    State state;
    if (!string(obj, QLatin1String("day"), state.day))
        return std::nullopt;
    const QJsonValue today = obj.value(QLatin1String("today"));
    const QJsonValue answered = obj.value(QLatin1String("answeredToday"));
    const QJsonValue history = obj.value(QLatin1String("history"));
    if (!today.isArray() || !answered.isArray() || !history.isArray())
        return std::nullopt;
    for (const QJsonValue &v : today.toArray()) {
        Question q;
        const QJsonObject o = v.toObject();
        if (!v.isObject() || !string(o, QLatin1String("id"), q.id) || !string(o, QLatin1String("subject"), q.subject)
            || !string(o, QLatin1String("text"), q.text))
            return std::nullopt;
        state.today.append(std::move(q));
    }
    for (const QJsonValue &v : answered.toArray()) {
        if (!v.isString())
            return std::nullopt;
        state.answeredToday.append(text(v));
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

std::optional<State> decode(QByteArrayView json)
{
    return stateOf(readState(json, false, true));
}

std::optional<State> decodePadded(QByteArrayView textAndPadding)
{
    if (textAndPadding.size() < parserPadding)
        return std::nullopt;
    return stateOf(readState(unpadded(textAndPadding), true, true));
}

std::optional<StoredState> decodeStored(QByteArrayView json)
{
    return storedOf(readState(json, false, true));
}

std::optional<StoredState> decodeStoredPadded(QByteArrayView textAndPadding)
{
    if (textAndPadding.size() < parserPadding)
        return std::nullopt;
    return storedOf(readState(unpadded(textAndPadding), true, true));
}

std::optional<StoredState> decodeHistory(QByteArrayView json)
{
    return storedOf(readState(json, false, true, true));
}

std::optional<StateHead> decodeHead(QByteArrayView json)
{
    return readState(json, false, false);
}

std::optional<StateHead> decodeHeadPadded(QByteArrayView textAndPadding)
{
    if (textAndPadding.size() < parserPadding)
        return std::nullopt;
    return readState(unpadded(textAndPadding), true, false);
}

} // namespace StateCodec
