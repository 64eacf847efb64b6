/*
 * Checks the tooltip's wording as a plain function of five values, with no Store, tray or event
 * loop behind it. Each row in the data function gives one state and the exact text for it, and the
 * test function passes the state to TrayTooltip::text() and compares. Together the rows fix the
 * order of the lines: the day's questions, then trouble with saving, then syncing.
 */
#include "shell/TrayTooltip.h"

#include <QTest>

class tst_TrayTooltip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void text_data();
    void text();
};

void tst_TrayTooltip::text_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("savesFailing");
    QTest::addColumn<bool>("noQuestions");
    QTest::addColumn<QString>("expected");
    // Rows are streamed in the order of these columns, so the last two inputs come after the
    // expected text.
    QTest::addColumn<bool>("savesSlow");
    QTest::addColumn<QString>("sync");

    // An empty sync text must add no line, not even a line break.
    QTest::newRow("three left") << 3 << false << false << "Pondly — 3 questions left today" << false << QString();
    QTest::newRow("two left") << 2 << false << false << "Pondly — 2 questions left today" << false << QString();
    // One question takes the singular, which the rows for two and three can't show.
    QTest::newRow("one left") << 1 << false << false << "Pondly — 1 question left today" << false << QString();
    QTest::newRow("done") << 0 << false << false << "Pondly — done for today" << false << QString();
    QTest::newRow("saves failing, one left") << 1 << true << false
                                             << "Pondly — 1 question left today\nYour answers can't be saved right now" << false << QString();
    QTest::newRow("saves failing, done") << 0 << true << false
                                         << "Pondly — done for today\nYour answers can't be saved right now" << false << QString();
    // An empty day without a bank is not a finished one.
    QTest::newRow("no questions") << 0 << false << true << "Pondly — no questions found" << false << QString();
    QTest::newRow("a save taking long") << 2 << false << false
                                        << "Pondly — 2 questions left today\nSaving is taking longer than usual" << true << QString();
    // Once it fails, that is what counts.
    QTest::newRow("a long save that failed") << 2 << true << false
                                             << "Pondly — 2 questions left today\nYour answers can't be saved right now" << true << QString();
    // The missing bank changes the first line only; the warning about saves still follows it.
    QTest::newRow("no questions, saves failing") << 0 << true << true
                                                 << "Pondly — no questions found\nYour answers can't be saved right now" << false << QString();
    // Where syncing stands comes last, in its own words.
    QTest::newRow("syncing") << 1 << false << false << "Pondly — 1 question left today\nSynced with 1 other device" << false
                             << "Synced with 1 other device";
    QTest::newRow("syncing, saves failing") << 1 << true << false
        << "Pondly — 1 question left today\nYour answers can't be saved right now\nThe sync folder is missing" << false
        << "The sync folder is missing";
}

void tst_TrayTooltip::text()
{
    QFETCH(int, left);
    QFETCH(bool, savesFailing);
    QFETCH(bool, noQuestions);
    QFETCH(QString, expected);
    QFETCH(bool, savesSlow);
    QFETCH(QString, sync);
    // The braces fill the fields by position, so their order here must match the struct's and not
    // that of the columns.
    QCOMPARE(TrayTooltip::text({left, savesFailing, noQuestions, savesSlow, sync}), expected);
}

// No application object is made, as the function under test only builds a string.
QTEST_APPLESS_MAIN(tst_TrayTooltip)
#include "tst_traytooltip.moc"
