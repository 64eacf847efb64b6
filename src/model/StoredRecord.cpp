/*
 * Turns text into JSON string contents and back, and keeps answer records with their texts in that
 * escaped form, so that loading and saving can pass the bytes on without converting them. A text
 * is escaped once, when a StoredRecord is built from an AnswerRecord, and unescaped only when
 * question(), answer() or toRecord() asks for it. What few records carry (device, verdict date,
 * unknown members, the grade among these) sits in a separate part that exists only while it holds
 * something. RecordList keeps the records in fixed-size chunks, so that a change to one record
 * touches one chunk.
 */
#include "StoredRecord.h"
#include "Grade.h"
#include "RecordList.h"
#include "Utf8Text.h"

#include <algorithm>
#include <utility>

namespace JsonText {

// Writes without bounds checks and adds no closing zero: the caller must have maxEscapedPerUnit
// bytes ready for each unit of s, and gets back the position after the last byte written.
char *writeEscaped(char *p, QStringView s)
{
    static constexpr char hex[] = "0123456789abcdef";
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
            // A pair takes both units and gives four bytes, well within the room for two: d83d
            // de00 becomes code point 1f600, written as f0 9f 98 80.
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
    return p;
}

// Escapes and converts to UTF-8 in one pass, straight into out: a text of the history is
// converted once, when it is answered, and never through a temporary copy.
void appendEscaped(QByteArray &out, QStringView s)
{
    // At most 6 bytes per UTF-16 unit (a control character as \u00XX).
    const qsizetype start = out.size();
    const qsizetype worst = start + s.size() * maxEscapedPerUnit;
    // At least doubling keeps a long run of appends from moving the buffer each time.
    if (out.capacity() < worst)
        out.reserve(std::max(worst, out.capacity() * 2));
    // Sized for the worst case first, then cut to what was written: "hello" asks for 30 bytes and
    // keeps 5. The write position must be taken after this, as growing may move the data.
    out.resize(worst);
    char *const p = writeEscaped(out.data() + start, s);
    out.truncate(p - out.constData());
}

QByteArray escaped(QStringView text)
{
    QByteArray out;
    appendEscaped(out, text);
    // A record keeps it for the life of the history: not the room for six bytes a unit.
    out.squeeze();
    return out;
}

// For text that is UTF-8 already: only quotes, backslashes and control bytes change. The view must
// not point into out, whose memory may move while the bytes are still being read.
void appendEscapedUtf8(QByteArray &out, QByteArrayView utf8)
{
    static constexpr char hex[] = "0123456789abcdef";
    const char *p = utf8.data();
    const char *const end = p + utf8.size();
    out.reserve(out.size() + utf8.size() + 16);
    while (p < end) {
        // Runs of bytes that need nothing are copied whole.
        const char *run = p;
        // Compared as unsigned, since where char is signed the bytes of a multi-byte character
        // would be negative and pass for control characters.
        while (p < end && (static_cast<unsigned char>(*p) >= 0x20 && *p != '"' && *p != '\\'))
            ++p;
        if (p > run)
            out.append(run, p - run);
        if (p == end)
            break;
        const char c = *p++;
        switch (c) {
        case '"': out.append("\\\"", 2); break;
        case '\\': out.append("\\\\", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        case '\t': out.append("\\t", 2); break;
        case '\b': out.append("\\b", 2); break;
        case '\f': out.append("\\f", 2); break;
        default: {
            const char u[6] = {'\\', 'u', '0', '0', hex[(c >> 4) & 0xf], hex[c & 0xf]};
            out.append(u, 6);
        }
        }
    }
}

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Four hex digits at p, or -1.
int hex4(const char *p, const char *end)
{
    if (end - p < 4)
        return -1;
    // Built from the highest digit down: "00e9" gives 14 * 16 + 9 = 233.
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        const int h = hexValue(p[i]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

// The UTF-8 length follows from the size of the code point: 20ac needs three bytes, e2 82 ac.
// Surrogates are not checked for here; readEscape() has replaced lone ones by then.
void appendCodePoint(QByteArray &utf8, char32_t cp)
{
    if (cp < 0x80) {
        utf8.append(char(cp));
    } else if (cp < 0x800) {
        utf8.append(char(0xc0 | (cp >> 6)));
        utf8.append(char(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
        utf8.append(char(0xe0 | (cp >> 12)));
        utf8.append(char(0x80 | ((cp >> 6) & 0x3f)));
        utf8.append(char(0x80 | (cp & 0x3f)));
    } else {
        utf8.append(char(0xf0 | (cp >> 18)));
        utf8.append(char(0x80 | ((cp >> 12) & 0x3f)));
        utf8.append(char(0x80 | ((cp >> 6) & 0x3f)));
        utf8.append(char(0x80 | (cp & 0x3f)));
    }
}
}

// p stands just after the backslash and must be before end, as the first character is read
// unchecked. The result's end tells the caller where to go on.
Escape readEscape(const char *p, const char *end)
{
    const char c = *p++;
    switch (c) {
    case 'n': return {U'\n', p};
    case 'r': return {U'\r', p};
    case 't': return {U'\t', p};
    case 'b': return {U'\b', p};
    case 'f': return {U'\f', p};
    case 'u': break;
    case '"': case '\\': case '/': return {char32_t(c), p};
    // An escape JSON does not define loses its backslash and keeps its byte. The flag makes the
    // caller append that byte raw: as a code point, the first byte of a multi-byte character would
    // be encoded a second time and the character broken.
    default: return {char32_t(static_cast<unsigned char>(c)), p, true};
    }
    const int v = hex4(p, end);
    if (v < 0)
        return {0xfffd, p};
    p += 4;
    if (QChar::isHighSurrogate(char16_t(v)) && end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
        const int low = hex4(p + 2, end);
        if (low >= 0 && QChar::isLowSurrogate(char16_t(low)))
            return {QChar::surrogateToUcs4(char16_t(v), char16_t(low)), p + 6};
    }
    return {QChar::isSurrogate(char16_t(v)) ? char32_t(0xfffd) : char32_t(v), p};
}

namespace {
// From the first escape on; the bytes before it are taken as they stand.
QByteArray unescapedFrom(QByteArrayView json, const char *p)
{
    const char *const end = json.data() + json.size();
    QByteArray utf8;
    utf8.reserve(json.size());
    utf8.append(json.data(), p - json.data());
    while (p < end) {
        if (*p != '\\') {
            const char *run = p;
            while (p < end && *p != '\\')
                ++p;
            utf8.append(run, p - run);
            continue;
        }
        // A backslash with nothing after it is dropped; readEscape() must not be called at the
        // end.
        if (++p == end)
            break;
        const Escape e = readEscape(p, end);
        if (e.unknown)
            utf8.append(char(e.codePoint));
        else
            appendCodePoint(utf8, e.codePoint);
        p = e.end;
    }
    return utf8;
}
}

QByteArray unescapedUtf8(QByteArrayView json)
{
    return unescapedFrom(json, std::find(json.data(), json.data() + json.size(), '\\'));
}

QString unescaped(QByteArrayView json)
{
    // Most texts have no escape at all: one conversion.
    const char *const end = json.data() + json.size();
    const char *const firstEscape = std::find(json.data(), end, '\\');
    if (firstEscape == end)
        return Utf8Text::decode(json);
    return Utf8Text::decode(unescapedFrom(json, firstEscape));
}

} // namespace JsonText

StoredRecord::StoredRecord(const AnswerRecord &record)
    : StoredRecord(record.id, record.subject, JsonText::escaped(record.question), JsonText::escaped(record.answer),
                   record.date, record.verdict)
{
    if (record.grade)
        setGrade(record.grade);
}

StoredRecord::StoredRecord(SharedAsked asked, QByteArray answerJson, double date, Verdict verdict,
                           UnknownMembers unknown)
    : m_asked(std::move(asked))
    , m_answerJson(std::move(answerJson))
    , m_date(date)
    , m_verdict(verdict)
{
    if (!unknown.isEmpty())
        rareForChange().unknown = std::move(unknown);
}

StoredRecord::StoredRecord(QString id, QString subject, QByteArray questionJson, QByteArray answerJson, double date,
                           Verdict verdict, UnknownMembers unknown)
    : StoredRecord(SharedAsked(new Asked(std::move(id), std::move(subject), std::move(questionJson))),
                   std::move(answerJson), date, verdict, std::move(unknown))
{
}

// A record without a question part reads as one with empty texts, so the callers need no null
// check.
const StoredRecord::Asked &StoredRecord::asked() const
{
    static const Asked none({}, {}, {});
    return m_asked ? *m_asked : none;
}

const StoredRecord::Rare &StoredRecord::rare() const
{
    static const Rare none;
    return m_rare ? *m_rare : none;
}

// Creates the part on first use. Setters first check whether anything would change, so that plain
// records do not gain an empty one.
StoredRecord::Rare &StoredRecord::rareForChange()
{
    if (!m_rare)
        m_rare = new Rare;
    return *m_rare;
}

// Call this last in a setter: references into the part are dead once it is dropped.
void StoredRecord::dropRareIfEmpty()
{
    if (m_rare && std::as_const(m_rare)->isEmpty())
        m_rare.reset();
}

void StoredRecord::setVerdict(Verdict verdict, std::optional<double> verdictDate)
{
    m_verdict = verdict;
    const Rare &held = rare();
    // A member named "verdict" among the unknown ones gives way to the verdict set now. If it
    // stayed, the encoder would write two members of that name.
    const bool unknownVerdict
        = std::any_of(held.unknown.cbegin(), held.unknown.cend(), [](const auto &member) { return member.first == "verdict"; });
    // Nothing rare changes, so no part is made; m_verdict is already set. A verdictDate without a
    // value clears an earlier date.
    if (!unknownVerdict && held.verdictDate == verdictDate)
        return;
    Rare &r = rareForChange();
    r.verdictDate = verdictDate;
    r.unknown.removeIf([](const auto &member) { return member.first == "verdict"; });
    dropRareIfEmpty();
}

void StoredRecord::setDevice(const QString &device)
{
    if (rare().device == device)
        return;
    rareForChange().device = device;
    dropRareIfEmpty();
}

QString StoredRecord::question() const
{
    return JsonText::unescaped(questionJson());
}

QString StoredRecord::answer() const
{
    return JsonText::unescaped(m_answerJson);
}

// Decodes both texts on each call. Device, verdict date and unknown members other than the grade
// have no place in an AnswerRecord, so a trip through it and back loses them.
AnswerRecord StoredRecord::toRecord() const
{
    return AnswerRecord{id(), subject(), question(), answer(), m_date, m_verdict, grade()};
}

namespace {
const char gradeName[] = "grade";
}

// The grade is held as JSON among the unknown members, which lets the encoder write it without
// knowing of it. It is decoded afresh on each call.
std::optional<Grade> StoredRecord::grade() const
{
    if (!m_rare)
        return std::nullopt;
    for (const auto &[name, value] : m_rare->unknown)
        if (name == gradeName)
            return GradeJson::decode(value);
    return std::nullopt;
}

void StoredRecord::setGrade(const std::optional<Grade> &grade)
{
    if (!grade && !m_rare)
        return;
    UnknownMembers &unknown = rareForChange().unknown;
    // The old grade goes first, so a record never gets a second one from here; without a new grade
    // this is the whole change.
    unknown.removeIf([](const auto &member) { return member.first == gradeName; });
    if (grade) {
        // Among the others by name, as the decoder sorts them and the encoder expects them.
        const auto at = std::find_if(unknown.begin(), unknown.end(),
                                     [](const auto &member) { return member.first > gradeName; });
        // With "alpha" and "note" held, it goes in before "note"; with no later name it goes last.
        unknown.insert(at, {QByteArray(gradeName), GradeJson::encode(*grade)});
    }
    dropRareIfEmpty();
}

RecordList::RecordList(const QList<AnswerRecord> &records)
{
    reserve(records.size());
    for (const AnswerRecord &r : records)
        append(StoredRecord(r));
}

void RecordList::reserve(qsizetype count)
{
    // Room for the table of chunks only, rounded up: one record more than a full chunk needs two.
    // The records' own room comes with each chunk in append().
    m_chunks.reserve(size_t((count + chunkSize - 1) / chunkSize));
}

void RecordList::append(StoredRecord record)
{
    // True for the empty list and whenever the last chunk is full. Filling each chunk before
    // starting the next is what lets a record be found by dividing its index.
    if (m_size % chunkSize == 0) {
        m_chunks.emplace_back();
        m_chunks.back().reserve(chunkSize);
    }
    // A chunk a copy still holds is copied here, and only that one.
    m_chunks.back().append(std::move(record));
    ++m_size;
}

// The index must be within the list, as nothing checks it here; the same holds for setGrade() and
// setVerdict() below. The quotient picks the chunk and the remainder the place in it.
void RecordList::replace(qsizetype i, StoredRecord record)
{
    m_chunks[size_t(i / chunkSize)][i % chunkSize] = std::move(record);
}

void RecordList::setGrade(qsizetype i, const std::optional<Grade> &grade)
{
    m_chunks[size_t(i / chunkSize)][i % chunkSize].setGrade(grade);
}

void RecordList::setVerdict(qsizetype i, Verdict verdict, std::optional<double> verdictDate)
{
    m_chunks[size_t(i / chunkSize)][i % chunkSize].setVerdict(verdict, verdictDate);
}

// Unescapes the texts of the whole history, so its cost grows with their length; forEach() gives
// the stored records without that.
QList<AnswerRecord> RecordList::toRecords() const
{
    QList<AnswerRecord> out;
    out.reserve(m_size);
    forEach([&out](const StoredRecord &r) { out.append(r.toRecord()); });
    return out;
}

bool operator==(const RecordList &a, const RecordList &b)
{
    // Checked first, so that the loop can use one index for both lists.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a.at(i) == b.at(i)))
            return false;
    return true;
}
