// The panel in the user's language: the catalogue chosen for a locale, the texts and plural
// forms it gives the screens, dates in the locale's own form and the subjects' display names.

#include "popover/PanelFixture.h"

#include "l10n/Translations.h"
#include "model/HistoryExport.h"
#include "popover/widgets/AnswerBox.h"
#include "popover/widgets/PlainButton.h"
#include "popover/screens/QuestionCard.h"
#include "popover/SubjectNames.h"
#include "popover/DateText.h"
#include "popover/history/ProgressHeader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QStandardPaths>
#include <QUrlQuery>
#include <QTest>

using Screen = PopoverView::Screen;

// Runs the panel and its text helpers under chosen locales and compares what they show with
// literal expected strings. Most tests are table-driven: a row names a locale, InLanguage or
// Translations puts it in force, and the panel is then started on a bank and state written
// beforehand. Files have to be written before start(), and the language set before the fixture
// exists, since the tests read texts straight from the freshly built widgets. Translators and the
// default QLocale are shared by the whole process, so scope ends the first and cleanup() resets
// the second.
class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void systemLocale();
    void catalogueChoice_data();
    void catalogueChoice();
    void missingCatalogues();
    void questionScreen_data();
    void questionScreen();
    void lookBackDate_data();
    void lookBackDate();
    void formatsFollowTheLanguage_data();
    void formatsFollowTheLanguage();
    void progressFiguresAreRead_data();
    void progressFiguresAreRead();
    void doneTally_data();
    void doneTally();
    void subjectNames_data();
    void subjectNames();
    void oneWordForSubjects_data();
    void oneWordForSubjects();
    void handOffAsksForTheLanguage_data();
    void handOffAsksForTheLanguage();
    void historyCards();
    void markdownExport_data();
    void markdownExport();

private:
    static void press(PanelFixture &f, int key);
};

namespace {
qint64 localMs(int year, int month, int day, int hour, int minute)
{
    // The time is taken in the machine's own zone, because the expected texts show wall-clock
    // hours. A row built for 15:04 therefore reads 15:04 wherever the test runs.
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

// Pondly's catalogue and Qt's for the locale, and dates in its form, as main sets them up.
struct InLanguage
{
    // The catalogues are loaded by the member initialiser, before the default locale changes.
    // Declare an InLanguage ahead of the PanelFixture: locals go in reverse order, so the widgets
    // are then gone before their translations are. The default locale outlives the object, as
    // there is no destructor to restore it.
    explicit InLanguage(const QLocale &locale) : translations(locale) { QLocale::setDefault(locale); }
    Translations translations;
};
}

void TestTranslations::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestTranslations::cleanup()
{
    // Runs after each row, failed ones included, so one row's locale can't colour the next one's
    // dates and digits.
    QLocale::setDefault(QLocale::system());
}

// Sends the key with Ctrl held, then lets the panel settle so that callers can check the new
// screen at once.
void TestTranslations::press(PanelFixture &f, int key)
{
    // No widget may hold the focus, for instance when the window isn't active. The window itself
    // then takes the key, rather than keyClick() getting a null target.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : f.window.get();
    QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
    f.settle();
}

// Runs under LANGUAGE=de and LANG=de_DE.UTF-8 (see CMakeLists.txt), with no generated glibc
// locale: Qt reads the variables itself.
void TestTranslations::systemLocale()
{
    // No locale is passed, so the choice comes from the environment alone.
    const Translations translations;
    QCOMPARE(QLocale(translations.language()).language(), QLocale::German);
    QCOMPARE(QCoreApplication::translate("FooterRow", "Quit"), QStringLiteral("Beenden"));
    // The pattern is fixed, so only the month's name depends on the locale: "März" shows that the
    // default QLocale is German too, not just the catalogue.
    QCOMPARE(QLocale().toString(QDate(2025, 3, 5), QStringLiteral("d. MMMM")), QStringLiteral("5. März"));
}

void TestTranslations::catalogueChoice_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QLocale::Language>("language");
    QTest::addColumn<QString>("quit");
    QTest::addColumn<QString>("qtText");

    QTest::newRow("German") << "de_DE" << QLocale::German << "Beenden" << "Zeigt Versionsinformation an.";
    // There is no separate expectation for Switzerland: de_CH has to end in the same German texts
    // as de_DE. The fr_CA row checks the same fallback for French.
    QTest::newRow("Swiss German: the bare language") << "de_CH" << QLocale::German << "Beenden"
                                                       << "Zeigt Versionsinformation an.";
    QTest::newRow("French") << "fr_FR" << QLocale::French << "Quitter" << "Afficher les informations de version.";
    QTest::newRow("Canadian French") << "fr_CA" << QLocale::French << "Quitter"
                                     << "Afficher les informations de version.";
    QTest::newRow("English") << "en_GB" << QLocale::English << "Quit" << "Displays version information.";
    // Qt has a Japanese catalogue, Pondly none: everything stays English, Qt's buttons too.
    QTest::newRow("Japanese: no catalogue") << "ja_JP" << QLocale::English << "Quit"
                                            << "Displays version information.";
    QTest::newRow("C") << "C" << QLocale::English << "Quit" << "Displays version information.";
}

void TestTranslations::catalogueChoice()
{
    QFETCH(QString, locale);
    QFETCH(QLocale::Language, language);
    QFETCH(QString, quit);
    QFETCH(QString, qtText);

    const Translations translations{QLocale(locale)};
    // Compares the parsed language instead of the raw string, so "de" and "de_DE" would both count
    // as German.
    QCOMPARE(QLocale(translations.language()).language(), language);
    QCOMPARE(QCoreApplication::translate("FooterRow", "Quit"), quit);
    // This text belongs to Qt's own catalogue, so it shows whether the two catalogues agree. With
    // ja_JP a mismatch would give Japanese here beside the English "Quit".
    QCOMPARE(QCoreApplication::translate("QCommandLineParser", "Displays version information."), qtText);
}

void TestTranslations::missingCatalogues()
{
    {
        // The second argument stands in for the catalogue folder. As nothing can be loaded from
        // it, language() stays empty and the source texts show through, though the locale asks for
        // German.
        const Translations translations(QLocale(QStringLiteral("de_DE")), QStringLiteral("/nonexistent"));
        QVERIFY(translations.language().isEmpty());
        QCOMPARE(QCoreApplication::translate("FooterRow", "Quit"), QStringLiteral("Quit"));
        // Qt's own stays English too rather than mixing languages.
        QCOMPARE(QCoreApplication::translate("QCommandLineParser", "Displays version information."),
                 QStringLiteral("Displays version information."));

        // The panel has to start without catalogues as well, with its buttons in the source
        // language.
        PanelFixture f;
        f.writeSmallBank();
        QVERIFY(f.start());
        QCOMPARE(f.find<PlainButton>("skipButton")->text(), QStringLiteral("Skip"));
    }
    // Gone with the object.
    const Translations german{QLocale(QStringLiteral("de_DE"))};
    QCOMPARE(QCoreApplication::translate("FooterRow", "Quit"), QStringLiteral("Beenden"));
}

void TestTranslations::questionScreen_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("launchAtLogin");
    QTest::addColumn<QString>("history");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("pill");

    QTest::newRow("German") << "de_DE" << "Antworten & besprechen →" << "Überspringen" << "Beim Anmelden starten"
                            << "Verlauf (0)" << "0 von 3 heute beantwortet" << "BIOLOGIE";
    QTest::newRow("French") << "fr_FR" << "Répondre et discuter →" << "Passer" << "Lancer à la connexion"
                            << "Historique (0)" << "Aujourd’hui\u00a0: 0 réponse sur 3" << "BIOLOGIE";
    QTest::newRow("Japanese: English") << "ja_JP" << "Answer & discuss →" << "Skip" << "Start at login"
                                       << "History (0)" << "0 of 3 answered today" << "BIOLOGY";
}

void TestTranslations::questionScreen()
{
    QFETCH(QString, locale);
    QFETCH(QString, answer);
    QFETCH(QString, skip);
    QFETCH(QString, launchAtLogin);
    QFETCH(QString, history);
    QFETCH(QString, progress);
    QFETCH(QString, pill);

    const InLanguage language{QLocale(locale)};
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    f.settle();
    QCOMPARE(f.view->screen(), Screen::Question);
    QCOMPARE(f.find<PlainButton>("answerButton")->text(), answer);
    QCOMPARE(f.find<PlainButton>("skipButton")->text(), skip);
    QCOMPARE(f.menuItem("launchAtLoginAction")->text(), launchAtLogin);
    QCOMPARE(f.find<PlainButton>("historyButton")->text(), history);
    // The progress marks have no text to compare, so the test reads the sentence they offer to
    // assistive technology.
    QCOMPARE(f.find("progressMarks")->accessibleName(), progress);
    QCOMPARE(f.find<QuestionCard>("questionCard")->pillText(), pill);
    // The question itself is the bank's, in whatever language the bank is.
    QCOMPARE(f.find<QuestionCard>("questionCard")->questionText(), QStringLiteral("What do mitochondria do?"));
}

void TestTranslations::lookBackDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("when");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("date");

    // Two months are needed because not each one is shortened: German keeps "März" whole but cuts
    // October to "Okt.", and French likewise has "mars" but "oct.".
    const qint64 march = localMs(2025, 3, 5, 15, 4);
    const qint64 october = localMs(2024, 10, 12, 9, 30);
    QTest::newRow("German, March") << "de_DE" << march << "DEINE ANTWORT" << "5. März 2025, 15:04";
    QTest::newRow("German, October") << "de_DE" << october << "DEINE ANTWORT" << "12. Okt. 2024, 09:30";
    QTest::newRow("French, March") << "fr_FR" << march << "VOTRE RÉPONSE" << "5 mars 2025 à 15:04";
    QTest::newRow("French, October") << "fr_FR" << october << "VOTRE RÉPONSE" << "12 oct. 2024 à 09:30";
    // The same moment as the German March row: 15:04 becomes 3:04 PM, so the hour format is
    // checked along with the order of day and month.
    QTest::newRow("US English") << "en_US" << march << "YOUR ANSWER" << "Mar 5, 2025, 3:04 PM";
}

void TestTranslations::lookBackDate()
{
    QFETCH(QString, locale);
    QFETCH(qint64, when);
    QFETCH(QString, heading);
    QFETCH(QString, date);

    const InLanguage language{QLocale(locale)};
    PanelFixture f;
    f.writeSmallBank();
    // The saved answer is what there is to look back at, so it has to be on disk before start()
    // reads the state.
    f.writeState({record(QStringLiteral("history:0"), QStringLiteral("When did Rome fall?"), QStringLiteral("476."), when)});
    QVERIFY(f.start());
    // Ctrl+[ steps from the question back to the last answer.
    press(f, Qt::Key_BracketLeft);
    QCOMPARE(f.view->screen(), Screen::LookingBack);
    QCOMPARE(f.find<QLabel>("answerHeading")->text(), heading);
    QCOMPARE(f.find<QLabel>("answerDate")->text(), date);
    // The pill comes from the subject in the record's id, "history:0". Whatever is neither English
    // nor German is taken for French, so a row in a further language needs a branch of its own.
    QCOMPARE(f.find<QuestionCard>("lookBackCard")->pillText(),
             locale.startsWith(QLatin1String("en")) ? QStringLiteral("HISTORY")
             : locale.startsWith(QLatin1String("de")) ? QStringLiteral("GESCHICHTE") : QStringLiteral("HISTOIRE"));
}

void TestTranslations::formatsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("formats");
    QTest::addColumn<QString>("dateTime");
    // LANGUAGE=fr with LANG=C: not "24 Dec 2026 à 10:16:37".
    QTest::newRow("French words, C locale") << "C" << "fr" << "fr_FR" << "24 déc. 2026 à 10:16";
    // C is a language of its own in QLocale, so it doesn't match "en" and the formats become those
    // of plain English, en_US.
    QTest::newRow("English fallback, C locale") << "C" << "en" << "en_US" << "Dec 24, 2026, 10:16 AM";
    QTest::newRow("Swiss German keeps its forms") << "de_CH" << "de" << "de_CH" << "24. Dez. 2026, 10:16";
    QTest::newRow("German words, US locale") << "en_US" << "de" << "de_DE" << "24. Dez. 2026, 10:16";
}

void TestTranslations::formatsFollowTheLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QFETCH(QString, formats);
    QFETCH(QString, dateTime);
    // The first locale is the one for formats, the second the language of the texts. When their
    // languages match, the first is kept with its region, as de_CH is for "de". When they differ,
    // the text language's default region wins: en_US with "de" gives de_DE.
    const QLocale chosen = Translations::formatsFor(QLocale(locale), QLocale(language));
    QCOMPARE(chosen.name(), formats);
    // The catalogue must be in force as well, because the words joining date and time, such as the
    // French "à", follow the language.
    const Translations translations{QLocale(language)};
    // The 37 seconds appear nowhere else in this date and time, so finding "37" in the text can
    // only mean that seconds were printed.
    const QDateTime when(QDate(2026, 12, 24), QTime(10, 16, 37));
    QCOMPARE(DateText::abbreviatedDateTime(when, chosen), dateTime);
    // No seconds even where the locale's short form has them.
    QVERIFY(!DateText::abbreviatedDateTime(when, QLocale::c()).contains(QLatin1String("37")));
}

void TestTranslations::progressFiguresAreRead_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("history");
    QTest::newRow("French, one") << "fr_FR" << 1 << "1 réponse" << "Historique (1)";
    QTest::newRow("French, two") << "fr_FR" << 2 << "2 réponses" << "Historique (2)";
    // A thousand is the first count that needs a group separator: a point in German, a comma in
    // English. The same digits are expected in the total and on the history button.
    QTest::newRow("German, a thousand") << "de_DE" << 1000 << "1.000 beantwortet" << "Verlauf (1.000)";
    QTest::newRow("English, a thousand") << "en_US" << 1000 << "1,000 answered" << "History (1,000)";
}

// The all-time count has plural forms and the locale's digits, and the history's figures are
// its accessible name, which a screen reader reads.
void TestTranslations::progressFiguresAreRead()
{
    QFETCH(QString, locale);
    QFETCH(int, records);
    QFETCH(QString, total);
    QFETCH(QString, history);
    const InLanguage language{QLocale(locale)};
    PanelFixture f;
    f.writeSmallBank();
    QList<AnswerRecord> answers;
    // Each record lies one millisecond after the one before, starting three days before
    // march7Noon. Even 1000 of them span under a second, so they stay on one day while their times
    // remain distinct.
    for (int i = 0; i < records; ++i)
        answers.append(record(QStringLiteral("biology:0"), QStringLiteral("What do mitochondria do?"), QStringLiteral("ATP"),
                              march7Noon - 3 * oneDay + i));
    f.writeState(answers);
    QVERIFY(f.start());
    // Retried instead of compared once, so the button has time to show the full count.
    QTRY_COMPARE(f.find<PlainButton>("historyButton")->text(), history);
    QTest::mouseClick(f.find("historyButton"), Qt::LeftButton);
    f.settle();
    QCOMPARE(f.view->screen(), Screen::History);
    auto *header = f.find<ProgressHeader>("progressHeader");
    // Once the records are read, which a large history takes a moment for.
    QTRY_COMPARE(header->totalText(), total);
    const QString name = header->accessibleName();
    // The spoken name has to open with the streak and also carry the total and the translated
    // subject. The pieces are checked one by one, so the wording between them is free to change.
    QVERIFY2(name.startsWith(header->streakText()), qPrintable(name));
    QVERIFY2(name.contains(total), qPrintable(name));
    QVERIFY2(name.contains(SubjectNames::displayName(QStringLiteral("biology"))), qPrintable(name));
}

void TestTranslations::doneTally_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("tally");

    QTest::newRow("English, one") << "en_US" << 1 << "Congratulations — you're done for today!"
                                  << "New questions tomorrow. 1 answered all-time.";
    QTest::newRow("English, none") << "en_US" << 0 << "Congratulations — you're done for today!"
                                   << "New questions tomorrow. 0 answered all-time.";
    QTest::newRow("German, one") << "de_DE" << 1 << "Glückwunsch – für heute bist du fertig!"
                                 << "Morgen gibt es neue Fragen. Insgesamt 1 beantwortet.";
    QTest::newRow("German, three") << "de_DE" << 3 << "Glückwunsch – für heute bist du fertig!"
                                   << "Morgen gibt es neue Fragen. Insgesamt 3 beantwortet.";
    // French counts 0 as singular.
    QTest::newRow("French, none") << "fr_FR" << 0 << "Bravo, c’est fini pour aujourd’hui\u202f!"
                                  << "De nouvelles questions demain. 0 réponse en tout.";
    QTest::newRow("French, one") << "fr_FR" << 1 << "Bravo, c’est fini pour aujourd’hui\u202f!"
                                 << "De nouvelles questions demain. 1 réponse en tout.";
    QTest::newRow("French, three") << "fr_FR" << 3 << "Bravo, c’est fini pour aujourd’hui\u202f!"
                                   << "De nouvelles questions demain. 3 réponses en tout.";
}

void TestTranslations::doneTally()
{
    QFETCH(QString, locale);
    QFETCH(int, records);
    QFETCH(QString, title);
    QFETCH(QString, tally);

    const InLanguage language{QLocale(locale)};
    PanelFixture f;
    // Today's one question is answered, so the done card shows the history's count.
    QList<AnswerRecord> history;
    // The records fall one, two and three days before march7Noon, so none lies on that day, and
    // each has its own question id.
    for (int i = 0; i < records; ++i)
        history << record(QStringLiteral("biology:%1").arg(i), QStringLiteral("Q%1").arg(i), QStringLiteral("A"),
                          march7Noon - (i + 1) * oneDay);
    f.writeBank(QStringLiteral("biology"), {QStringLiteral("Q0")});
    State state;
    // The day's key comes from the fixture's clock, not the real one, so the saved state counts as
    // today's whenever the test is run.
    state.day = dayKeyFor(f.clock->now);
    state.today = {Question{QStringLiteral("history:0"), QStringLiteral("history"), QStringLiteral("Q")}};
    // The id matches the one question in state.today, which leaves nothing to answer. It isn't
    // added to the history, so a row with 0 records expects a tally of 0 although today's question
    // is done.
    state.answeredToday = {QStringLiteral("history:0")};
    state.history = history;
    // Written straight through StateFile, before start(), because the test needs today's questions
    // and answered ids in the state, not just a list of records.
    StateFile(f.dataFolder()).write(state);
    QVERIFY(f.start());
    f.settle();
    QCOMPARE(f.view->screen(), Screen::DoneForToday);
    QCOMPARE(f.find<QLabel>("doneTitle")->text(), title);
    QCOMPARE(f.find<QLabel>("doneTally")->text(), tally);
}

void TestTranslations::subjectNames_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pill");

    QTest::newRow("English") << "en_US" << "philosophy" << "Philosophy" << "PHILOSOPHY";
    // Capitals must keep the accent: "Märkte" becomes "MÄRKTE", and the French row below expects
    // "ÉCONOMIE".
    QTest::newRow("German umlaut") << "de_DE" << "markets" << "Märkte" << "MÄRKTE";
    QTest::newRow("German") << "de_DE" << "economics" << "Volkswirtschaft" << "VOLKSWIRTSCHAFT";
    QTest::newRow("French accent") << "fr_FR" << "economics" << "Économie" << "ÉCONOMIE";
    QTest::newRow("French") << "fr_FR" << "geography" << "Géographie" << "GÉOGRAPHIE";
    // A bank file the list does not know shows by its name, as before.
    QTest::newRow("unknown subject") << "de_DE" << "astronomy" << "astronomy" << "ASTRONOMY";
    // Ids are matched with their case. "history" is a known subject and would be "Geschichte" in
    // German, but "History" isn't, so it is shown as written.
    QTest::newRow("not the capitalised id") << "de_DE" << "History" << "History" << "HISTORY";
}

void TestTranslations::subjectNames()
{
    QFETCH(QString, locale);
    QFETCH(QString, subject);
    QFETCH(QString, name);
    QFETCH(QString, pill);

    const InLanguage language{QLocale(locale)};
    QCOMPARE(SubjectNames::displayName(subject), name);
    QCOMPARE(SubjectNames::pillText(subject), pill);
}

// The subjects are called one thing in a language, wherever the panel names them together.
void TestTranslations::oneWordForSubjects_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("allSubjects");
    QTest::addColumn<QString>("filterName");
    QTest::addColumn<QString>("subjectsButton");
    QTest::addColumn<QString>("revisit");
    // The ellipsis follows each language's habit: German sets a space before it, French doesn't.
    QTest::newRow("German") << "de_DE" << "Alle Themen" << "Thema" << "Themen …" << "Eine wiederholen";
    QTest::newRow("French") << "fr_FR" << "Tous les sujets" << "Sujet" << "Sujets…" << "Revoir une question";
}

void TestTranslations::oneWordForSubjects()
{
    QFETCH(QString, locale);
    QFETCH(QString, allSubjects);
    QFETCH(QString, filterName);
    QFETCH(QString, subjectsButton);
    QFETCH(QString, revisit);
    const InLanguage language{QLocale(locale)};
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    // Checked first, on the question screen, because the next click moves the panel to the
    // history.
    QCOMPARE(f.find<PlainButton>("revisitButton")->text(), revisit);
    QTest::mouseClick(f.find("historyButton"), Qt::LeftButton);
    f.settle();
    QCOMPARE(f.view->screen(), Screen::History);
    auto *filter = f.find<QComboBox>("historySubjectFilter");
    // The entry for all subjects is expected at index 0, ahead of the single subjects.
    QCOMPARE(filter->itemText(0), allSubjects);
    QCOMPARE(filter->accessibleName(), filterName);
    QCOMPARE(f.find<PlainButton>("subjectsButton")->text(), subjectsButton);
}

// The chat is asked to reply in the panel's language; in English the request is the one it
// has always been, byte for byte.
void TestTranslations::handOffAsksForTheLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("asks");
    QTest::addColumn<QString>("ends");
    // The labels are translated, but the subject stays the bank's id "biology" and the question
    // keeps the bank's wording. The answer holds "%" and "%1" on purpose: if it were filled in
    // before a later arg() call, that call would replace its %1.
    QTest::newRow("German") << "de_DE" << "Antworte auf Deutsch"
                            << "Thema: biology\n\nFrage: What do mitochondria do?\n\nMeine Antwort: 50% ATP, %1 more";
    QTest::newRow("French") << "fr_FR" << "Réponds en français"
                            << "Sujet\u00a0: biology\n\nQuestion\u00a0: What do mitochondria do?\n\nMa réponse\u00a0: 50% ATP, %1 more";
    // Empty expectations send this row to the exact comparison with the English request.
    QTest::newRow("English") << "en_GB" << QString() << QString();
}

void TestTranslations::handOffAsksForTheLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, asks);
    QFETCH(QString, ends);
    const InLanguage language{QLocale(locale)};
    PanelFixture f;
    f.writeSmallBank();
    QVERIFY(f.start());
    QTest::keyClicks(f.find("answerEditor"), QStringLiteral("50% ATP, %1 more"));
    // The button is enabled only once the typed answer has been taken in, and a click on a
    // disabled button would do nothing.
    QTRY_VERIFY(f.find("answerButton")->isEnabled());
    QTest::mouseClick(f.find("answerButton"), Qt::LeftButton);
    QTRY_COMPARE(f.opener.opened.size(), 1);
    // The request travels in the link's "q" parameter. FullyDecoded turns each escape back into
    // its character, so the answer's "%" arrives as typed and not as "%25".
    const QString prompt = QUrlQuery(f.opener.opened.first()).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    if (asks.isEmpty()) {
        // The three escapes are the UTF-8 bytes of an en dash. The literal is split after \x93
        // because a hex escape takes in all the hex digits that follow, so the "3" would otherwise
        // become part of it.
        const QByteArray english =
            "I'm on a short work break and answered this from memory. Reply in under 150 words, with no preamble:\n"
            "1. Verdict: one line on how close I was.\n"
            "2. What I missed or got wrong: up to 3 bullets.\n"
            "3. The answer: 2\xE2\x80\x93" "3 plain sentences.\n"
            "4. Remember this: one vivid line.\n"
            "\n"
            "Then stop. Don't ask me anything unless I reply. If experts disagree or it's a matter of opinion, say so.\n"
            "\n"
            "Subject: biology\n\nQuestion: What do mitochondria do?\n\nMy answer: 50% ATP, %1 more";
        QCOMPARE(prompt.toUtf8(), english);
        return;
    }
    QVERIFY2(prompt.contains(asks), qPrintable(prompt));
    // Checking the end, not just the presence, shows that nothing follows the user's answer.
    QVERIFY2(prompt.endsWith(ends), qPrintable(prompt));
    // The instructions must be replaced as a whole, not have a translated line added to the
    // English ones.
    QVERIFY(!prompt.contains(QLatin1String("Reply in under")));
}

// The history cards name the subject in the user's language; the records keep the bank's id.
void TestTranslations::historyCards()
{
    const InLanguage language{QLocale(QStringLiteral("de_DE"))};
    PanelFixture f;
    f.writeSmallBank();
    // One day before march7Noon is the 6 March expected below. The subject isn't biology, so the
    // name can't have come from the small bank's questions.
    f.writeState({record(QStringLiteral("philosophy:1"), QStringLiteral("Who was Hypatia?"), QStringLiteral("A scholar."),
                         march7Noon - oneDay)});
    QVERIFY(f.start());
    QTest::mouseClick(f.find("historyButton"), Qt::LeftButton);
    f.settle();
    QCOMPARE(f.view->screen(), Screen::History);
    QCOMPARE(f.find<PlainButton>("historyButton")->text(), QStringLiteral("← Zurück"));
    auto *list = f.find<QListView>("historyList");
    QVERIFY(list);
    // The accessible text puts the whole card into one line: translated subject, German date, then
    // question and answer as they were saved.
    QCOMPARE(list->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("Philosophie, 6. März 2025: Who was Hypatia? – A scholar."));
    // Read back from the store after the list was shown, to prove that the German name stayed out
    // of the data.
    QCOMPARE(historyOf(*f.store).constFirst().subject, QStringLiteral("philosophy"));
}

void TestTranslations::markdownExport_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("lines");
    // Keep the title first in each row: the empty export is compared with lines.first().
    QTest::newRow("German") << "de_DE" << QStringList{"# Pondly-Antworten", "Bewertung: Gewusst", "Bewertung: keine", "## Unbekanntes Datum"};
    QTest::newRow("French") << "fr_FR" << QStringList{"# Réponses Pondly", "Évaluation\u00a0: Réussi", "Évaluation\u00a0: aucune", "## Date inconnue"};
    QTest::newRow("Japanese: English") << "ja_JP" << QStringList{"# Pondly answers", "Verdict: Got it", "Verdict: none", "## Unknown date"};
}

// The Markdown export is for reading: its headings and labels are in the user's language.
void TestTranslations::markdownExport()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, lines);
    const InLanguage language{QLocale(locale)};
    AnswerRecord right = record(QStringLiteral("biology:1"), QStringLiteral("What is a gene?"), QStringLiteral("DNA."), march7Noon);
    right.verdict = Verdict::Right;
    AnswerRecord undated = record(QStringLiteral("biology:2"), QStringLiteral("What is a cell?"), QStringLiteral("A unit."), 0);
    // No calendar date can hold 1e300, so the record must land under the heading for unknown
    // dates. It replaces the 0 passed above, which would be a valid time in 1970. Its verdict is
    // never set, which gives the "none" line.
    undated.date = 1e300;
    const QStringList written = QString::fromUtf8(HistoryExport::markdown({right, undated})).split(QLatin1Char('\n'));
    // contains() on a string list matches whole lines, so a label with anything added before or
    // after it fails.
    for (const QString &line : std::as_const(lines))
        QVERIFY2(written.contains(line), qPrintable(line));
    // An export without records still has to begin with the translated title.
    const QStringList empty = QString::fromUtf8(HistoryExport::markdown({})).split(QLatin1Char('\n'));
    QCOMPARE(empty.first(), lines.first());
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
