// Writes a PNG of every screen of the panel into <build>/screenshots, for looking at.

#include "PanelFixture.h"
#include "Scenes.h"
#include "Screenshots.h"

#include "engine/reminder/Reminder.h"
#include "popover/FooterRow.h"
#include "popover/SubjectsDialog.h"
#include "popover/widgets/Typography.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QStandardPaths>
#include <QTest>

// Renders the panel's screens, its footer menu and two dialogs to image files, with nothing
// compared against stored pictures. initTestCase runs before the other tests and sets m_dir, which
// they all write under. screens() runs once per scene row and hands the built fixture to save(),
// which grabs the panel window; the menu and the dialogs take other routes, since they are not
// drawn inside that window.
class TestScreenshots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void screens_data();
    void screens();
    void footerMenu();
    void largeDesktopText();
    void subjectsDialog();
    void graderDialog();

private:
    void save(PanelFixture &f, const QString &name);
    QString m_dir;
};

void TestScreenshots::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Sends QStandardPaths to test locations, so a run doesn't touch the user's own settings and
    // data.
    QStandardPaths::setTestModeEnabled(true);
    m_dir = QStringLiteral(PONDLY_BUILD_DIR "/screenshots");
    QVERIFY(QDir().mkpath(m_dir));
    qDebug("rounded face: %s", qPrintable(Typography::family()));
}

// A failed check in here returns from save() alone, so the caller carries on with its remaining
// lines.
void TestScreenshots::save(PanelFixture &f, const QString &name)
{
    f.settle();
    QCoreApplication::processEvents();
    const QImage image = f.window->grab().toImage();
    // The image's width counts device pixels, so a display scale of 2 would double it and fail
    // here.
    QCOMPARE(image.width(), PopoverView::panelWidth());
    QVERIFY(image.save(m_dir + QLatin1String("/panel-") + name));
}

void TestScreenshots::screens_data()
{
    // Rows carry an index, which screens() looks up in a second call to Shots::scenes(); both
    // calls must give the same order.
    QTest::addColumn<int>("scene");
    const QList<Shots::Scene> scenes = Shots::scenes();
    for (int i = 0; i < scenes.size(); ++i)
        QTest::newRow(scenes.at(i).file) << i;
}

void TestScreenshots::screens()
{
    QFETCH(int, scene);
    const Shots::Scene s = Shots::scenes().at(scene);
    Shots::Stage stage;
    s.build(stage);
    // A failed check inside build() only leaves build(), so without this a half-built panel would
    // be saved.
    if (QTest::currentTestFailed())
        return;
    save(stage.f, QLatin1String(s.file));
}

// The footer's "⋯" menu with all its items, on its own: it is a window of its own.
void TestScreenshots::footerMenu()
{
    Shots::Stage stage;
    Shots::writeBank(stage.f);
    QVERIFY(stage.f.start());
    stage.offerReminder();
    stage.f.settle();
    auto *footer = stage.f.find<FooterRow>("footer");
    footer->openMenu();
    QTRY_VERIFY(footer->menu()->isVisible());
    QVERIFY(footer->menu()->grab().toImage().save(m_dir + QLatin1String("/panel-16-footer-menu.png")));
    footer->menu()->close();
    // Ticked.
    stage.f.store->loginItem().setEnabled(true);
    stage.f.settle();
    footer->openMenu();
    QTRY_VERIFY(footer->menu()->isVisible());
    QVERIFY(footer->menu()->grab().toImage().save(m_dir + QLatin1String("/panel-16-footer-menu-login-on.png")));
    footer->menu()->close();
}

// The question screen with 16 pt desktop text: everything grows in proportion.
void TestScreenshots::largeDesktopText()
{
    Typography::setDesktopPointSize(16);
    const QFont appFont = QApplication::font();
    QApplication::setFont(Typography::rounded(13));
    {
        // The inner block destroys the panel before the text size and font change back.
        PanelFixture f;
        Shots::writeBank(f);
        QVERIFY(f.start());
        QTest::keyClicks(f.find("answerEditor"), QStringLiteral("They turn food into energy"));
        save(f, QStringLiteral("09-question-16pt.png"));
    }
    Typography::setDesktopPointSize(0);
    QApplication::setFont(appFont);
}

void TestScreenshots::subjectsDialog()
{
    Shots::subjectsDialog(m_dir, QString());
}

// "Verdict from a model…" with a model list and a test that answered.
void TestScreenshots::graderDialog()
{
    Shots::Stage stage;
    Shots::writeBank(stage.f);
    QVERIFY(stage.f.start());
    // Declared before the dialog so that it is destroyed after it.
    Shots::ReadyModel model;
    const std::unique_ptr<GraderDialog> dialog = Shots::graderDialog(stage, model);
    QVERIFY(dialog);
    QVERIFY(dialog->grab().toImage().save(m_dir + QLatin1String("/grader-dialog.png")));
}

int main(int argc, char **argv)
{
    return screenshotMain<TestScreenshots>(argc, argv);
}

#include "tst_screenshots.moc"
