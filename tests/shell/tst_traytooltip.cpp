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
    QTest::addColumn<bool>("savesSlow");

    QTest::newRow("three left") << 3 << false << false << "Pondly — 3 questions left today" << false;
    QTest::newRow("two left") << 2 << false << false << "Pondly — 2 questions left today" << false;
    QTest::newRow("one left") << 1 << false << false << "Pondly — 1 question left today" << false;
    QTest::newRow("done") << 0 << false << false << "Pondly — done for today" << false;
    QTest::newRow("saves failing, one left") << 1 << true << false
                                             << "Pondly — 1 question left today\nYour answers can't be saved right now" << false;
    QTest::newRow("saves failing, done") << 0 << true << false
                                         << "Pondly — done for today\nYour answers can't be saved right now" << false;
    // An empty day without a bank is not a finished one.
    QTest::newRow("no questions") << 0 << false << true << "Pondly — no questions found" << false;
    QTest::newRow("a save taking long") << 2 << false << false
                                        << "Pondly — 2 questions left today\nSaving is taking longer than usual" << true;
    // Once it fails, that is what counts.
    QTest::newRow("a long save that failed") << 2 << true << false
                                             << "Pondly — 2 questions left today\nYour answers can't be saved right now" << true;
    QTest::newRow("no questions, saves failing") << 0 << true << true
                                                 << "Pondly — no questions found\nYour answers can't be saved right now" << false;
}

void tst_TrayTooltip::text()
{
    QFETCH(int, left);
    QFETCH(bool, savesFailing);
    QFETCH(bool, noQuestions);
    QFETCH(QString, expected);
    QFETCH(bool, savesSlow);
    QCOMPARE(TrayTooltip::text({left, savesFailing, noQuestions, savesSlow}), expected);
}

QTEST_APPLESS_MAIN(tst_TrayTooltip)
#include "tst_traytooltip.moc"
