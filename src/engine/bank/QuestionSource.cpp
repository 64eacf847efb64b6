/*
 * Joins the shipped bank and the user's own questions into one list and narrows it by the subjects
 * turned off. m_shippedBank and m_own hold the two parts as read; setBank() combines them into the
 * m_bank and m_subjects that callers see. The constructor loads everything without a signal, while
 * reload() and setSubjectOn() send aboutToChange before the visible state moves and the change
 * signals after it. leavesQuestions() backs the subject decisions, so an off list that would leave
 * nothing to ask is ignored as a whole.
 */
#include "engine/bank/QuestionSource.h"

#include "model/QuestionBank.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

QString QuestionSource::offKey()
{
    return QStringLiteral("subjects/off");
}

QuestionSource::QuestionSource(Folders folders, const QVariant &offAtStart, QObject *parent)
    : QObject(parent)
    , m_folders(std::move(folders))
{
    for (const QString &folder : std::as_const(m_folders.bank)) {
        // Cleaned before comparing, so "/x/bank" and "/x/bank/" count as one folder, which keeps
        // its first place in the search order.
        const QString clean = folder.isEmpty() ? folder : QDir::cleanPath(folder);
        if (!clean.isEmpty() && !m_bankFolders.contains(clean))
            m_bankFolders.append(clean);
    }
    readSubjectsOff(offAtStart);
    m_shippedBank = loadBank();
    loadOwnQuestions();
    setBank();
}

bool QuestionSource::leavesQuestions(const QSet<QString> &off) const
{
    // With no questions loaded the subject names stand in for them: one subject outside off is
    // enough, and an empty subject list gives false.
    if (m_bank.isEmpty())
        return !std::all_of(m_subjects.cbegin(), m_subjects.cend(), [&off](const QString &s) { return off.contains(s); });
    return std::any_of(m_bank.cbegin(), m_bank.cend(), [&off](const Question &q) { return !off.contains(q.subject); });
}

bool QuestionSource::isSubjectOn(const QString &subject) const
{
    // A list that leaves nothing to ask (a hand edit) is not followed.
    return !m_off.contains(subject) || !leavesQuestions(m_off);
}

bool QuestionSource::canTurnOff(const QString &subject) const
{
    QSet<QString> off = m_off;
    off.insert(subject);
    return isSubjectOn(subject) && leavesQuestions(off);
}

bool QuestionSource::setSubjectOn(const QString &subject, bool on)
{
    if (!m_subjects.contains(subject))
        return false;
    // A copy, so that a refusal leaves m_off as it was. Names in m_off that are not among the
    // present subjects are carried along and written back.
    QSet<QString> off = m_off;
    if (on)
        off.remove(subject);
    else
        off.insert(subject);
    // This can refuse turning on as well. If A, B and C make up the whole bank and are all off,
    // the list is ignored; turning A on succeeds if A has questions, and from then on B and C
    // really are off.
    if (!leavesQuestions(off))
        return false;
    if (off == m_off)
        return true;
    Q_EMIT aboutToChange();
    m_off = std::move(off);
    if (!m_folders.settings.isEmpty()) {
        // A QSet has no fixed order; sorting gives the same text for the same set.
        QStringList names(m_off.cbegin(), m_off.cend());
        names.sort();
        QSettings settings(m_folders.settings, QSettings::IniFormat);
        settings.setValue(offKey(), names.join(QLatin1Char(',')));
        settings.sync();
    }
    Q_EMIT subjectsChanged();
    return true;
}

QSet<QString> QuestionSource::offSubjects() const
{
    QSet<QString> off;
    for (const QString &subject : m_off) {
        if (!isSubjectOn(subject))
            off.insert(subject);
    }
    return off;
}

void QuestionSource::readSubjectsOff(const QVariant &value)
{
    // QSettings reads an unquoted "a,b" as a list, a quoted one as one string.
    const QStringList names = value.typeId() == QMetaType::QStringList ? value.toStringList()
                                                                       : value.toString().split(QLatin1Char(','));
    // An unset value becomes one empty name, which is skipped, so nothing is off.
    for (const QString &name : names) {
        if (!name.trimmed().isEmpty())
            m_off.insert(name.trimmed());
    }
}

QList<Question> QuestionSource::pickable() const
{
    if (m_off.isEmpty() || !leavesQuestions(m_off))
        return m_bank;
    QList<Question> on;
    for (const Question &q : m_bank) {
        if (!m_off.contains(q.subject))
            on.append(q);
    }
    return on;
}

std::variant<QString, OwnQuestions::Problem> QuestionSource::importQuestions(const QString &path)
{
    if (m_folders.own.isEmpty()) {
        OwnQuestions::Problem nowhere;
        nowhere.kind = OwnQuestions::Problem::Unwritable;
        return nowhere;
    }
    std::variant<QString, OwnQuestions::Problem> imported = OwnQuestions::import(path, m_folders.own);
    if (std::holds_alternative<QString>(imported))
        reload();
    return imported;
}

QList<Question> QuestionSource::loadBank()
{
    QStringList skipped;
    QList<Question> bank = QuestionBank::load(m_bankFolders, &skipped);
    for (const QString &path : std::as_const(skipped)) {
        if (!m_reportedBankFiles.contains(path)) {
            m_reportedBankFiles.insert(path);
            QuestionBank::warnSkipped(path);
        }
    }
    return bank;
}

bool QuestionSource::loadOwnQuestions()
{
    if (m_folders.own.isEmpty())
        return false;
    // What the files look like, so that an unchanged folder is not read again every minute.
    QByteArray look;
    const QFileInfoList files = QDir(m_folders.own).entryInfoList({QStringLiteral("*.json")},
                                                                 QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : files) {
        look += info.fileName().toUtf8() + '\0' + QByteArray::number(info.size()) + '\0'
            + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '\n';
    }
    // m_ownLook is null only until the first read, so that read happens even for an empty folder,
    // whose look is empty too.
    if (!m_ownLook.isNull() && look == m_ownLook)
        return false;
    // Stored as empty but not null when there are no files; otherwise an empty folder would pass
    // for one never read and be loaded at each call.
    m_ownLook = look.isNull() ? QByteArray("") : look;
    OwnQuestions::Folder own = OwnQuestions::load(m_folders.own);
    for (const QString &path : std::as_const(own.malformed)) {
        if (!m_reportedBankFiles.contains(path)) {
            m_reportedBankFiles.insert(path);
            QuestionBank::warnSkipped(path);
        }
    }
    // A file saved again with the same content has a new time and is read again, yet counts as no
    // change here.
    const bool changed = own.questions != m_own.questions || own.subjects != m_own.subjects
        || own.refusedNames != m_own.refusedNames || own.malformed != m_own.malformed;
    m_own = std::move(own);
    return changed;
}

void QuestionSource::setBank()
{
    m_bank = m_shippedBank + m_own.questions;
    m_subjects = QuestionBank::subjects() + m_own.subjects;
}

bool QuestionSource::reload()
{
    bool changed = false;
    // A shipped bank that loaded is kept; an empty one is looked for again.
    if (m_shippedBank.isEmpty()) {
        m_shippedBank = loadBank();
        changed = !m_shippedBank.isEmpty();
    }
    // loadOwnQuestions() stands on the left so that it runs even when the shipped bank has just
    // loaded; the other way round, || would skip it.
    changed = loadOwnQuestions() || changed;
    if (!changed)
        return false;
    // The parts are already new here, but bank() and subjects() still give the old lists until
    // setBank(), so a listener can compare before and after.
    Q_EMIT aboutToChange();
    setBank();
    Q_EMIT bankChanged();
    Q_EMIT subjectsChanged();
    return true;
}
