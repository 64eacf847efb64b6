/*
 * Turns subject ids into text for the screen. An id is looked up in a fixed table of shipped
 * subjects and translated; an id outside the table goes to OwnQuestions. The pill's text is built
 * on the same result, so both forms agree.
 */
#include "popover/SubjectNames.h"

#include "model/OwnQuestions.h"

#include <QCoreApplication>
#include <QHash>

namespace SubjectNames {

QString displayName(const QString &subject)
{
    struct Name
    {
        // The field order must match the braces that QT_TRANSLATE_NOOP3 expands to: source text,
        // then comment. The table holds untranslated literals and is built once; translation
        // happens at each call, so a translator installed later still takes effect.
        const char *source;
        const char *comment;
    };
    // "the subject": "History" is also the list of answers, which languages may name otherwise.
    static const QHash<QString, Name> names = {
        {QStringLiteral("biology"), QT_TRANSLATE_NOOP3("SubjectNames", "Biology", "the subject")},
        {QStringLiteral("history"), QT_TRANSLATE_NOOP3("SubjectNames", "History", "the subject")},
        {QStringLiteral("philosophy"), QT_TRANSLATE_NOOP3("SubjectNames", "Philosophy", "the subject")},
        {QStringLiteral("religion"), QT_TRANSLATE_NOOP3("SubjectNames", "Religion", "the subject")},
        {QStringLiteral("finance"), QT_TRANSLATE_NOOP3("SubjectNames", "Finance", "the subject")},
        {QStringLiteral("economics"), QT_TRANSLATE_NOOP3("SubjectNames", "Economics", "the subject")},
        {QStringLiteral("markets"), QT_TRANSLATE_NOOP3("SubjectNames", "Markets", "the subject")},
        {QStringLiteral("physics"), QT_TRANSLATE_NOOP3("SubjectNames", "Physics", "the subject")},
        {QStringLiteral("psychology"), QT_TRANSLATE_NOOP3("SubjectNames", "Psychology", "the subject")},
        {QStringLiteral("geography"), QT_TRANSLATE_NOOP3("SubjectNames", "Geography", "the subject")},
    };
    // The lookup is case-sensitive: "biology" is found, "Biology" is not.
    const auto name = names.constFind(subject);
    // The user's own subjects are named by their files.
    return name == names.cend() ? OwnQuestions::displayName(subject) : QCoreApplication::translate("SubjectNames", name->source, name->comment);
}

QString pillText(const QString &subject)
{
    // Unicode upper-casing, not the locale's (no Turkish dotted I).
    return displayName(subject).toUpper();
}

}
