#include "engine/history/HistorySearch.h"
#include "engine/PoolTask.h"

#include <QHash>
#include <QPromise>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace HistorySearch {

namespace {

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

QString spelledOut(QChar c)
{
    switch (c.unicode()) {
    case 0x00DF: return QStringLiteral("ss"); // ß
    case 0x1E9E: return QStringLiteral("ss"); // ẞ
    case 0x00E6: case 0x00C6: return QStringLiteral("ae");
    case 0x0153: case 0x0152: return QStringLiteral("oe");
    case 0x00F8: case 0x00D8: return QStringLiteral("o");
    case 0x0142: case 0x0141: return QStringLiteral("l");
    case 0x0111: case 0x0110: return QStringLiteral("d");
    case 0x0131: return QStringLiteral("i");
    default: return {};
    }
}

// The folded form of one character of the Basic Multilingual Plane.
QString foldChar(char16_t c)
{
    QString out;
    for (QChar d : QString(QChar(c)).normalized(QString::NormalizationForm_KD)) {
        const QChar::Category category = d.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        const QString spelt = spelledOut(d);
        out += spelt.isEmpty() ? QString(d) : spelt;
    }
    return out.toCaseFolded();
}

// How common a byte is in English text, roughly: the search looks for the rarest byte of a
// word with memchr, which is fast, and compares the whole word only around it.
int commonness(char c)
{
    static constexpr const char *byFrequency = " etaoinshrdlcumwfgypbvkjxqz";
    const char *at = std::strchr(byFrequency, c);
    return c != 0 && at ? 27 - int(at - byFrequency) : 0;
}

// The first place at or after `from` where `word` starts in [base, end); nullptr when none.
const char *find(const char *from, const char *end, const QByteArray &word)
{
    const qsizetype n = word.size();
    qsizetype anchor = 0;
    for (qsizetype k = 1; k < n; ++k) {
        if (commonness(word.at(k)) < commonness(word.at(anchor)))
            anchor = k;
    }
    if (end - from < n)
        return nullptr;
    const char *w = word.constData();
    const char *at = from + anchor;
    const char *last = end - (n - anchor); // the anchor's last possible place
    while (at <= last) {
        const void *hit = std::memchr(at, w[anchor], size_t(last - at + 1));
        if (!hit)
            return nullptr;
        const char *start = static_cast<const char *>(hit) - anchor;
        if (std::memcmp(start, w, size_t(n)) == 0)
            return start;
        at = static_cast<const char *>(hit) + 1;
    }
    return nullptr;
}

}

QString fold(const QString &text)
{
    if (isAscii(text))
        return text.toLower();
    // Character by character, each non-ASCII one worked out once per thread: a long history
    // folds without normalizing whole texts.
    thread_local QHash<char16_t, QString> cache;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            out += QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
            continue;
        }
        if (QChar::isSurrogate(c)) {
            out += QChar(c); // outside the BMP: kept as it is
            continue;
        }
        auto it = cache.constFind(c);
        if (it == cache.cend())
            it = cache.insert(c, foldChar(c));
        out += *it;
    }
    return out;
}

namespace {

// One non-ASCII character of the BMP folded, in UTF-8, worked out once per thread.
const QByteArray &foldedUtf8(char16_t c)
{
    thread_local QHash<char16_t, QByteArray> cache;
    auto it = cache.constFind(c);
    if (it == cache.cend())
        it = cache.insert(c, foldChar(c).toUtf8());
    return *it;
}

// fold() of the text, appended to out in UTF-8: the index's form, without an intermediate copy.
void appendFolded(QByteArray &out, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            out += char(c >= u'A' && c <= u'Z' ? c + 32 : c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out += text.mid(i, 2).toUtf8(); // outside the BMP: kept as it is
            ++i;
            continue;
        }
        out += foldedUtf8(c);
    }
}

int hexDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

int hex4At(const char *p, const char *end)
{
    if (end - p < 4)
        return -1;
    int v = 0;
    for (int k = 0; k < 4; ++k) {
        const int d = hexDigit(p[k]);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

// The same for the text as memory holds it (escaped UTF-8, as in the file), read in place:
// folding a long history is then mostly copying its ASCII runs in lower case, with no decoded
// copy of each text. False, with out as it was, for what is not well-formed UTF-8 or an escape
// JsonText does not write; the caller folds the decoded text then.
bool appendFoldedJson(QByteArray &out, QByteArrayView json)
{
    const qsizetype had = out.size();
    const auto fail = [&out, had] {
        out.truncate(had);
        return false;
    };
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    const auto appendUtf8 = [&out](char32_t cp) {
        char b[4];
        int n = 0;
        if (cp < 0x800) {
            b[n++] = char(0xc0 | (cp >> 6));
        } else if (cp < 0x10000) {
            b[n++] = char(0xe0 | (cp >> 12));
            b[n++] = char(0x80 | ((cp >> 6) & 0x3f));
        } else {
            b[n++] = char(0xf0 | (cp >> 18));
            b[n++] = char(0x80 | ((cp >> 12) & 0x3f));
            b[n++] = char(0x80 | ((cp >> 6) & 0x3f));
        }
        b[n++] = char(0x80 | (cp & 0x3f));
        out.append(b, n);
    };
    const char *p = json.data();
    const char *const end = p + json.size();
    // A byte order mark that begins the text is dropped by the decoding, raw or escaped.
    if (json.startsWith("\xef\xbb\xbf"))
        p += 3;
    else if (json.startsWith("\\u") && hex4At(p + 2, end) == 0xfeff)
        p += 6;
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80 && c != '\\') {
            const char *run = p;
            while (p < end && static_cast<unsigned char>(*p) < 0x80 && *p != '\\')
                ++p;
            const qsizetype at = out.size();
            out.resize(at + (p - run));
            std::transform(run, p, out.data() + at, lower);
            continue;
        }
        if (c == '\\') {
            if (end - p < 2)
                return fail();
            const char e = p[1];
            p += 2;
            switch (e) {
            case 'n': out += '\n'; continue;
            case 'r': out += '\r'; continue;
            case 't': out += '\t'; continue;
            case 'b': out += '\b'; continue;
            case 'f': out += '\f'; continue;
            case '"': case '\\': case '/': out += e; continue;
            case 'u': break;
            default: return fail();
            }
            const int v = hex4At(p, end);
            if (v < 0)
                return fail();
            p += 4;
            if (QChar::isHighSurrogate(char16_t(v)) && end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
                const int low = hex4At(p + 2, end);
                if (low >= 0 && QChar::isLowSurrogate(char16_t(low))) {
                    p += 6;
                    appendUtf8(QChar::surrogateToUcs4(char16_t(v), char16_t(low))); // outside the BMP: kept
                    continue;
                }
            }
            if (v < 0x80)
                out += lower(char(v));
            else
                out += foldedUtf8(QChar::isSurrogate(char16_t(v)) ? char16_t(0xfffd) : char16_t(v));
            continue;
        }
        // A multi-byte sequence, checked as strictly as a decoder takes it.
        const int n = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
        if (n == 0 || end - p < n)
            return fail();
        char32_t cp = c & (0xff >> (n + 1));
        for (int k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(p[k]);
            if ((b & 0xc0) != 0x80)
                return fail();
            cp = (cp << 6) | (b & 0x3f);
        }
        if ((n == 3 && (cp < 0x800 || QChar::isSurrogate(cp))) || (n == 4 && (cp < 0x10000 || cp > 0x10ffff)))
            return fail();
        if (n == 4)
            out.append(p, 4); // outside the BMP: kept as it is
        else
            out += foldedUtf8(char16_t(cp));
        p += n;
    }
    return true;
}

}

QList<QByteArray> queryBytes(const QString &words)
{
    QList<QByteArray> out;
    for (const QString &w : queryWords(words))
        out.append(w.toUtf8());
    return out;
}

QStringList queryWords(const QString &words)
{
    QStringList list = fold(words).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    list.erase(std::unique(list.begin(), list.end()), list.end());
    // A word inside a longer one adds nothing; dropping it keeps a pasted wall of text cheap.
    QStringList kept;
    for (const QString &w : list) {
        const bool inside = std::any_of(kept.cbegin(), kept.cend(), [&](const QString &k) { return k.contains(w); });
        if (!inside)
            kept.append(w);
    }
    return kept;
}

qsizetype Index::pending(const RecordList &history) const
{
    const size_t had = m_starts.size();
    const bool extends = size_t(history.size()) >= had
        && (had == 0 || (history.at(qsizetype(had) - 1).date() == m_lastDate && history.at(qsizetype(had) - 1).id() == m_lastId));
    return extends ? history.size() - qsizetype(had) : history.size();
}

namespace {

// Room for records [from, to) folded: their held texts' size and an eighth for what folding adds.
void reserveFor(const RecordList &history, qsizetype from, qsizetype to, QByteArray &text)
{
    qsizetype more = 0;
    for (qsizetype i = from; i < to; ++i)
        more += history.at(i).questionJson().size() + history.at(i).answerJson().size() + 2;
    text.reserve(text.size() + more + more / 8);
}

// Records [from, to) folded onto the end of `text` (with room reserved for them), each one's
// start noted; `stopped` is asked every 1024 records. How many were folded.
qsizetype foldRecords(const RecordList &history, qsizetype from, qsizetype to, QByteArray &text,
                      std::vector<qsizetype> &starts, const std::function<bool()> &stopped)
{
    starts.reserve(starts.size() + size_t(to - from));
    for (qsizetype i = from; i < to; ++i) {
        if (stopped && i % 1024 == 0 && stopped())
            return i - from;
        const StoredRecord &r = history.at(i);
        starts.push_back(text.size());
        if (!appendFoldedJson(text, r.questionJson()))
            appendFolded(text, r.question());
        text += '\n';
        if (!appendFoldedJson(text, r.answerJson()))
            appendFolded(text, r.answer());
        text += '\n';
    }
    return to - from;
}

// The runs after the first of a parallel fold, shared by the threads that fold them. Each run
// is taken by one thread and counted done once, folded or not; a thread that starts after
// every run is taken touches nothing else.
struct Runs
{
    struct Run
    {
        qsizetype from = 0;
        qsizetype to = 0;
        qsizetype folded = 0;
        QByteArray text;
        std::vector<qsizetype> starts;
    };
    const RecordList *history = nullptr;
    std::vector<Run> runs;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable allDone;
    size_t done = 0;

    // Takes and folds runs until none is left.
    void work()
    {
        const std::function<bool()> stopped = [this] { return stop.load(std::memory_order_relaxed); };
        for (size_t k = next++; k < runs.size(); k = next++) {
            Run &run = runs[k];
            if (!stop) {
                reserveFor(*history, run.from, run.to, run.text);
                run.folded = foldRecords(*history, run.from, run.to, run.text, run.starts, stopped);
            }
            const std::lock_guard lock(mutex);
            if (++done == runs.size())
                allDone.notify_all();
        }
    }
};

}

void Index::follow(const RecordList &history)
{
    const bool extends = pending(history) < history.size() || m_starts.empty();
    if (!extends) {
        m_text.clear();
        m_starts.clear();
    }
}

void Index::noteLast(const RecordList &history)
{
    if (!m_starts.empty()) {
        const StoredRecord &last = history.at(qsizetype(m_starts.size()) - 1);
        m_lastDate = last.date();
        m_lastId = last.id();
    }
}

void Index::update(const RecordList &history, const std::function<bool()> &stopped)
{
    follow(history);
    reserveFor(history, size(), history.size(), m_text);
    foldRecords(history, size(), history.size(), m_text, m_starts, stopped);
    noteLast(history);
}

void Index::update(const RecordList &history, const std::function<bool()> &stopped, int chunks)
{
    follow(history);
    const qsizetype first = size();
    const qsizetype count = history.size() - first;
    chunks = int(std::clamp<qsizetype>(chunks, 1, std::max<qsizetype>(count, 1)));
    if (chunks == 1) {
        update(history, stopped);
        return;
    }
    const auto shared = std::make_shared<Runs>();
    shared->history = &history;
    shared->runs.resize(size_t(chunks - 1));
    const auto boundary = [&](int k) { return first + count * k / chunks; };
    for (int k = 1; k < chunks; ++k) {
        shared->runs[size_t(k - 1)].from = boundary(k);
        shared->runs[size_t(k - 1)].to = boundary(k + 1);
    }
    // Threads of their own rather than the pool's: the pool may be busy, and this thread takes
    // any run none of them has started.
    std::vector<std::thread> helpers;
    for (int k = 1; k < chunks; ++k) {
        try {
            helpers.emplace_back([shared] { shared->work(); });
        } catch (const std::system_error &) {
            break;
        }
    }
    // The first run straight into the index, which has room for all of them, saving a copy of
    // it; the caller's `stopped` tells the others.
    reserveFor(history, first, history.size(), m_text);
    m_starts.reserve(size_t(history.size()));
    const auto stoppedHere = [&] {
        if (stopped && stopped())
            shared->stop = true;
        return shared->stop.load();
    };
    const qsizetype head = foldRecords(history, first, boundary(1), m_text, m_starts, stoppedHere);
    if (stoppedHere())
        shared->stop = true;
    shared->work();
    {
        std::unique_lock lock(shared->mutex);
        while (shared->done < shared->runs.size()) {
            shared->allDone.wait_for(lock, std::chrono::milliseconds(5));
            if (!shared->stop && stopped) {
                lock.unlock();
                stoppedHere();
                lock.lock();
            }
        }
    }
    for (std::thread &helper : helpers)
        helper.join(); // each has no run left
    // End to end in order, up to the first run cut short: the folded records stay a prefix of
    // the history.
    bool whole = head == boundary(1) - first;
    for (Runs::Run &run : shared->runs) {
        if (!whole)
            break;
        const qsizetype base = m_text.size();
        for (qsizetype k = 0; k < run.folded; ++k)
            m_starts.push_back(base + run.starts[size_t(k)]);
        m_text.append(run.text);
        whole = run.folded == run.to - run.from;
        run.text = {};
    }
    noteLast(history);
}

QByteArray Index::folded(qsizetype i) const
{
    const qsizetype end = size_t(i) + 1 < m_starts.size() ? m_starts[size_t(i) + 1] : m_text.size();
    return m_text.mid(m_starts[size_t(i)], end - m_starts[size_t(i)] - 1);
}

std::vector<bool> Index::recordsWith(const QByteArray &word, const std::vector<bool> &among) const
{
    const size_t records = std::min(m_starts.size(), among.size());
    std::vector<bool> out(m_starts.size(), false);
    const char *base = m_text.constData();
    const char *end = base + m_text.size();
    const auto startOf = [&](size_t r) { return base + m_starts[r]; };
    size_t record = 0;
    // From one record still in question to the next: one search runs over the texts between,
    // and a hit in a record that is out of the running moves on to the next one that is in.
    while (true) {
        while (record < records && !among[record])
            ++record;
        if (record >= records)
            break;
        const char *hit = find(startOf(record), end, word);
        if (!hit)
            break;
        const qsizetype at = hit - base;
        while (record + 1 < m_starts.size() && m_starts[record + 1] <= at)
            ++record;
        if (record < records && among[record])
            out[record] = true;
        ++record;
    }
    return out;
}

int foldRuns(qsizetype records)
{
    return records >= 4096 ? std::clamp(QThread::idealThreadCount(), 1, 4) : 1;
}

QFuture<Index> indexInBackground(RecordList history, Index from)
{
    // QThreadPool takes a copyable task; the promise is shared with it.
    auto promise = std::make_shared<QPromise<Index>>();
    QFuture<Index> future = promise->future();
    promise->start();
    PoolTask::start([promise, history = std::move(history), index = std::move(from)]() mutable {
        index.update(history, [&] { return promise->isCanceled(); }, foldRuns(index.pending(history)));
        history = {};
        if (!promise->isCanceled())
            promise->addResult(std::move(index));
        promise->finish();
    });
    return future;
}

std::vector<bool> matching(const RecordList &history, const Index &index, const Filter &filter)
{
    const qsizetype n = std::min(history.size(), index.size());
    std::vector<bool> out(size_t(history.size()), false);
    for (qsizetype i = 0; i < n; ++i) {
        const StoredRecord &r = history.at(i);
        out[size_t(i)] = (filter.subject.isEmpty() || r.subject() == filter.subject)
            && (!filter.verdict || r.verdict() == *filter.verdict);
    }
    // The word with the rarest letters first: it rules out the most, and the others are then
    // looked for only in what is left.
    QList<QByteArray> words = queryBytes(filter.words);
    const auto rarity = [](const QByteArray &w) {
        int least = 27;
        for (char c : w)
            least = std::min(least, commonness(c));
        return least;
    };
    std::stable_sort(words.begin(), words.end(), [&](const QByteArray &a, const QByteArray &b) { return rarity(a) < rarity(b); });
    for (const QByteArray &word : words) {
        out = index.recordsWith(word, out);
        out.resize(size_t(history.size()), false);
    }
    return out;
}

}
