// The question Quit asks while answers are not on disk, in each language: how many answers
// quitting loses, and the way to keep them. Its picture goes to <build>/screenshots.

#include "shell/QuitPrompt.h"
#include "l10n/Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// Each table row opens the prompt and reads its texts from inside, while quitAnyway() is still
// waiting for a click. words() therefore starts a repeating timer first; its callback finds the
// open box, copies the texts into locals and clicks the button that keeps the app running. That
// click lets quitAnyway() return, and the comparisons with the row run after it.
class TestQuitPrompt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void words_data();
    void words();
};

void TestQuitPrompt::words_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("answers");
    QTest::addColumn<QString>("consequence");
    QTest::addColumn<QString>("saveButton"); // empty: not offered
    QTest::newRow("en, one") << "en_US" << 1 << "1 answer will be lost if you quit now." << "Save them to a file…";
    QTest::newRow("en, two") << "en_US" << 2 << "2 answers will be lost if you quit now." << "Save them to a file…";
    QTest::newRow("en, none: a verdict only") << "en_US" << 0 << "What is not saved will be lost if you quit now." << "";
    QTest::newRow("de, two") << "de_DE" << 2 << "2 Antworten gehen verloren, wenn du jetzt beendest."
                             << "In einer Datei sichern …";
    QTest::newRow("fr, two") << "fr_FR" << 2 << "2 réponses seront perdues si vous quittez maintenant."
                             << "Les enregistrer dans un fichier…";
}

void TestQuitPrompt::words()
{
    QFETCH(QString, locale);
    QFETCH(int, answers);
    QFETCH(QString, consequence);
    QFETCH(QString, saveButton);
    const Translations translations{QLocale(locale)};
    QList<AnswerRecord> unsaved;
    // Zero answers leave the list empty, which is the "verdict only" row.
    for (int i = 0; i < answers; ++i)
        unsaved.append({QStringLiteral("physics:%1").arg(i), QStringLiteral("physics"), QStringLiteral("Why?"),
                        QStringLiteral("Because."), 800000000.0 + i, Verdict::None});

    QString shown;
    QString offered;
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The first ticks may come before the box is up, so the timer keeps running until this one
        // is found.
        if (!box || box->objectName() != QLatin1String("quitPrompt"))
            return;
        answer.stop();
        shown = box->informativeText();
        // Without such a button offered stays empty, which is what the row without answers
        // expects.
        if (auto *save = box->findChild<QAbstractButton *>(QStringLiteral("saveToFileButton")))
            offered = save->text();
        if (answers == 2) {
            const QString dir = QStringLiteral(PONDLY_BUILD_DIR "/screenshots");
            QDir().mkpath(dir);
            // One row per language has two answers, so no picture overwrites another: "de_DE"
            // gives quit-prompt-de.png.
            box->grab().toImage().save(dir + QLatin1String("/quit-prompt-") + locale.left(2) + QLatin1String(".png"));
        }
        box->findChild<QAbstractButton *>(QStringLiteral("keepRunningButton"))->click();
    });
    answer.start();
    QVERIFY(!QuitPrompt::quitAnyway(unsaved));
    QCOMPARE(shown, consequence);
    QCOMPARE(offered, saveButton);
}

QTEST_MAIN(TestQuitPrompt)
#include "tst_quitprompt.moc"
