#pragma once

#include "AnswerRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>

#include <optional>
#include <utility>

// Members of the file this version does not know (a newer version's), in the order read: each
// name as the file escapes it and its value's JSON text as it stands. Written back unchanged.
using UnknownMembers = QList<std::pair<QByteArray, QByteArray>>;

// One record of the history as memory keeps it: what the day, revisits and progress read as
// values, and the two long texts as the file holds them (JSON-escaped UTF-8, without quotes).
// A save copies those bytes as they are, and only what shows a text decodes it. A long history
// answers each bank question many times, so the question (id, subject and wording) is one
// shared block, and the members few records have are behind one pointer: a record is small
// beside its answer's text.
class StoredRecord
{
public:
    // What every record of one question holds alike; never changed once made.
    struct Asked : QSharedData
    {
        Asked(QString id, QString subject, QByteArray questionJson)
            : id(std::move(id)), subject(std::move(subject)), questionJson(std::move(questionJson)) {}
        QString id;
        QString subject;
        QByteArray questionJson;
    };
    using SharedAsked = QExplicitlySharedDataPointer<const Asked>;

    StoredRecord() = default;
    explicit StoredRecord(const AnswerRecord &record);
    // From the decoder: the texts already escaped as the encoder writes them.
    StoredRecord(SharedAsked asked, QByteArray answerJson, double date, Verdict verdict, UnknownMembers unknown = {});
    StoredRecord(QString id, QString subject, QByteArray questionJson, QByteArray answerJson, double date,
                 Verdict verdict, UnknownMembers unknown = {});

    const QString &id() const { return asked().id; }
    const QString &subject() const { return asked().subject; }
    double date() const { return m_date; }
    Verdict verdict() const { return m_verdict; }
    // A verdict of this version's replaces one it did not know. verdictDate: when it was given
    // (seconds since 2001, like date), so that two machines' verdicts on one answer settle alike.
    void setVerdict(Verdict verdict, std::optional<double> verdictDate = std::nullopt);
    const std::optional<double> &verdictDate() const { return rare().verdictDate; }
    // The machine the answer was made on, when it was made on another one; empty: this one.
    const QString &device() const { return rare().device; }
    void setDevice(const QString &device);
    const UnknownMembers &unknownMembers() const { return rare().unknown; }
    // A model's verdict on the answer. Kept among the members as its JSON text, as a version
    // that does not know grades keeps it too, so a file reads and writes alike in both.
    std::optional<Grade> grade() const;
    void setGrade(const std::optional<Grade> &grade);

    QString question() const;
    QString answer() const;
    AnswerRecord toRecord() const;

    const QByteArray &questionJson() const { return asked().questionJson; }
    const QByteArray &answerJson() const { return m_answerJson; }
    // The question's shared block, for another record of the same question.
    const SharedAsked &sharedAsked() const { return m_asked; }

    // The same answer: a record is known by its id and date wherever it was made.
    bool sameAnswerAs(const StoredRecord &other) const { return m_date == other.m_date && id() == other.id(); }
    friend bool operator==(const StoredRecord &a, const StoredRecord &b)
    {
        return a.sameAnswerAs(b) && a.m_verdict == b.m_verdict && a.subject() == b.subject()
            && a.questionJson() == b.questionJson() && a.m_answerJson == b.m_answerJson
            && a.unknownMembers() == b.unknownMembers() && a.verdictDate() == b.verdictDate()
            && a.device() == b.device();
    }

private:
    struct Rare : QSharedData
    {
        UnknownMembers unknown;
        QString device;
        std::optional<double> verdictDate;
        bool isEmpty() const { return unknown.isEmpty() && device.isEmpty() && !verdictDate; }
    };
    const Asked &asked() const;
    const Rare &rare() const;
    // The rare members to change; dropped again once they are all empty.
    Rare &rareForChange();
    void dropRareIfEmpty();

    SharedAsked m_asked;
    QByteArray m_answerJson;
    QSharedDataPointer<Rare> m_rare;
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
// What the escaped text stands for; a lone surrogate escape reads as U+FFFD, and a U+FEFF that
// begins it stays. Every reader of the state file's texts decodes through these, so that one
// text reads alike wherever it shows.
QString unescaped(QByteArrayView json);
QByteArray unescapedUtf8(QByteArrayView json);
// One escape, p just past its backslash (and before end): the character it stands for and where
// it ends. A \u escape cut short or a lone surrogate stands for U+FFFD (what follows is read as
// it stands); an escape JSON does not know stands for the byte after the backslash (unknown).
struct Escape
{
    char32_t codePoint;
    const char *end;
    bool unknown = false;
};
Escape readEscape(const char *p, const char *end);
}
