// Inputs on which the fuzz targets (fuzz/) once found a fault, kept as ordinary tests. The
// raw inputs also stay in fuzz/regressions/ so that every fuzz run replays them.

#include "model/StateCodec.h"

#include <QTest>

#include <cstring>

class TestFuzzFindings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadedStateSavesAndLoadsAgain_data();
    void loadedStateSavesAndLoadsAgain();
};

void TestFuzzFindings::loadedStateSavesAndLoadsAgain_data()
{
    QTest::addColumn<QByteArray>("file");
    const auto withDate = [](const char *date) {
        return QByteArray(R"({"answeredToday":[],"day":"","history":[{"answer":"","date":)") + date
            + R"(,"id":"","question":"","subject":""}],"today":[]})";
    };
    // Written as a 20-digit integer, which the reader then refused: the history was set aside.
    QTest::newRow("date past 64-bit integers") << withDate("76304342222222222215.5");
    QTest::newRow("negative date past 64-bit integers") << withDate("-76304342222222222215.5");
    QTest::newRow("date of 2^63") << withDate("9223372036854775808.0");
    QTest::newRow("date just below 2^63") << withDate("9223372036854774784");
    QTest::newRow("largest double") << withDate("1.7976931348623157e308");
    QTest::newRow("smallest subnormal") << withDate("5e-324");
}

void TestFuzzFindings::loadedStateSavesAndLoadsAgain()
{
    QFETCH(QByteArray, file);
    const std::optional<State> loaded = StateCodec::decode(file);
    QVERIFY(loaded);
    const QByteArray saved = StateCodec::encode(*loaded);
    QVERIFY(!saved.isEmpty());
    const std::optional<State> reloaded = StateCodec::decode(saved);
    QVERIFY2(reloaded, saved.constData());
    QCOMPARE(reloaded->history.size(), 1);
    const double before = loaded->history.first().date;
    const double after = reloaded->history.first().date;
    QVERIFY2(std::memcmp(&before, &after, sizeof before) == 0, saved.constData());
}

QTEST_GUILESS_MAIN(TestFuzzFindings)
#include "tst_fuzz_findings.moc"
