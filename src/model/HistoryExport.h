#pragma once

#include "AnswerRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

// The history in forms other programs read: Markdown to keep, CSV for a spreadsheet, JSON for
// scripts. Pure functions of the records, so pondlyctl and the panel write the same files.
namespace HistoryExport {

enum class Format { Markdown, Csv, Json, Anki };

// "markdown", "csv", "json" or "anki".
std::optional<Format> formatFromName(QStringView name);
QString formatName(Format format);

// The local date and time of an instant (Unix milliseconds). The system's local time, as the
// day key uses it, unless a test hands in a fixed zone.
using LocalTime = std::function<QDateTime(qint64 unixMSecs)>;
QDateTime systemLocalTime(qint64 unixMSecs);

// A record's date as ISO 8601 with its local offset ("2026-12-21T09:30:00+01:00"), to the
// second or, with withMSecs, the millisecond. Empty for a date that a four-digit year cannot
// write (the file may hold any number).
QString isoDate(double date, const LocalTime &local, bool withMSecs = false);

// A title line, then one section per local day, newest first; in it each record in the order
// answered, with its subject, question, the answer quoted and its verdict. Its words are in
// the language of the translator installed (context "HistoryExport").
QByteArray markdown(const QList<AnswerRecord> &history, const LocalTime &local = systemLocalTime);

// RFC 4180 with CRLF line ends, UTF-8, the header "date,subject,id,question,answer,verdict,remember"
// (remember: the model's line to remember, empty without a grade),
// one row per record, oldest first, dates to the millisecond as in the JSON. A field that a spreadsheet would run as a formula gets a
// leading "'".
QByteArray csv(const QList<AnswerRecord> &history, const LocalTime &local = systemLocalTime);

// An array of records, oldest first, each with every member: dates in ISO 8601 to the
// millisecond (null when unknown), "verdict" the stored name, or null when there is none, and
// "grade" as the state file keeps it, or null.
QByteArray json(const QList<AnswerRecord> &history, const LocalTime &local = systemLocalTime);

// A text file Anki's import reads without asking anything: its header lines (tab separated,
// plain text, the Basic note type, the deck "Pondly", tags in the third column), then one note
// per question (the same wording: Anki keys a note by its front), in the order first answered:
// the question; the latest answer (and the model's line to remember) with its verdict and date ("Missed · 8 Jan 2027", in the
// language of the translator installed), the earlier ones below it, newest first; and as tags
// the subject and the latest verdict. A field holding a tab, a line break or a quote is quoted,
// its quotes doubled, as Anki reads it.
QByteArray anki(const QList<AnswerRecord> &history, const LocalTime &local = systemLocalTime);

// The notes of that file, one per question, before they are written out.
struct AnkiNote
{
    QString front;
    QString back;
    QStringList tags;
};
QList<AnkiNote> ankiNotes(const QList<AnswerRecord> &history, const LocalTime &local = systemLocalTime);

QByteArray write(Format format, const QList<AnswerRecord> &history, const LocalTime &local = systemLocalTime);

}
