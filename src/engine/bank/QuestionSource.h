#pragma once

// bank/: the questions a day draws from: the shipped bank, the user's own, which subjects are on.

#include "model/OwnQuestions.h"
#include "model/Question.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <variant>

// Every question Pondly can ask: the shipped subjects' from the bank folders and the user's own
// from their folder, and which subjects are on (kept in the settings file as "subjects/off").
// Nothing of it is in the state file, so it has no modified(): a change is said by bankChanged
// or subjectsChanged.
class QuestionSource : public QObject
{
    Q_OBJECT

public:
    struct Folders
    {
        QStringList bank;   // looked in in order; the first that holds questions counts
        QString own;        // the user's own <subject>.json files; none: no own subjects
        QString settings;   // the INI file of "subjects/off"; none: all subjects on
    };

    // Reads the bank and the own questions at once; offAtStart: the settings' "subjects/off" as
    // the start read them.
    QuestionSource(Folders folders, const QVariant &offAtStart, QObject *parent = nullptr);
    static QString offKey();

    // Every question of the shipped subjects and the user's own, on or off.
    const QList<Question> &bank() const { return m_bank; }
    bool bankEmpty() const { return m_bank.isEmpty(); }
    // The folders looked in, in order, without repeats.
    const QStringList &bankFolders() const { return m_bankFolders; }
    // The questions of the subjects that are on: what every pick draws from.
    QList<Question> pickable() const;

    // The shipped ten, then the user's own in name order.
    const QStringList &subjects() const { return m_subjects; }
    // Whether the day's choice takes from the subject; at least one subject with questions stays on.
    bool isSubjectOn(const QString &subject) const;
    // Whether it is on and turning it off leaves questions to ask.
    bool canTurnOff(const QString &subject) const;
    // false, changing nothing, when it would leave no question on. Kept in the settings at once.
    bool setSubjectOn(const QString &subject, bool on);
    // The subjects that are off and followed (none when every one is).
    QSet<QString> offSubjects() const;

    // The own-question files passed over at the last look: names that are not subject names,
    // and paths of files that did not read.
    const QStringList &refusedOwnFiles() const { return m_own.refusedNames; }
    const QStringList &malformedOwnFiles() const { return m_own.malformed; }
    const QString &ownQuestionsFolder() const { return m_folders.own; }
    // Imports a file of questions as an own subject (OwnQuestions::import) and takes it in at once.
    std::variant<QString, OwnQuestions::Problem> importQuestions(const QString &path);

    // Looks again: an empty shipped bank is looked for, the own folder read when its files
    // changed. bankChanged and subjectsChanged follow a change; true when there was one.
    bool reload();

Q_SIGNALS:
    // Sent immediately before the bank or the subjects change.
    void aboutToChange();
    // The bank was empty and has loaded, or the own questions changed.
    void bankChanged();
    // The subjects, or which of them are on, changed.
    void subjectsChanged();

private:
    QList<Question> loadBank();
    bool loadOwnQuestions();
    void setBank();
    bool leavesQuestions(const QSet<QString> &off) const;
    void readSubjectsOff(const QVariant &value);

    Folders m_folders;
    QStringList m_bankFolders;
    QList<Question> m_bank;
    QList<Question> m_shippedBank;
    OwnQuestions::Folder m_own;
    QByteArray m_ownLook; // the folder's names, sizes and times at the last read
    QStringList m_subjects;
    QSet<QString> m_off;
    QSet<QString> m_reportedBankFiles; // said once, not at every retry
};
