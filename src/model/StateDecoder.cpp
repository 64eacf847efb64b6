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
    std::array<element, N> value;
    std::array<bool, N> present{};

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

// Questions repeat as ids do: their escaped bytes are shared the same way.
class SharedTexts
{
public:
    const QByteArray &get(std::string_view s)
    {
        auto it = m_texts.find(s);
        if (it == m_texts.end()) {
            QByteArray escaped;
            JsonText::appendEscapedUtf8(escaped, QByteArrayView(s.data(), qsizetype(s.size())));
            it = m_texts.emplace(s, std::move(escaped)).first;
        }
        return it->second;
    }

private:
    std::unordered_map<std::string_view, QByteArray> m_texts;
};

bool decodeRecord(const element &el, SharedStrings &shared, SharedTexts &questions, StoredRecord &r)
{
    object obj;
    if (el.get_object().get(obj) != simdjson::SUCCESS)
        return false;
    const Members<6> m(obj, {"id", "subject", "question", "answer", "date", "verdict"});
    std::string_view id, subject, question, answer;
    double date = 0;
    if (!m.string(0, id) || !m.string(1, subject) || !m.string(2, question) || !m.string(3, answer)
        || !m.number(4, date))
        return false;
    QByteArray answerJson;
    JsonText::appendEscapedUtf8(answerJson, QByteArrayView(answer.data(), qsizetype(answer.size())));
    // Optional, and never a reason to refuse the file: any other value is no verdict.
    std::string_view verdict;
    r = StoredRecord(shared.get(id), shared.get(subject), questions.get(question), std::move(answerJson), date,
                     m.string(5, verdict) ? verdictFromName(verdict) : Verdict::None);
    return true;
}

} // namespace

namespace StateCodec {

static_assert(parserPadding >= simdjson::SIMDJSON_PADDING);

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
    const Members<5> m(obj, {"id", "subject", "question", "answer", "date"});
    std::string_view subject, question, answer;
    return m.string(0, id) && m.string(1, subject) && m.string(2, question) && m.string(3, answer)
        && m.number(4, date);
}

void fillHead(StateHead &head)
{
    const RecordList &history = head.state.history;
    head.historyCount = history.size();
    history.forEach([&head](const StoredRecord &r) {
        if (!head.firstDates.contains(r.id()))
            head.firstDates.insert(r.id(), r.date());
    });
    if (!history.isEmpty())
        head.lastRecord = history.last();
}

StoredState stored(State state)
{
    return StoredState{std::move(state.day), std::move(state.today), std::move(state.answeredToday),
                       RecordList(state.history)};
}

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
        head.state = stored(std::move(*slow));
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

    const Members<4> m(obj, {"day", "today", "answeredToday", "history"});
    StateHead head;
    StoredState &state = head.state;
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
    SharedTexts questions;
    if (headOnly) {
        // The ids repeat: they are gathered as views, and only the distinct ones converted.
        std::unordered_map<std::string_view, double> firstDates;
        element last;
        for (element el : array) {
            std::string_view id;
            double date = 0;
            if (!checkRecord(el, id, date))
                return std::nullopt;
            firstDates.try_emplace(id, date);
            last = el;
            ++head.historyCount;
        }
        head.firstDates.reserve(qsizetype(firstDates.size()));
        for (const auto &[id, date] : firstDates)
            head.firstDates.insert(shared.get(id), date);
        head.checkedWhole = true;
        if (head.historyCount > 0) {
            StoredRecord r;
            if (!decodeRecord(last, shared, questions, r))
                return std::nullopt;
            head.lastRecord = std::move(r);
        }
        return head;
    }
    state.history.reserve(qsizetype(array.size()));
    for (element el : array) {
        StoredRecord r;
        if (!decodeRecord(el, shared, questions, r))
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
    return field.unescaped_key().get(key) == simdjson::SUCCESS && field.value().get(value) == simdjson::SUCCESS;
}

// As decodeQuestion takes one.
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
            if (v.get_string().get(id) != simdjson::SUCCESS)
                return false;
            hasId = true;
        } else if (key == "date") {
            if (!odNumber(v, date))
                return false;
            hasDate = true;
        } else if (key == "subject" || key == "question" || key == "answer") {
            QString *text = !full ? nullptr : key == "subject" ? &full->subject : key == "question" ? &full->question : &full->answer;
            if (text ? !odString(v, *text) : !odIsString(v))
                return false;
            (key == "subject" ? hasSubject : key == "question" ? hasQuestion : hasAnswer) = true;
        } else if (key == "verdict" && full) {
            std::string_view verdict;
            full->verdict = v.get_string().get(verdict) == simdjson::SUCCESS ? verdictFromName(verdict) : Verdict::None;
        }
    }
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
                const bool isLast = size_t(head.historyCount) + 1 == count;
                if (!odRecord(record, id, date, isLast ? &last : nullptr))
                    return std::nullopt;
                firstDates.try_emplace(id, date);
                if (isLast)
                    head.lastRecord = StoredRecord(last);
                ++head.historyCount;
            }
            if (size_t(head.historyCount) != count)
                return std::nullopt;
            hasHistory = true;
        }
    }
    // Nothing may follow the object but blanks.
    const char *rest = nullptr;
    if (!hasDay || !hasToday || !hasAnswered || !hasHistory || doc.current_location().get(rest) != simdjson::OUT_OF_BOUNDS)
        return std::nullopt;
    SharedStrings shared;
    head.firstDates.reserve(qsizetype(firstDates.size()));
    for (const auto &[id, date] : firstDates)
        head.firstDates.insert(shared.get(id), date);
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

} // namespace

std::optional<State> decode(QByteArrayView json)
{
    return stateOf(decodeWith(json, false, false));
}

std::optional<State> decodePadded(QByteArrayView textAndPadding)
{
    if (textAndPadding.size() < parserPadding)
        return std::nullopt;
    return stateOf(decodeWith(textAndPadding.first(textAndPadding.size() - parserPadding), true, false));
}

std::optional<StoredState> decodeStored(QByteArrayView json)
{
    return storedOf(decodeWith(json, false, false));
}

std::optional<StoredState> decodeStoredPadded(QByteArrayView textAndPadding)
{
    if (textAndPadding.size() < parserPadding)
        return std::nullopt;
    return storedOf(decodeWith(textAndPadding.first(textAndPadding.size() - parserPadding), true, false));
}

std::optional<StateHead> decodeHead(QByteArrayView json)
{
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

} // namespace StateCodec
