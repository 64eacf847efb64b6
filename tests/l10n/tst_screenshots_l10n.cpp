// PNGs of the panel's screens in German and French into <build>/screenshots, for looking at:
// longer words are where texts overflow.

#include "popover/PanelFixture.h"
#include "popover/Scenes.h"
#include "popover/Screenshots.h"

#include "l10n/Translations.h"
#include "popover/FooterRow.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

// Renders the panel's scenes, two dialogs and the footer menu once per language and saves each
// grab as a PNG in the folder that initTestCase() creates. Each test follows the same path: the
// row's locale gives a Translations object and the default QLocale, then widgets are built,
// settled and grabbed. That order matters, because the widgets have to be created with the
// language already in place. The default locale is process-wide state, which cleanup() puts back
// after each row.
class TestScreenshotsL10n : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void screens_data();
    void screens();
    void subjectsDialog_data();
    void subjectsDialog();
    void graderDialog_data();
    void graderDialog();
    void footerMenu_data();
    void footerMenu();

private:
    QString m_dir;
};

void TestScreenshotsL10n::initTestCase()
{
    // Points QStandardPaths at its test locations, so a run doesn't touch the user's own settings
    // and data.
    QStandardPaths::setTestModeEnabled(true);
    m_dir = QStringLiteral(PONDLY_BUILD_DIR "/screenshots");
    QVERIFY(QDir().mkpath(m_dir));
}

void TestScreenshotsL10n::cleanup()
{
    QLocale::setDefault(QLocale::system());
}

void TestScreenshotsL10n::screens_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("scene");
    const QList<Shots::Scene> scenes = Shots::scenes();
    for (const char *locale : {"de_DE", "fr_FR"}) {
        // The row carries an index, which screens() looks up in a fresh Shots::scenes() list, so
        // both calls must give the same order.
        for (int i = 0; i < scenes.size(); ++i)
            QTest::addRow("%s %s", locale, scenes.at(i).file) << QString::fromLatin1(locale) << i;
    }
}

void TestScreenshotsL10n::screens()
{
    QFETCH(QString, locale);
    QFETCH(int, scene);
    const Translations translations{QLocale(locale)};
    QLocale::setDefault(QLocale(locale));
    const Shots::Scene s = Shots::scenes().at(scene);
    Shots::Stage stage;
    s.build(stage);
    // A failed QVERIFY inside build() returns from build() alone, so without this check a
    // half-built stage would be saved.
    if (QTest::currentTestFailed())
        return;
    stage.f.settle();
    QCoreApplication::processEvents();
    const QImage image = stage.f.window->grab().toImage();
    // Fails if a long text has forced the window wider. The image's width is in device pixels, so
    // this expects a scale factor of 1.
    QCOMPARE(image.width(), PopoverView::panelWidth());
    // For de_DE, name().left(2) is "de", so the file is "panel-de-" followed by the scene's own
    // file name.
    QVERIFY(image.save(m_dir + QLatin1String("/panel-") + QLocale(locale).name().left(2) + QLatin1Char('-')
                       + QLatin1String(s.file)));
}

void TestScreenshotsL10n::subjectsDialog_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("de") << QStringLiteral("de_DE");
    QTest::newRow("fr") << QStringLiteral("fr_FR");
}

void TestScreenshotsL10n::subjectsDialog()
{
    QFETCH(QString, locale);
    const Translations translations{QLocale(locale)};
    QLocale::setDefault(QLocale(locale));
    Shots::subjectsDialog(m_dir, QLatin1Char('-') + locale.left(2));
}

void TestScreenshotsL10n::graderDialog_data()
{
    subjectsDialog_data();
}

// "Verdict from a model…" in each language: its longer words are where it could overflow.
void TestScreenshotsL10n::graderDialog()
{
    QFETCH(QString, locale);
    const Translations translations{QLocale(locale)};
    QLocale::setDefault(QLocale(locale));
    Shots::Stage stage;
    Shots::writeBank(stage.f);
    QVERIFY(stage.f.start());
    Shots::ReadyModel model;
    // Declared after stage and model, so it is destroyed before both.
    const std::unique_ptr<GraderDialog> dialog = Shots::graderDialog(stage, model);
    QVERIFY(dialog);
    QVERIFY(dialog->grab().toImage().save(m_dir + QLatin1String("/grader-dialog-") + locale.left(2) + QLatin1String(".png")));
}

void TestScreenshotsL10n::footerMenu_data()
{
    subjectsDialog_data();
}

// The footer's "⋯" menu, a window of its own, with Start at login ticked.
void TestScreenshotsL10n::footerMenu()
{
    QFETCH(QString, locale);
    const Translations translations{QLocale(locale)};
    QLocale::setDefault(QLocale(locale));
    Shots::Stage stage;
    Shots::writeBank(stage.f);
    QVERIFY(stage.f.start());
    stage.offerReminder();
    stage.f.store->loginItem().setEnabled(true);
    stage.f.settle();
    auto *footer = stage.f.find<FooterRow>("footer");
    footer->openMenu();
    // Showing a popup can take some turns of the event loop, so wait for it before grabbing.
    QTRY_VERIFY(footer->menu()->isVisible());
    QVERIFY(footer->menu()->grab().toImage().save(m_dir + QLatin1String("/panel-") + locale.left(2)
                                                  + QLatin1String("-16-footer-menu-login-on.png")));
    footer->menu()->close();
}

int main(int argc, char **argv)
{
    return screenshotMain<TestScreenshotsL10n>(argc, argv);
}

#include "tst_screenshots_l10n.moc"
