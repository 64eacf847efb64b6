#pragma once

#include <QLocale>
#include <QString>
#include <memory>

class QTranslator;

// Pondly's catalogue and Qt's own, installed into the running application for as long as
// this object lives. Pondly's catalogue is the one of the first of the locale's languages that
// has one; Qt's is taken in that same language, so its buttons never speak another one. A
// locale without a catalogue gets English, whose catalogue holds only the plural forms.
class Translations
{
public:
    explicit Translations(const QLocale &locale = QLocale::system(), const QString &folder = catalogueFolder());
    ~Translations();
    Translations(const Translations &) = delete;
    Translations &operator=(const Translations &) = delete;

    // The language of Pondly's catalogue in use ("de", "fr", "en"), empty when none was found.
    QString language() const { return m_language; }

    // share/pondly/translations beside the program's bin/, in the build tree and installed.
    static QString catalogueFolder();

private:
    std::unique_ptr<QTranslator> m_pondly;
    std::unique_ptr<QTranslator> m_qt;
    QString m_language;
};
