#pragma once

#include "Question.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// The user's own subjects: each <name>.json in one folder is a subject of that name, a JSON
// array of question strings as in the shipped bank, its ids <name>:<index>. A file comes in
// through an import, which checks it whole and writes it in one step, or by hand.
namespace OwnQuestions {

inline constexpr int longestQuestion = 500;

// Letters, digits, - and _ only, and not one of the shipped subjects.
bool isValidName(const QString &name);
// The name with - and _ as spaces: "word-roots" shows as "word roots".
QString displayName(const QString &name);

// What a folder holds: the questions of every file that read, their subjects in name order,
// and the files passed over.
struct Folder
{
    QList<Question> questions;
    QStringList subjects;
    QStringList refusedNames; // file names that are not subject names
    QStringList malformed;    // paths of files that are not a JSON array of strings
};
Folder load(const QString &folder);

// Why a file cannot be imported. line: 1-based, of the file's text (for a JSON array, the line
// its string starts on); otherLine: the earlier line a duplicate repeats.
struct Problem
{
    enum Kind { Unreadable, TooBig, NotUtf8, NotJson, NotStrings, Empty, TooLong, Duplicate, NoQuestions, BadName, Unwritable };
    Kind kind = Unreadable;
    int line = 0;
    int otherLine = 0;
    QString detail; // the name refused, or the system's reason
    bool operator==(const Problem &) const = default;
};

// The questions of an import's bytes: a JSON array of strings, or plain text with one question
// per line (blank lines left out). Each is trimmed, non-empty, at most longestQuestion
// characters, and none repeats another (case and spacing aside).
std::variant<QStringList, Problem> check(QByteArrayView bytes);

// Reads and checks sourcePath and writes its questions as <folder>/<name>.json, the name being
// the source's without its suffix; an own subject of that name is replaced. On a problem
// nothing is written. The subject's name when it worked.
std::variant<QString, Problem> import(const QString &sourcePath, const QString &folder);

}
