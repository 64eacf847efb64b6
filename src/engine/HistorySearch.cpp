/*
 * Decides which past answers a filter lets through. Stored text and query words go through the
 * same fold, so a plain substring test can compare them. Index keeps the folded texts and matching
 * reads them by position, so update has to run on the same history first.
 */
#include "HistorySearch.h"

#include <QRegularExpression>
#include <algorithm>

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

}

QString fold(const QString &text)
{
    // ASCII has no marks to strip, so lowercasing alone gives the same result as the longer path.
    if (isAscii(text))
        return text.toLower();
    // "É" becomes "E" and a combining acute; the loop drops the mark and the case folding at the
    // end gives "e".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        const QString spelt = spelledOut(c);
        if (!spelt.isEmpty())
            out += spelt;
        else
            out += c;
    }
    return out.toCaseFolded();
}

QStringList queryWords(const QString &words)
{
    QStringList list = fold(words).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Longest first, so a containing word is already kept when a shorter one comes up; the second
    // key puts equal words side by side, as std::unique needs. "art start art" sorts to start,
    // art, art and ends as just start.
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

void Index::update(const QList<AnswerRecord> &history)
{
    // Only the record at the old end is compared, by date and id.
    const size_t had = m_folded.size();
    const bool extends = size_t(history.size()) >= had
        && (had == 0 || (history.at(qsizetype(had) - 1).date == m_lastDate && history.at(qsizetype(had) - 1).id == m_lastId));
    if (!extends)
        m_folded.clear();
    m_folded.reserve(size_t(history.size()));
    for (qsizetype i = qsizetype(m_folded.size()); i < history.size(); ++i) {
        const AnswerRecord &r = history.at(i);
        m_folded.push_back(fold(r.question + QLatin1Char('\n') + r.answer));
    }
    if (!history.isEmpty()) {
        m_lastDate = history.last().date;
        m_lastId = history.last().id;
    }
}

bool matches(const AnswerRecord &record, const QString &folded, const QStringList &words, const Filter &filter)
{
    if (!filter.subject.isEmpty() && record.subject != filter.subject)
        return false;
    if (filter.verdict && record.verdict != *filter.verdict)
        return false;
    // With no words this is true, so subject and verdict alone decide.
    return std::all_of(words.cbegin(), words.cend(), [&](const QString &w) { return folded.contains(w); });
}

std::vector<bool> matching(const QList<AnswerRecord> &history, const Index &index, const Filter &filter)
{
    const QStringList words = queryWords(filter.words);
    std::vector<bool> out(size_t(history.size()), false);
    // Records beyond the end of the index stay unmatched.
    const qsizetype n = std::min(history.size(), index.size());
    for (qsizetype i = 0; i < n; ++i)
        out[size_t(i)] = matches(history.at(i), index.folded(i), words, filter);
    return out;
}

}
