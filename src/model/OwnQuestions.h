#pragma once

#include "Question.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// The user's own subjects: each <name>.json in one folder is a subject of that name, a JSON
// array of question strings as in the shipped bank. A question's id is made from its wording
// (QuestionKey::ownId), so that an edit of the file leaves every answer with the question it
// answered. A file comes in through an import, which checks it whole and writes it in one step,
// or by hand.
namespace OwnQuestions {

inline constexpr int longestQuestion = 500;
// More than anyone writes by hand; a file this big is not a list of questions, to import or to load.
inline constexpr qint64 largestFile = 4 * 1024 * 1024;

// Letters, digits, - and _ only, and not one of the shipped subjects in any case (the panel
// would show the two as one).
bool isValidName(const QString &name);
// Whether two subject names differ in case only.
bool sameName(const QString &a, const QString &b);
// The name with - and _ as spaces: "word-roots" shows as "word roots".
QString displayName(const QString &name);

// What a folder holds: the questions of every file that read, their subjects in name order,
// and the files passed over.
struct Folder
{
    QList<Question> questions;
    QStringList subjects;
    QStringList refusedNames; // file names that are not subject names
    QStringList sameNames;    // file names whose subject differs from an earlier one's in case only
    QStringList malformed;    // paths of files that are not a JSON array of strings
    QStringList tooBig;       // paths of files larger than largestFile
    bool operator==(const Folder &) const = default;
};
// Blank questions are left out, and a repeated one counts once.
Folder load(const QString &folder);
// The questions of a file's bytes as the loader reads them; nothing when they are not a JSON
// array of strings. A UTF-8 byte order mark before it is passed over.
std::optional<QStringList> decode(QByteArrayView bytes);

// Why a file cannot be imported. line: 1-based, of the file's text (for a JSON array, the line
// its string starts on); item: 1-based, of a JSON array (0 for plain text); otherLine and
// otherItem: where the question a duplicate repeats is.
struct Problem
{
    enum Kind {
        Unreadable, TooBig, NotUtf8, NotJson, NotStrings, BadEscape, Empty, TooLong, Duplicate, NoQuestions,
        Exported, Columns, BadName, SameName, Unwritable
    };
    Kind kind = Unreadable;
    int line = 0;
    int otherLine = 0;
    int item = 0;
    int otherItem = 0;
    QString detail; // the name refused or met, or the system's reason
    bool operator==(const Problem &) const = default;
};

// The questions of an import's bytes, after a UTF-8 byte order mark: a JSON array of strings,
// read as the loader reads it, or plain text with one question per line (blank lines after the
// last one aside). Each is trimmed, non-empty, at most longestQuestion characters, and none
// repeats another (case and spacing aside). An export of answers (Anki's headers, the CSV's
// header, columns parted by tabs) is not a file of questions.
std::variant<QStringList, Problem> check(QByteArrayView bytes);

// The subject a file imports as: its name without the suffix.
QString nameOf(const QString &sourcePath);

// Reads and checks sourcePath and writes its questions as <folder>/<name>.json (nameOf); an own
// subject of that name is replaced, one whose name differs in case only is not. On a problem
// nothing is written. The subject's name when it worked.
std::variant<QString, Problem> import(const QString &sourcePath, const QString &folder);

// Takes the subject's file out of the folder; false, with the system's reason, when it stays.
bool remove(const QString &name, const QString &folder, QString *reason = nullptr);

}
