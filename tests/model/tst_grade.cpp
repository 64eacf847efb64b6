/*
 * Checks how a grade travels with a record through StateCodec, from bytes to StoredRecord and
 * back. The round trip starts from a typed record, while the other tests decode hand-written JSON
 * that stateWith puts together. A grade that cannot be read gives none from grade() but stays in
 * the output. A grade that is set sits among the members listed by unknownMembers.
 */
#include "model/Grade.h"
#include "model/StateCodec.h"
#include "model/StoredRecord.h"

#include <QTest>

// The grade a record keeps: written among its members by name, read back, and kept as it stands
// where it is not one this version reads.
class TestGrade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip();
    void unreadableGradeIsKeptAsItStands_data();
    void unreadableGradeIsKeptAsItStands();
    void setGradeKeepsOtherMembersInOrder();
};

namespace {
// The members go between "date" and "id", so the text passed in must end with a comma.
QByteArray stateWith(const QByteArray &recordMembers)
{
    return R"({"answeredToday": [], "day": "2026-12-21", "history": [{"answer": "a", "date": 1, )" + recordMembers
        + R"("id": "physics:0", "question": "q", "subject": "physics"}], "today": []})";
}
}

void TestGrade::roundTrip()
{
    // 12.5 and 13.25 have exact binary forms, so comparing them for equality is sound. The quotes
    // and the dash exercise escaping and UTF-8.
    AnswerRecord r{"physics:0", "physics", "Why?", "Because \"x\"", 12.5, Verdict::None};
    r.grade = Grade{13.25, "the name \"Rayleigh\"", "llama3.2:3b", "Short waves scatter — most.", Verdict::Missed};
    StoredState state;
    state.day = QStringLiteral("2026-12-21");
    state.history.append(StoredRecord(r));
    const QByteArray bytes = StateCodec::encode(state);
    QVERIFY(bytes.contains(R"("date": 12.5,)"));
    // Members are written in order of name: date, grade, id.
    QVERIFY(bytes.indexOf("\"grade\"") > bytes.indexOf("\"date\"") && bytes.indexOf("\"grade\"") < bytes.indexOf("\"id\""));
    const std::optional<StoredState> back = StateCodec::decodeStored(bytes);
    QVERIFY(back);
    const std::optional<Grade> grade = back->history.at(0).grade();
    QVERIFY(grade);
    QCOMPARE(*grade, *r.grade);
    QCOMPARE(back->history.at(0).toRecord().grade, r.grade);
    QCOMPARE(StateCodec::encode(*back), bytes);
}

// Each row is valid JSON but no readable grade: an unknown verdict, a string in place of an
// object, a missing date.
void TestGrade::unreadableGradeIsKeptAsItStands_data()
{
    QTest::addColumn<QByteArray>("member");
    QTest::newRow("a newer verdict word") << QByteArray(R"({"date":1,"missed":"","model":"m","remember":"","verdict":"excellent"})");
    QTest::newRow("not an object") << QByteArray(R"("partly")");
    QTest::newRow("no date") << QByteArray(R"({"missed":"","model":"m","remember":"","verdict":"right"})");
}

void TestGrade::unreadableGradeIsKeptAsItStands()
{
    QFETCH(QByteArray, member);
    const std::optional<StoredState> state = StateCodec::decodeStored(stateWith(R"("grade": )" + member + ", "));
    QVERIFY(state);
    QVERIFY(!state->history.at(0).grade());
    // The row's text has no spaces after its colons, though the encoder writes one after "date".
    // Finding it unchanged shows the bytes were kept, not rebuilt.
    QVERIFY(StateCodec::encode(*state).contains("\"grade\": " + member));
}

// The JSON gives future, zeta, alpha; they come out sorted by name, with the grade in its place
// among them.
void TestGrade::setGradeKeepsOtherMembersInOrder()
{
    const std::optional<StoredState> state
        = StateCodec::decodeStored(stateWith(R"("future": true, "zeta": [1], "alpha": 2, )"));
    QVERIFY(state);
    StoredRecord r = state->history.at(0);
    r.setGrade(Grade{2, "", "m", "r", Verdict::Right});
    QStringList names;
    for (const auto &[name, value] : r.unknownMembers())
        names.append(QString::fromUtf8(name));
    QCOMPARE(names, (QStringList{"alpha", "future", "grade", "zeta"}));
    r.setGrade(Grade{3, "", "m", "again", Verdict::Partly});
    // Setting again replaces the grade: three other members and one grade make 4. Clearing it
    // below leaves 3.
    QCOMPARE(r.unknownMembers().size(), 4);
    QCOMPARE(r.grade()->remember, QStringLiteral("again"));
    r.setGrade(std::nullopt);
    QCOMPARE(r.unknownMembers().size(), 3);
}

QTEST_GUILESS_MAIN(TestGrade)
#include "tst_grade.moc"
