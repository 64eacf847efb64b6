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

    QTest::newRow("three left") << 3 << false << false << "Pondly — 3 questions left today";
    QTest::newRow("two left") << 2 << false << false << "Pondly — 2 questions left today";
    QTest::newRow("one left") << 1 << false << false << "Pondly — 1 question left today";
    QTest::newRow("done") << 0 << false << false << "Pondly — done for today";
    QTest::newRow("saves failing, one left") << 1 << true << false
                                             << "Pondly — 1 question left today\nYour answers can't be saved right now";
    QTest::newRow("saves failing, done") << 0 << true << false
                                         << "Pondly — done for today\nYour answers can't be saved right now";
    // An empty day without a bank is not a finished one.
    QTest::newRow("no questions") << 0 << false << true << "Pondly — no questions found";
    QTest::newRow("no questions, saves failing") << 0 << true << true
                                                 << "Pondly — no questions found\nYour answers can't be saved right now";
}

void tst_TrayTooltip::text()
{
    QFETCH(int, left);
    QFETCH(bool, savesFailing);
    QFETCH(bool, noQuestions);
    QFETCH(QString, expected);
    QCOMPARE(TrayTooltip::text({left, savesFailing, noQuestions}), expected);
}

QTEST_APPLESS_MAIN(tst_TrayTooltip)
#include "tst_traytooltip.moc"
