/*
 * Checks the scheduler that decides after how many days a question returns. One test replays fixed
 * review histories and compares each step with a reference implementation run in Node. The other
 * needs no reference and checks only the limits and the order of the waits. histories() feeds both
 * sides of the comparison, and results are matched by position, so the script must answer in the
 * same order.
 */
#include "engine/history/Fsrs.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using Fsrs::Grade;

namespace {
// Review histories as [gap in days, grade]; the first gap is the first answer's day.
using History = QList<std::pair<int, Grade>>;

// Gaps count from the review before, not from the first one: {0, 3, 14, 40, 100} means days 0, 3,
// 17, 57 and 157. The names appear only in failure messages.
QList<std::pair<QString, History>> histories()
{
    const Grade A = Grade::Again, H = Grade::Hard, G = Grade::Good, E = Grade::Easy;
    return {
        {"one good answer", {{0, G}}},
        {"each first grade", {{0, A}}},
        {"a first hard", {{0, H}}},
        {"a first easy", {{0, E}}},
        {"good, on time", {{0, G}, {3, G}, {14, G}, {40, G}, {100, G}}},
        {"good, late and early", {{0, G}, {10, G}, {2, G}, {90, G}}},
        {"a lapse after a run", {{0, G}, {3, G}, {14, G}, {45, A}, {2, G}, {5, G}}},
        {"hard then good", {{0, H}, {2, H}, {4, G}, {9, G}}},
        {"missed again and again", {{0, A}, {1, A}, {1, A}, {2, H}, {3, G}}},
        {"the same day twice", {{0, G}, {0, A}, {0, G}, {3, G}}},
        {"a long gap, capped at a year", {{0, G}, {3, G}, {14, G}, {60, G}, {200, G}, {400, G}, {700, G}}},
        {"a year away, then missed", {{0, G}, {365, A}, {1, G}}},
    };
}

QString referenceFolder()
{
    // PONDLY_SOURCE_DIR has to be defined by the build as a string literal, as it is joined to the
    // next literal at compile time.
    return QStringLiteral(PONDLY_SOURCE_DIR "/build-npm/node_modules/ts-fsrs");
}
}

class TestFsrs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void agreesWithTheReference();
    void capsAndOrdersTheWaits();
};

// The port against the scheduler's reference implementation, run by Node on the same histories:
// the same wait to the day after every review, the same memory state.
void TestFsrs::agreesWithTheReference()
{
    if (!QFileInfo::exists(referenceFolder()))
        QSKIP("the reference scheduler is not installed (make test installs it into build-npm/)");
    QJsonArray input;
    for (const auto &[name, history] : histories()) {
        QJsonArray reviews;
        // Grades travel as the enum's numbers, so changing the values of Fsrs::Grade changes what
        // the script is asked.
        for (const auto &[gap, grade] : history)
            reviews.append(QJsonArray{gap, int(grade)});
        input.append(reviews);
    }
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets Node's require() find the package, which is installed in a folder outside the script's
    // own path.
    env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(PONDLY_SOURCE_DIR "/build-npm/node_modules"));
    node.setProcessEnvironment(env);
    node.start(QStringLiteral("node"), {QStringLiteral(PONDLY_SOURCE_DIR "/tests/engine/fsrs_reference.js")});
    QVERIFY2(node.waitForStarted(), "node did not start");
    node.write(QJsonDocument(input).toJson(QJsonDocument::Compact));
    // Signals the end of input. A script that reads its input to the end would otherwise wait
    // until the 60 seconds are over.
    node.closeWriteChannel();
    QVERIFY(node.waitForFinished(60000));
    QVERIFY2(node.exitCode() == 0, node.readAllStandardError().constData());
    const QJsonArray expected = QJsonDocument::fromJson(node.readAllStandardOutput()).array();
    // Guards the indexing below and catches output that did not parse, which would be an empty
    // array.
    QCOMPARE(expected.size(), histories().size());

    qsizetype h = 0;
    for (const auto &[name, history] : histories()) {
        const QJsonArray steps = expected[h++].toArray();
        QList<Fsrs::Review> reviews;
        qint64 day = 2461042; // any day: only the gaps count
        for (qsizetype i = 0; i < history.size(); ++i) {
            day += history[i].first;
            reviews.append({day, history[i].second});
            // Called again after each appended review with the whole history so far, so a history
            // of five reviews gives five comparisons.
            const std::optional<Fsrs::Schedule> ours = Fsrs::schedule(reviews);
            QVERIFY(ours);
            const QJsonObject theirs = steps[i].toObject();
            const QString where = QStringLiteral("%1, review %2").arg(name).arg(i + 1);
            QVERIFY2(ours->days == theirs.value("days").toInt(),
                     qPrintable(where + QStringLiteral(": %1 days, the reference %2").arg(ours->days).arg(theirs.value("days").toInt())));
            // The waits must match exactly, but the memory values are floating point, worked out
            // by two programs and passed through JSON text, so a small difference is allowed.
            QVERIFY2(qAbs(ours->memory.stability - theirs.value("stability").toDouble()) < 1e-6, qPrintable(where));
            QVERIFY2(qAbs(ours->memory.difficulty - theirs.value("difficulty").toDouble()) < 1e-6, qPrintable(where));
        }
    }
}

// What the app relies on whatever the parameters: a year at most, at least a day, and a better
// grade never brings a question back sooner.
void TestFsrs::capsAndOrdersTheWaits()
{
    // No reviews means no schedule, not a wait of zero.
    QVERIFY(!Fsrs::schedule({}));
    std::optional<Fsrs::Memory> memory;
    int elapsed = 0;
    for (int i = 0; i < 30; ++i) {
        int previous = 0;
        for (const Grade g : {Grade::Again, Grade::Hard, Grade::Good, Grade::Easy}) {
            const int days = Fsrs::scheduledDays(memory, elapsed, g);
            QVERIFY(days >= 1 && days <= Fsrs::longestDays);
            // Each better grade must wait longer than the one before. Equal waits are allowed only
            // at longestDays, where the cap can bring several grades to the same value.
            QVERIFY(days > previous || days == Fsrs::longestDays);
            previous = days;
        }
        elapsed = Fsrs::scheduledDays(memory, elapsed, Grade::Good);
        memory = Fsrs::step(memory, i == 0 ? 0 : elapsed, Grade::Good);
    }
}

QTEST_GUILESS_MAIN(TestFsrs)
#include "tst_fsrs.moc"
