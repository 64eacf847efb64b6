// PNGs of the panel's screens in German and French into <build>/screenshots, for looking at:
// longer words are where texts overflow.

#include "popover/PanelFixture.h"
#include "popover/Screenshots.h"

#include "l10n/Translations.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

// Takes one panel per language through a day and saves five pictures on the way: the question,
// looking back, done for today, the history and the notices. The steps share a fixture and build
// on one another, so their order matters: the done card needs the three answers before it, and the
// notices need the question asked after it. The screen is checked before a picture is taken
// wherever the step changes it, so a picture shows what its file name says.
class TestScreenshotsL10n : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void screens_data();
    void screens();

private:
    QString m_dir;
};

namespace {
using Shots::answer;
using Shots::writeBank;
}

void TestScreenshotsL10n::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_dir = QStringLiteral(PONDLY_BUILD_DIR "/screenshots");
    QVERIFY(QDir().mkpath(m_dir));
}

void TestScreenshotsL10n::cleanup()
{
    // The default locale holds for the whole process and screens() changes it. Qt Test calls this
    // after each row, a failed one included.
    QLocale::setDefault(QLocale::system());
}

void TestScreenshotsL10n::screens_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("de") << "de_DE";
    QTest::newRow("fr") << "fr_FR";
}

void TestScreenshotsL10n::screens()
{
    QFETCH(QString, locale);
    // Kept to the end of the row, as the texts turn English again once the object is gone, and
    // made before the fixture, so the panel is built with them.
    const Translations translations{QLocale(locale)};
    QLocale::setDefault(QLocale(locale));
    // For de_DE the first two letters are "de", so the first picture is panel-de-01-question.png.
    const QString prefix = m_dir + QLatin1String("/panel-") + QLocale(locale).name().left(2) + QLatin1Char('-');

    PanelFixture f;
    writeBank(f);
    // An answer from two days before gives the look back and the history something to show.
    f.writeState({record(QStringLiteral("history:1"), QStringLiteral("What was the Hanseatic League?"),
                         QStringLiteral("A trading network of North German towns."), march7Noon - 2 * oneDay)});
    QVERIFY(f.start());
    const auto save = [&](const char *name) {
        f.settle();
        QCoreApplication::processEvents();
        const QImage image = f.window->grab().toImage();
        QCOMPARE(image.width(), PopoverView::panelWidth());
        QVERIFY(image.save(prefix + QLatin1String(name)));
    };

    save("01-question.png");
    QTest::keyClick(f.find("answerEditor"), Qt::Key_BracketLeft, Qt::ControlModifier);
    f.settle();
    QCOMPARE(f.view->screen(), PopoverView::Screen::LookingBack);
    save("02-looking-back.png");
    QTest::keyClick(f.window.get(), Qt::Key_BracketRight, Qt::ControlModifier);
    f.settle();
    QCOMPARE(f.view->screen(), PopoverView::Screen::Question);

    answer(f, QStringLiteral("They turn food and oxygen into ATP."));
    answer(f, QStringLiteral("Money, borders, and a split empire."));
    answer(f, QStringLiteral("Borrowing costs rise, spending cools."));
    QCOMPARE(f.view->screen(), PopoverView::Screen::DoneForToday);
    save("03-done-for-today.png");

    QTest::mouseClick(f.find("historyButton"), Qt::LeftButton);
    f.settle();
    QCOMPARE(f.view->screen(), PopoverView::Screen::History);
    save("04-history.png");

    // The longest notices: a save that fails, the prompt without a clipboard manager.
    QTest::mouseClick(f.find("historyButton"), Qt::LeftButton);
    f.clipboard.managerRuns = false;
    f.opener.succeeds = false;
    // A directory in place of the state file makes the next save fail, as no file can be written
    // under that name.
    QVERIFY(QFile::remove(f.statePath()));
    QVERIFY(QDir().mkpath(f.statePath()));
    QTest::mouseClick(f.find("askAnotherButton"), Qt::LeftButton);
    f.settle();
    answer(f, QStringLiteral("Light scatters."));
    QTRY_VERIFY(f.find("saveNotice")->isVisible());
    QTRY_VERIFY(f.find("handOffNotice")->isVisible());
    save("05-notices.png");
    // The directory was made only to block the save, so it goes again.
    QVERIFY(QDir(f.statePath()).removeRecursively());
}

int main(int argc, char **argv)
{
    return screenshotMain<TestScreenshotsL10n>(argc, argv);
}

#include "tst_screenshots_l10n.moc"
