/*
 * Turns a history stored oldest first into list rows that run newest first, by counting each row
 * back from the end of m_history. New records come in through setHistory, which compares the new
 * list with the one held and then resets, inserts rows at the top or reports changed verdicts, so
 * an appended record need not cost a reset. Reading goes through record(), from which data() takes
 * one value per role.
 */
#include "popover/history/HistoryModel.h"

#include "popover/DateText.h"
#include "popover/SubjectNames.h"
#include "popover/screens/VerdictChoice.h"


namespace {
bool sameRecord(const StoredRecord &a, const StoredRecord &b)
{
    return a.sameAnswerAs(b) && a.answerJson() == b.answerJson() && a.questionJson() == b.questionJson()
        && a.subject() == b.subject();
}
}

HistoryModel::HistoryModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void HistoryModel::setHistory(const RecordList &history, bool restart)
{
    const qsizetype had = m_history.size();
    // Only the last record held is compared with its counterpart. The size test comes first so
    // that at(had - 1) exists, and had == 0 keeps last() off an empty list.
    const bool extends = history.size() >= had && (had == 0 || sameRecord(history.at(had - 1), m_history.last()));
    // Sent before the reset, so receivers still find the old records here.
    if (!extends)
        Q_EMIT historyReplaced();
    if (!extends || restart) {
        beginResetModel();
        m_history = history;
        endResetModel();
        return;
    }
    // A verdict given elsewhere (another machine's, by sync) changes a card in place.
    qsizetype oldest = -1, newest = -1;
    // Must run before m_history is replaced, as the old verdicts are read from it.
    history.forEachVerdictChange(m_history, had, [&](qsizetype i) {
        oldest = oldest < 0 ? i : oldest;
        newest = i;
    });
    if (history.size() > had) {
        // New records are new rows at the top, shown at once.
        const qsizetype added = history.size() - had;
        beginInsertRows(QModelIndex(), 0, int(added - 1));
        m_history = history;
        endInsertRows();
    } else {
        m_history = history;
    }
    if (oldest >= 0) {
        const qsizetype size = m_history.size();
        // Indexes turn round into rows: with 5 records and changes at 1 and 3, rows 1 to 3 are
        // reported, row 2 included.
        Q_EMIT dataChanged(index(int(size - 1 - newest)), index(int(size - 1 - oldest)),
                           {VerdictRole, Qt::AccessibleTextRole});
    }
}

const StoredRecord &HistoryModel::record(int row) const
{
    return m_history.at(m_history.size() - 1 - row);
}

int HistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_history.size());
}

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const StoredRecord &r = record(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case QuestionRole:
        return r.question();
    case SubjectRole:
        return r.subject();
    case DateRole:
        return r.date();
    case AnswerRole:
        return r.answer();
    case RecordIndexRole:
        return int(m_history.size() - 1 - index.row());
    case VerdictRole:
        return int(r.verdict());
    case Qt::AccessibleTextRole:
    {
        // What a screen reader reads for the card: subject, day, verdict, question and answer.
        const QString subject = SubjectNames::displayName(r.subject());
        const QString day = DateText::abbreviatedDate(DateText::fromReferenceDate(r.date()));
        // One arg() call fills all places at once, so a "%1" inside a question stays as written.
        if (r.verdict() == Verdict::None)
            return tr("%1, %2: %3 — %4").arg(subject, day, r.question(), r.answer());
        return tr("%1, %2, %3: %4 — %5").arg(subject, day, VerdictButton::label(r.verdict()), r.question(), r.answer());
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> HistoryModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(SubjectRole, "subject");
    names.insert(DateRole, "date");
    names.insert(QuestionRole, "question");
    names.insert(AnswerRole, "answer");
    names.insert(RecordIndexRole, "recordIndex");
    names.insert(VerdictRole, "verdict");
    return names;
}
