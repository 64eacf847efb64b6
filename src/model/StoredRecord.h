#pragma once

#include "AnswerRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Members of the file this version does not know (a newer version's), in the order read: each
// name as the file escapes it and its value's JSON text as it stands. Written back unchanged.
using UnknownMembers = QList<std::pair<QByteArray, QByteArray>>;

// One record of the history as memory keeps it: what the day, revisits and progress read as
// values, and the two long texts as the file holds them (JSON-escaped UTF-8, without quotes).
// A save copies those bytes as they are, and only what shows a text decodes it.
class StoredRecord
{
public:
    StoredRecord() = default;
    explicit StoredRecord(const AnswerRecord &record);
    // From the decoder: the texts already escaped as the encoder writes them.
    StoredRecord(QString id, QString subject, QByteArray questionJson, QByteArray answerJson, double date,
                 Verdict verdict, UnknownMembers unknown = {});

    const QString &id() const { return m_id; }
    const QString &subject() const { return m_subject; }
    double date() const { return m_date; }
    Verdict verdict() const { return m_verdict; }
    // A verdict of this version's replaces one it did not know. verdictDate: when it was given
    // (seconds since 2001, like date), so that two machines' verdicts on one answer settle alike.
    void setVerdict(Verdict verdict, std::optional<double> verdictDate = std::nullopt);
    const std::optional<double> &verdictDate() const { return m_verdictDate; }
    // The machine the answer was made on, when it was made on another one; empty: this one.
    const QString &device() const { return m_device; }
    void setDevice(const QString &device) { m_device = device; }
    const UnknownMembers &unknownMembers() const { return m_unknown; }

    QString question() const;
    QString answer() const;
    AnswerRecord toRecord() const;

    const QByteArray &questionJson() const { return m_questionJson; }
    const QByteArray &answerJson() const { return m_answerJson; }

    // The same answer: a record is known by its id and date wherever it was made.
    bool sameAnswerAs(const StoredRecord &other) const { return m_date == other.m_date && m_id == other.m_id; }
    friend bool operator==(const StoredRecord &a, const StoredRecord &b)
    {
        return a.sameAnswerAs(b) && a.m_verdict == b.m_verdict && a.m_subject == b.m_subject
            && a.m_questionJson == b.m_questionJson && a.m_answerJson == b.m_answerJson && a.m_unknown == b.m_unknown
            && a.m_verdictDate == b.m_verdictDate && a.m_device == b.m_device;
    }

private:
    QString m_id;
    QString m_subject;
    QByteArray m_questionJson;
    QByteArray m_answerJson;
    UnknownMembers m_unknown;
    QString m_device;
    std::optional<double> m_verdictDate;
    double m_date = 0;
    Verdict m_verdict = Verdict::None;
};

namespace JsonText {
// A text as the state file writes it inside quotes: UTF-8, with '"', '\\' and control characters
// escaped. A lone surrogate is written as '?', as QString::toUtf8 writes it.
void appendEscaped(QByteArray &out, QStringView text);
// The same at p, which has room for maxEscapedPerUnit bytes per UTF-16 unit; returns the end.
inline constexpr qsizetype maxEscapedPerUnit = 6;
char *writeEscaped(char *p, QStringView text);
QByteArray escaped(QStringView text);
// The same from UTF-8 that is already unescaped (as a JSON parser hands it out).
void appendEscapedUtf8(QByteArray &out, QByteArrayView utf8);
// What the escaped text stands for; a lone surrogate escape reads as U+FFFD.
QString unescaped(QByteArrayView json);
}
