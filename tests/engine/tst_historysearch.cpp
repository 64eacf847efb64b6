/*
 * Checks that a search finds records by folded words, subject and verdict, and that the index
 * behind it comes out the same however it was built. An index is first brought up to date with a
 * list of records, in place, in several runs or on a worker; matching() then takes the list, that
 * index and a filter, and gives one bool for each record. The index must have been updated for the
 * same list, since it is read by position. The tests of runs and workers therefore compare with an
 * index folded in order by a plain update().
 */
#include "engine/history/HistorySearch.h"

#include <QTest>

namespace {

// The id depends on the subject alone, so records of one subject share it. Tests that need records
// told apart give them dates of their own.
AnswerRecord rec(const QString &question, const QString &answer, const QString &subject = QStringLiteral("history"),
                 Verdict verdict = Verdict::None, double date = 0)
{
    return AnswerRecord{subject + QLatin1String(":1"), subject, question, answer, date, verdict};
}

// Folds a fresh index for the one record, so nothing is left over from an earlier call. The words
// given here replace those of the base filter; its subject and verdict stay.
bool found(const QString &words, const AnswerRecord &r, const HistorySearch::Filter &base = {})
{
    HistorySearch::Filter filter = base;
    filter.words = words;
    HistorySearch::Index index;
    const RecordList history(QList<AnswerRecord>{r});
    index.update(history);
    return HistorySearch::matching(history, index, filter).at(0);
}

// `count` records whose texts, as held, go through each way of folding: plain ASCII, accents
// that fold to fewer bytes, a ligature and ß spelt out, escapes, and bytes that are not UTF-8.
RecordList mixedHistory(int count)
{
    // Raw strings keep their backslashes, so escapes reach the index unread. Where a literal is
    // split in two, the letter after it is a hex digit and would otherwise be taken into the \x
    // escape before it.
    static const QByteArray texts[] = {
        QByteArray("Why DID Rome fall?"),
        QByteArray("\xc3\x89T\xc3\x89 \xef\xac\x83 Stra\xc3\x9f" "e"),
        QByteArray(R"(\u00C9t\u00e9 \"quoted\" \ud83d\ude00)"),
        QByteArray("Caf\xe9 \xc3\x85ngstr\xc3\xb6m"),
        QByteArray("\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0 \xe6\x9d\xb1\xe4\xba\xac"),
    };
    RecordList history;
    for (int i = 0; i < count; ++i) {
        // The texts come round in turn: record 7 gets texts[2]. The number is added after the
        // question and before the answer, so no two records fold alike and a record put in the
        // wrong place shows up in the comparison.
        const QByteArray &text = texts[i % std::size(texts)];
        history.append(StoredRecord(QStringLiteral("history:%1").arg(i), QStringLiteral("history"),
                                    text + ' ' + QByteArray::number(i), QByteArray::number(i) + ' ' + text, i,
                                    Verdict::None));
    }
    return history;
}

// The sizes come first, so the loop cannot read past the end of the shorter index. A failed
// comparison leaves only this helper: it is counted as a failure, and the calling test goes on.
void compareIndexes(const HistorySearch::Index &actual, const HistorySearch::Index &expected)
{
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(actual.folded(i), expected.folded(i));
}

}

class TestHistorySearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void words_data();
    void words();
    void subjectAndVerdict();
    void queryWords();
    void indexFollowsTheHistory();
    void indexFoldedOnAWorker();
    void indexFoldsTheHeldBytesAsFoldDoes_data();
    void indexFoldsTheHeldBytesAsFoldDoes();
    void indexFoldedInRunsAsInOne_data();
    void indexFoldedInRunsAsInOne();
    void indexFoldedInRunsStopsAtAPrefix();
};

void TestHistorySearch::words_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("match");

    const QString q = QStringLiteral("Why did the Western Roman Empire fall?");
    // Without words there is nothing to fail on, so the record matches. White space alone comes to
    // the same.
    QTest::newRow("empty query") << q << "Money." << "" << true;
    QTest::newRow("only spaces") << q << "Money." << "   \t " << true;
    QTest::newRow("a word of the question") << q << "Money." << "roman" << true;
    QTest::newRow("a word of the answer") << q << "Money and borders." << "BORDERS" << true;
    QTest::newRow("part of a word") << q << "Money." << "emp" << true;
    // The words may be spread over the record: "roman" is in the question and "money" in the
    // answer.
    QTest::newRow("every word must be there") << q << "Money." << "roman money" << true;
    QTest::newRow("one word missing") << q << "Money." << "roman gold" << false;
    QTest::newRow("word order does not matter") << q << "Money." << "money roman" << true;
    QTest::newRow("accent in the text") << "Qu'est-ce que l'été?" << "Chaud." << "ete" << true;
    QTest::newRow("accent in the query") << "What is a cafe?" << "Coffee." << "CAFÉ" << true;
    // The text has e followed by a separate accent and the query a single accented letter; both
    // must fold to the plain e.
    QTest::newRow("combining accent in the text") << QString::fromUtf8("Cafe\u0301 society") << "x" << "café" << true;
    // One letter folds to two here, so a folded text can be longer than the text it came from,
    // counted in characters.
    QTest::newRow("sharp s") << "Was heißt Straße?" << "street" << "strasse" << true;
    QTest::newRow("Turkish dotless i and Polish l") << "Iğdır and Łódź" << "x" << "igdir lodz" << true;
    QTest::newRow("Greek case") << "ΣΟΦΙΑ" << "wisdom" << "σοφια" << true;
    QTest::newRow("regex characters are plain text") << "What is (a+b)*?" << "x" << "(a+b)*" << true;
    // Taken as the two characters they are, which stand in neither text.
    QTest::newRow("regex that would match anything") << q << "Money." << ".*" << false;
    QTest::newRow("backslashes") << "C:\\path" << "x" << "c:\\" << true;
    // The question ends in "fall" and the answer begins with "money". The line break the index
    // puts between them keeps the two from joining.
    QTest::newRow("a word does not run from question into answer") << "Did it fall" << "money" << "fallmoney" << false;
    QTest::newRow("a wall of text") << q << "Money." << QString(10000, QLatin1Char('a')) << false;
    // Repeats of one word fall together before the search, so a long query costs no more than its
    // different words.
    QTest::newRow("ten thousand words") << q << "Money." << QStringLiteral("roman ").repeated(2000) << true;
}

void TestHistorySearch::words()
{
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(QString, words);
    QFETCH(bool, match);
    QCOMPARE(found(words, rec(question, answer)), match);
}

void TestHistorySearch::subjectAndVerdict()
{
    const AnswerRecord r = rec(QStringLiteral("Q?"), QStringLiteral("A"), QStringLiteral("physics"), Verdict::Partly);
    HistorySearch::Filter f;
    // A filter as made restricts nothing. The verdict is optional in it, which lets "none given"
    // be asked for apart from "any".
    QVERIFY(f.isEmpty());
    f.subject = QStringLiteral("physics");
    QVERIFY(found({}, r, f));
    f.subject = QStringLiteral("biology");
    QVERIFY(!found({}, r, f));
    // Clearing the subject lifts that condition, so the next checks depend on the verdict alone.
    f.subject.clear();
    f.verdict = Verdict::Partly;
    // A verdict by itself already makes the filter count as set.
    QVERIFY(!f.isEmpty());
    QVERIFY(found({}, r, f));
    f.verdict = Verdict::Missed;
    QVERIFY(!found({}, r, f));
    // "No verdict" is a choice of its own, not "any".
    f.verdict = Verdict::None;
    QVERIFY(!found({}, r, f));
    QVERIFY(found({}, rec(QStringLiteral("Q?"), QStringLiteral("A")), f));
}

void TestHistorySearch::queryWords()
{
    // After folding, "rome" is there twice and is kept once. "rom" is dropped because a text that
    // contains "rome" contains it as well. The order of the result is not the order typed.
    QCOMPARE(HistorySearch::queryWords(QStringLiteral("  Rome rome ROM empire  ")),
             (QStringList{QStringLiteral("empire"), QStringLiteral("rome")}));
    QCOMPARE(HistorySearch::queryWords(QStringLiteral("a ").repeated(5000)), QStringList{QStringLiteral("a")});
    QVERIFY(HistorySearch::queryWords(QString()).isEmpty());
}

void TestHistorySearch::indexFollowsTheHistory()
{
    // The dates 1, 2 and 9 keep the last records of the lists below apart, which is what tells a
    // grown history from another one.
    RecordList history(QList<AnswerRecord>{rec(QStringLiteral("Alpha?"), QStringLiteral("a"), QStringLiteral("history"), Verdict::None, 1)});
    HistorySearch::Index index;
    index.update(history);
    QCOMPARE(index.size(), 1);
    // The first record stays in place, so the second update has only the new one to fold.
    history.append(StoredRecord(rec(QStringLiteral("Beta?"), QStringLiteral("b"), QStringLiteral("history"), Verdict::None, 2)));
    index.update(history);
    QCOMPARE(index.size(), 2);
    // The form of an entry: folded question, line break, folded answer. Query words are split at
    // white space, so none can hold the break and match across it.
    QCOMPARE(index.folded(1), QByteArray("beta?\nb"));

    // Another history altogether (a different last record) is folded afresh.
    const RecordList other(QList<AnswerRecord>{rec(QStringLiteral("Gamma?"), QStringLiteral("c"), QStringLiteral("history"), Verdict::None, 9)});
    index.update(other);
    // Down from 2 to 1: nothing of the earlier history may stay behind, or its entries would be
    // read for the wrong records.
    QCOMPARE(index.size(), 1);
    QCOMPARE(index.folded(0), QByteArray("gamma?\nc"));
    HistorySearch::Filter f;
    f.words = QStringLiteral("gamma");
    QCOMPARE(HistorySearch::matching(other, index, f), std::vector<bool>{true});
}

void TestHistorySearch::indexFoldedOnAWorker()
{
    // 3,000 records (past the worker's checks for being stopped); only the oldest three match.
    QList<AnswerRecord> list;
    // The matches are the oldest three, at the far end from the newest, so a search that covered
    // only part of the list would miss them.
    for (int i = 0; i < 3000; ++i) {
        const QString answer = i < 3 ? QStringLiteral("The Hanseatic League, %1.").arg(i) : QStringLiteral("Answer %1.").arg(i);
        list.append(rec(QStringLiteral("Question %1?").arg(i), answer, QStringLiteral("history"), Verdict::None, i));
    }
    const RecordList history(list);
    HistorySearch::Filter f;
    f.words = QStringLiteral("hanseatic");
    std::vector<bool> expected(3000, false);
    expected[0] = expected[1] = expected[2] = true;

    // result() blocks until the worker is done, so no event loop is needed here.
    const HistorySearch::Index whole = HistorySearch::indexInBackground(history).result();
    QCOMPARE(whole.size(), 3000);
    QCOMPARE(HistorySearch::matching(history, whole, f), expected);

    // Stopped part-way, an index keeps what it folded and goes on from there, on the worker too.
    HistorySearch::Index part;
    int asked = 0;
    // Says no the first time it is asked and yes the second. It is asked before the first record
    // and again after 1,024, so exactly 1,024 are folded when the update stops.
    part.update(history, [&] { return ++asked > 1; });
    QCOMPARE(part.size(), 1024);
    // What remains is 1,976 records, the part the worker below has to fold when it is given this
    // index to start from.
    QCOMPARE(part.pending(history), 3000 - 1024);
    const HistorySearch::Index rest = HistorySearch::indexInBackground(history, part).result();
    QCOMPARE(rest.folded(2999), whole.folded(2999));
    QCOMPARE(HistorySearch::matching(history, rest, f), expected);
    QCOMPARE(rest.pending(history), 0);
    // Another history altogether is all pending.
    QCOMPARE(rest.pending(RecordList(list.mid(1))), 2999);
}

void TestHistorySearch::indexFoldsTheHeldBytesAsFoldDoes_data()
{
    // The text as a record holds it: the inside of a JSON string, escapes not yet read. The rows
    // name no expected result, since the test works it out from the record's own decoded text.
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("upper case") << QByteArray("Why DID Rome fall?");
    QTest::newRow("accents and a ligature") << QByteArray("Qu'est-ce que l'\xc3\xa9t\xc3\xa9? \xef\xac\x83 \xc3\x89T\xc3\x89");
    QTest::newRow("escapes the encoder writes") << QByteArray(R"(line\nnext \"Quoted\" back\\slash \u001f\t)");
    QTest::newRow("escapes of another writer") << QByteArray(R"(\u00C9T\u00e9 \/ \u0041\u00DF)");
    QTest::newRow("escaped surrogate pair") << QByteArray(R"(A\ud83d\ude00B)");
    QTest::newRow("lone surrogate escape") << QByteArray(R"(a\ud800b\udc00)");
    QTest::newRow("outside the BMP") << QByteArray("Emoji \xf0\x9f\x98\x80!");
    // The mark stands at the start and again at the end, as decoders can treat the two places
    // differently.
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf" "Bom\xef\xbb\xbf");
    QTest::newRow("escaped byte order mark") << QByteArray(R"(\uFEFFBom\ufeff)");
    QTest::newRow("not UTF-8") << QByteArray("Caf\xe9 \xc0\xaf \xed\xa0\x80");
    // This row and the next are not valid JSON. The index must still agree with what the record
    // gives for such a text.
    QTest::newRow("cut short") << QByteArray(R"(X\u12)");
    QTest::newRow("unknown escape") << QByteArray(R"(X\q)");
}

// The index folds the texts as memory holds them; what it finds must be what fold() makes of
// the texts they stand for.
void TestHistorySearch::indexFoldsTheHeldBytesAsFoldDoes()
{
    QFETCH(QByteArray, json);
    // The answer holds the same text behind a few plain letters, so each row is folded once from
    // the very start of a text and once from the middle.
    const StoredRecord record(QStringLiteral("history:1"), QStringLiteral("history"), json, "Then " + json, 0,
                              Verdict::None);
    RecordList history;
    history.append(record);
    HistorySearch::Index index;
    index.update(history);
    QCOMPARE(index.size(), 1);
    // The long way round: decode the whole text, fold it as a QString and turn it into UTF-8. The
    // index takes a way of its own from the held bytes and must arrive at the same bytes.
    QCOMPARE(index.folded(0), HistorySearch::fold(record.question()).toUtf8() + '\n'
                                  + HistorySearch::fold(record.answer()).toUtf8());
}

void TestHistorySearch::indexFoldedInRunsAsInOne_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("alreadyFolded");
    QTest::addColumn<int>("chunks");
    // No records for four runs: there is nothing to share out, and the index must come out empty.
    QTest::newRow("empty") << 0 << 0 << 4;
    QTest::newRow("one record") << 1 << 0 << 4;
    // Eight runs for three records, so some would have nothing to do.
    QTest::newRow("fewer records than runs") << 3 << 0 << 8;
    QTest::newRow("one run") << 7 << 0 << 1;
    // 11 does not divide by 3, so the runs differ in length and none may skip or repeat a record
    // at a seam.
    QTest::newRow("uneven runs") << 11 << 0 << 3;
    // 1,250 records for each run, more than the 1,024 after which a check for being stopped falls
    // due.
    QTest::newRow("runs across the checks for being stopped") << 5000 << 0 << 4;
    // 1,766 new records are shared out, and they must be put behind the 1,234 already there.
    QTest::newRow("an index extended") << 3000 << 1234 << 3;
    QTest::newRow("an index extended by one") << 3000 << 2999 << 4;
    QTest::newRow("nothing new") << 20 << 20 << 4;
}

// Folded in runs on several threads, the index is the one folded in order on one.
void TestHistorySearch::indexFoldedInRunsAsInOne()
{
    QFETCH(int, records);
    QFETCH(int, alreadyFolded);
    QFETCH(int, chunks);
    const RecordList history = mixedHistory(records);
    HistorySearch::Index serial;
    serial.update(history);

    HistorySearch::Index runs;
    // The older list is a true beginning of the history, so the update below extends the index
    // instead of starting afresh.
    if (alreadyFolded > 0) {
        RecordList older;
        for (int i = 0; i < alreadyFolded; ++i)
            older.append(history.at(i));
        runs.update(older);
    }
    // An empty function stands for never being stopped; the last argument is the number of runs.
    runs.update(history, {}, chunks);
    compareIndexes(runs, serial);
    QCOMPARE(runs.pending(history), 0);
    HistorySearch::Filter f;
    // The query needs folding as well, so this goes through both sides. Beyond equal bytes, the
    // two indexes must pick the same records.
    f.words = QStringLiteral("ETE strasse");
    QCOMPARE(HistorySearch::matching(history, runs, f), HistorySearch::matching(history, serial, f));

    // No number of runs is given here: however the worker shares out the records, the result must
    // be the same.
    const HistorySearch::Index background = HistorySearch::indexInBackground(history).result();
    compareIndexes(background, serial);
}

// Stopped while the runs fold, the index keeps a prefix of the history (whatever the other
// threads had done by then) and goes on from there.
void TestHistorySearch::indexFoldedInRunsStopsAtAPrefix()
{
    const RecordList history = mixedHistory(6000);
    HistorySearch::Index serial;
    serial.update(history);

    HistorySearch::Index part;
    int asked = 0;
    // Lets the folding begin and stops it at the second time of asking, with the history shared
    // out in three runs.
    part.update(history, [&] { return ++asked > 1; }, 3);
    // Only "fewer than all" can be checked. How many are kept depends on how far the threads had
    // come, so the expected index is built afterwards from the size found.
    QVERIFY(part.size() < history.size());
    // Built on the spot from the first part.size() records. Matching it shows that there is no
    // gap: a later run's entries may be kept only if those before them are there too.
    compareIndexes(part, [&] {
        HistorySearch::Index prefix;
        RecordList older;
        for (qsizetype i = 0; i < part.size(); ++i)
            older.append(history.at(i));
        prefix.update(older);
        return prefix;
    }());
    QCOMPARE(part.pending(history), history.size() - part.size());
    // The same object goes on from its prefix and must end as if it had never been stopped.
    part.update(history, {}, 3);
    compareIndexes(part, serial);

    // Cancelled, the worker gives no index.
    QFuture<HistorySearch::Index> future = HistorySearch::indexInBackground(history);
    // cancel() only asks; the worker may still be running, so the test waits until the future is
    // finished before it looks at the outcome.
    future.cancel();
    QTRY_VERIFY(future.isFinished());
    QVERIFY(future.isCanceled());
    // With no result stored, callers must look for cancellation before they ask for the index.
    QCOMPARE(future.resultCount(), 0);
}

// No GUI is needed, but QTRY_VERIFY runs an event loop while it waits, and that takes an
// application object.
QTEST_GUILESS_MAIN(TestHistorySearch)
#include "tst_historysearch.moc"
