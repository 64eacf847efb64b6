#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
const QString catalogue = QStringLiteral("pondly");
}

Translations::Translations(const QLocale &locale, const QString &folder)
    : m_previousDefault(QLocale())
    , m_pondly(std::make_unique<QTranslator>())
    , m_qt(std::make_unique<QTranslator>())
{
    // Tries each of the locale's UI languages in turn (LANGUAGE's list first, as Qt reads it),
    // each from its full name down to the bare language.
    if (m_pondly->load(locale, catalogue, QStringLiteral("_"), folder)
        || m_pondly->load(catalogue + QStringLiteral("_en"), folder)) {
        m_language = m_pondly->language();
        QCoreApplication::installTranslator(m_pondly.get());
    }
    const QLocale used(m_language.isEmpty() ? QStringLiteral("en") : m_language);
    m_formats = formatsFor(locale, used);
    QLocale::setDefault(m_formats);
    if (used.language() != QLocale::English
        && m_qt->load(used, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qt.get());
}

QLocale Translations::formatsFor(const QLocale &locale, const QLocale &language)
{
    // LANGUAGE=fr with LANG=C: French words, and French dates with them, not C's.
    return locale.language() == language.language() ? locale : language;
}

Translations::~Translations()
{
    QLocale::setDefault(m_previousDefault);
    QCoreApplication::removeTranslator(m_qt.get());
    QCoreApplication::removeTranslator(m_pondly.get());
}

QString Translations::catalogueFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/pondly/translations"));
}
