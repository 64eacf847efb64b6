#include "popover/SubjectNames.h"

#include "model/OwnQuestions.h"

#include <QCoreApplication>
#include <QHash>

namespace SubjectNames {

QString displayName(const QString &subject)
{
    static const QHash<QString, const char *> names = {
        {QStringLiteral("biology"), QT_TRANSLATE_NOOP("SubjectNames", "Biology")},
        {QStringLiteral("history"), QT_TRANSLATE_NOOP("SubjectNames", "History")},
        {QStringLiteral("philosophy"), QT_TRANSLATE_NOOP("SubjectNames", "Philosophy")},
        {QStringLiteral("religion"), QT_TRANSLATE_NOOP("SubjectNames", "Religion")},
        {QStringLiteral("finance"), QT_TRANSLATE_NOOP("SubjectNames", "Finance")},
        {QStringLiteral("economics"), QT_TRANSLATE_NOOP("SubjectNames", "Economics")},
        {QStringLiteral("markets"), QT_TRANSLATE_NOOP("SubjectNames", "Markets")},
        {QStringLiteral("physics"), QT_TRANSLATE_NOOP("SubjectNames", "Physics")},
        {QStringLiteral("psychology"), QT_TRANSLATE_NOOP("SubjectNames", "Psychology")},
        {QStringLiteral("geography"), QT_TRANSLATE_NOOP("SubjectNames", "Geography")},
    };
    const auto name = names.constFind(subject);
    // The user's own subjects are named by their files.
    return name == names.cend() ? OwnQuestions::displayName(subject) : QCoreApplication::translate("SubjectNames", *name);
}

QString pillText(const QString &subject)
{
    // Unicode upper-casing, not the locale's (no Turkish dotted I).
    return displayName(subject).toUpper();
}

}
