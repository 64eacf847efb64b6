#pragma once

#include <QLocale>
#include <QString>
#include <memory>

class QTranslator;

// Pondly's catalogue and Qt's own, installed into the running application for as long as
// this object lives. Pondly's catalogue is the one of the first of the locale's languages that
// has one; Qt's is taken in that same language, so its buttons never speak another one. A
// locale without a catalogue gets English, whose catalogue holds only the plural forms. Dates
// and numbers follow the same language (the default QLocale while this object lives): the
// locale's own forms when it speaks that language, the language's otherwise.
class Translations
{
public:
    explicit Translations(const QLocale &locale = QLocale::system(), const QString &folder = catalogueFolder());
    ~Translations();
    Translations(const Translations &) = delete;
    Translations &operator=(const Translations &) = delete;

    // The language of Pondly's catalogue in use ("de", "fr", "en"), empty when none was found.
    QString language() const { return m_language; }
    // The locale whose formats go with the words: formatsFor(locale, the catalogue's language).
    QLocale formats() const { return m_formats; }
    static QLocale formatsFor(const QLocale &locale, const QLocale &language);

    // share/pondly/translations beside the program's bin/, in the build tree and installed.
    static QString catalogueFolder();

private:
    QLocale m_previousDefault;
    std::unique_ptr<QTranslator> m_pondly;
    std::unique_ptr<QTranslator> m_qt;
    QString m_language;
    QLocale m_formats;
};
