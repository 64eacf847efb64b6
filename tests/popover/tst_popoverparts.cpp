#include "popover/DateText.h"
#include "popover/history/HistoryDelegate.h"
#include "popover/history/HistoryModel.h"
#include "popover/history/HistoryList.h"
#include "popover/widgets/Palette.h"
#include "popover/screens/QuestionCard.h"
#include "popover/widgets/SoftShadow.h"
#include "popover/widgets/TextBlock.h"
#include "popover/widgets/Typography.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

class TestPopoverParts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void subjectColor_data();
    void subjectColor();
    void nearestWeight_data();
    void nearestWeight();
    void roundedFaceHasTheGlyphs();
    void abbreviatedDates_data();
    void abbreviatedDates();
    void nineSliceMatchesWholeShadow_data();
    void nineSliceMatchesWholeShadow();
    void shadowRenderedOncePerKey();
    void textBlockKeepsLineBreaks();
    void questionCardPill();
    void historyModelRows();
    void historyModelHandsOutRowsLazily();
    void historyListFetchesAsItScrolls();
    void historyDelegateCachesPerWidth();
};

void TestPopoverParts::subjectColor_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("biology") << "biology" << Palette::coral();
    QTest::newRow("history") << "history" << Palette::gold();
    QTest::newRow("philosophy") << "philosophy" << Palette::plum();
    QTest::newRow("religion") << "religion" << Palette::coral();
    QTest::newRow("finance") << "finance" << Palette::gold();
    QTest::newRow("economics") << "economics" << Palette::plum();
    QTest::newRow("markets") << "markets" << Palette::coral();
    QTest::newRow("physics") << "physics" << Palette::gold();
    QTest::newRow("psychology") << "psychology" << Palette::plum();
    QTest::newRow("geography") << "geography" << Palette::coral();
    QTest::newRow("capital letter") << "History" << Palette::coral();
    QTest::newRow("leading space") << " history" << Palette::coral();
    QTest::newRow("empty") << "" << Palette::coral();
    QTest::newRow("unknown") << "astronomy" << Palette::coral();
}

void TestPopoverParts::subjectColor()
{
    QFETCH(QString, subject);
    QFETCH(QColor, expected);
    QCOMPARE(Palette::subjectColor(subject), expected);
}

void TestPopoverParts::nearestWeight_data()
{
    QTest::addColumn<int>("wanted");
    QTest::addColumn<QList<int>>("available");
    QTest::addColumn<int>("expected");

    const QList<int> quicksand{400, 700};
    QTest::newRow("regular") << 400 << quicksand << 400;
    QTest::newRow("semibold between regular and bold") << 600 << quicksand << 700;
    QTest::newRow("heavy falls to bold") << 800 << quicksand << 700;
    QTest::newRow("tie above 500 goes heavier") << 600 << QList<int>{500, 700} << 700;
    QTest::newRow("tie below 500 goes lighter") << 400 << QList<int>{300, 500} << 300;
    QTest::newRow("exact") << 600 << QList<int>{300, 600, 900} << 600;
    QTest::newRow("nothing known") << 700 << QList<int>{} << 700;
}

void TestPopoverParts::nearestWeight()
{
    QFETCH(int, wanted);
    QFETCH(QList<int>, available);
    QFETCH(int, expected);
    QCOMPARE(Typography::nearestWeight(wanted, available), expected);
}

void TestPopoverParts::roundedFaceHasTheGlyphs()
{
    // The fixed texts use these; a missing one would show as a box.
    const QFont font = Typography::rounded(13, Typography::Weight::Semibold);
    QImage image(400, 40, QImage::Format_ARGB32_Premultiplied);
    for (const QChar c : QStringLiteral("✓→←…—–")) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(4, 28), QString(c));
        p.end();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        QVERIFY2(dark > 3, qPrintable(QStringLiteral("nothing drawn for U+%1").arg(c.unicode(), 4, 16)));
        QVERIFY2(QFontMetrics(font).inFontUcs4(c.unicode()) || dark > 3, "glyph missing");
    }
}

void TestPopoverParts::abbreviatedDates_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("dateTime");

    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "Mar 5, 2025" << "Mar 5, 2025, 3:04 PM";
    QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "5 Mar 2025" << "5 Mar 2025, 15:04";
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "5. März 2025" << "5. März 2025, 15:04";
}

void TestPopoverParts::abbreviatedDates()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, date);
    QFETCH(QString, dateTime);
    const QDateTime when(QDate(2025, 3, 5), QTime(15, 4, 30));
    QCOMPARE(DateText::abbreviatedDate(when, locale), date);
    // Some locale data puts a narrow no-break space before AM/PM.
    QString shown = DateText::abbreviatedDateTime(when, locale);
    shown.replace(QChar(0x202F), QLatin1Char(' '));
    QCOMPARE(shown, dateTime);
}

void TestPopoverParts::nineSliceMatchesWholeShadow_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QRectF>("shape");
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<qreal>("blur");

    QTest::newRow("card at 1x") << 1.0 << QRectF(30, 30, 348, 160) << 15.0 << 8.0;
    QTest::newRow("card at 2x") << 2.0 << QRectF(30, 30, 348, 160) << 15.0 << 8.0;
    QTest::newRow("editor at 1x") << 1.0 << QRectF(24, 24, 348, 110) << 13.0 << 6.0;
    QTest::newRow("too small for slices") << 1.0 << QRectF(30, 30, 150, 30) << 15.0 << 8.0;
}

void TestPopoverParts::nineSliceMatchesWholeShadow()
{
    QFETCH(qreal, dpr);
    QFETCH(QRectF, shape);
    QFETCH(qreal, radius);
    QFETCH(qreal, blur);

    const QColor colour(80, 56, 40, 160);
    const QSize logical(int(shape.right() + 40), int(shape.bottom() + 40));
    auto canvas = [&] {
        QImage image(logical * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        return image;
    };
    QImage sliced = canvas();
    {
        QPainter p(&sliced);
        SoftShadow::paint(p, {shape, radius, blur, colour, QPointF(0, 3)}, dpr);
    }
    QImage whole = canvas();
    {
        QPainter p(&whole);
        const qreal margin = SoftShadow::extent(blur);
        const QPixmap pm = SoftShadow::render(shape.size(), radius, blur, colour, dpr);
        p.drawPixmap(shape.topLeft() + QPointF(-margin, 3 - margin), pm);
    }
    int worst = 0;
    for (int y = 0; y < sliced.height(); ++y) {
        for (int x = 0; x < sliced.width(); ++x) {
            const QRgb a = sliced.pixel(x, y), b = whole.pixel(x, y);
            worst = std::max({worst, qAbs(qAlpha(a) - qAlpha(b)), qAbs(qRed(a) - qRed(b))});
        }
    }
    QVERIFY2(worst <= 2, qPrintable(QStringLiteral("largest difference %1").arg(worst)));
    // And there is a shadow at all: below the shape's bottom edge.
    QVERIFY(qAlpha(sliced.pixel(int((shape.center().x()) * dpr), int((shape.bottom() + 3) * dpr))) > 20);
}

void TestPopoverParts::shadowRenderedOncePerKey()
{
    SoftShadow::clearCache();
    QImage image(500, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    const SoftShadow::Spec card{QRectF(20, 20, 348, 150), 15, 8, Palette::at(Palette::cocoa(), 15.0 / 255), QPointF(0, 3)};
    SoftShadow::paint(p, card, 1);
    SoftShadow::paint(p, card, 1);
    // Another size of the same look reuses the slices.
    SoftShadow::paint(p, {QRectF(20, 20, 348, 240), 15, 8, Palette::at(Palette::cocoa(), 15.0 / 255), QPointF(0, 3)}, 1);
    QCOMPARE(SoftShadow::cachedPixmapCount(), 1);
    SoftShadow::paint(p, card, 2);
    QCOMPARE(SoftShadow::cachedPixmapCount(), 2);
    SoftShadow::paint(p, {card.shape, 15, 8, QColor(242, 107, 77, 89), QPointF(0, 3)}, 1);
    QCOMPARE(SoftShadow::cachedPixmapCount(), 3);
}

void TestPopoverParts::textBlockKeepsLineBreaks()
{
    const QFont font = Typography::rounded(12);
    TextBlock one(QStringLiteral("one line"), font);
    one.setWidth(300);
    TextBlock three(QStringLiteral("first\nsecond\r\nthird"), font);
    three.setWidth(300);
    QCOMPARE(one.lineCount(), 1);
    QCOMPARE(three.lineCount(), 3);
    QVERIFY(qAbs(three.height() - 3 * one.height()) < 0.01);

    TextBlock spaced(QStringLiteral("first\nsecond"), font, 3.5);
    spaced.setWidth(300);
    QVERIFY(qAbs(spaced.height() - (2 * one.height() + 3.5)) < 0.01);
    QCOMPARE(TextBlock::measure(QStringLiteral("first\nsecond"), font, 300, 3.5), spaced.height());

    // A word longer than the width breaks anywhere rather than running out of the card.
    TextBlock word(QString(80, QLatin1Char('w')), font);
    word.setWidth(100);
    QVERIFY(word.lineCount() > 1);
    QVERIFY(word.naturalWidth() <= 100);
}

void TestPopoverParts::questionCardPill()
{
    QuestionCard card;
    card.setQuestion({QStringLiteral("economics:3"), QStringLiteral("economics"), QStringLiteral("What is inflation?")});
    QCOMPARE(card.pillText(), QStringLiteral("ECONOMICS"));
    QCOMPARE(card.accent(), Palette::plum());
    card.setQuestion({QStringLiteral("x:0"), QStringLiteral("straße"), QStringLiteral("Full upper-casing")});
    QCOMPARE(card.pillText(), QStringLiteral("STRASSE"));

    // Narrower means more lines and a taller card.
    card.setQuestion({QStringLiteral("history:0"), QStringLiteral("history"),
                      QStringLiteral("Which explanations for the fall of the Western Roman Empire do historians take seriously?")});
    QVERIFY(card.heightForWidth(200) > card.heightForWidth(348));
    QVERIFY(card.heightForWidth(348) > card.heightForWidth(2000));
}

namespace {
AnswerRecord rec(const QString &id, const QString &answer, double date)
{
    return {id, id.section(QLatin1Char(':'), 0, 0), QStringLiteral("Q ") + id, answer, date};
}
}

void TestPopoverParts::historyModelRows()
{
    HistoryModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy replaced(&model, &HistoryModel::historyReplaced);

    QList<AnswerRecord> history{rec("history:0", "first", 1), rec("history:0", "again", 2)};
    model.setHistory(RecordList(history));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0, 0).data(HistoryModel::AnswerRole).toString(), QStringLiteral("again"));
    QCOMPARE(model.index(0, 0).data(HistoryModel::RecordIndexRole).toInt(), 1);
    QCOMPARE(model.index(1, 0).data(HistoryModel::AnswerRole).toString(), QStringLiteral("first"));

    // An appended record is a new row at the top, not a reset.
    history.append(rec("biology:2", "third", 3));
    model.setHistory(RecordList(history));
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(inserted.last().at(1).toInt(), 0);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(model.index(0, 0).data(HistoryModel::AnswerRole).toString(), QStringLiteral("third"));
    QCOMPARE(model.index(0, 0).data(HistoryModel::RecordIndexRole).toInt(), 2);

    // Unchanged: nothing happens.
    model.setHistory(RecordList(history));
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(reset.count(), 0);

    // Opened afresh: a reset, but the records are still the same ones.
    model.setHistory(RecordList(history), true);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(replaced.count(), 0);

    // A different history altogether.
    model.setHistory(RecordList(QList<AnswerRecord>{rec("physics:0", "other", 9)}));
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(reset.count(), 2);
    QCOMPARE(model.rowCount(), 1);
    model.setHistory({});
    QCOMPARE(model.rowCount(), 0);
}

void TestPopoverParts::historyModelHandsOutRowsLazily()
{
    // No model tester here: it fetches more rows itself, from inside the insertions it checks.
    HistoryModel model;
    const int total = 2 * HistoryModel::fetchBatch + 5;
    QList<AnswerRecord> history;
    for (int i = 0; i < total; ++i)
        history.append(rec(QStringLiteral("history:%1").arg(i), QStringLiteral("answer %1").arg(i), i));
    model.setHistory(RecordList(history), true);
    QCOMPARE(model.rowCount(), HistoryModel::fetchBatch);
    QVERIFY(model.canFetchMore({}));

    // A new record while only part is shown: a row at the top, the rest still to come.
    history.append(rec(QStringLiteral("biology:0"), QStringLiteral("newest"), total));
    model.setHistory(RecordList(history));
    QCOMPARE(model.rowCount(), HistoryModel::fetchBatch + 1);
    QCOMPARE(model.index(0, 0).data(HistoryModel::AnswerRole).toString(), QStringLiteral("newest"));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    while (model.canFetchMore({}))
        model.fetchMore({});
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(inserted.first().at(1).toInt(), HistoryModel::fetchBatch + 1);
    QCOMPARE(model.rowCount(), total + 1);
    const QModelIndex oldest = model.index(total, 0);
    QCOMPARE(oldest.data(HistoryModel::AnswerRole).toString(), QStringLiteral("answer 0"));
    QCOMPARE(oldest.data(HistoryModel::RecordIndexRole).toInt(), 0);

    // Opened afresh: back to the first batch.
    model.setHistory(RecordList(history), true);
    QCOMPARE(model.rowCount(), HistoryModel::fetchBatch);

    // Records that arrive after the screen opened empty come a batch at a time too.
    HistoryModel late;
    late.setHistory({});
    late.setHistory(RecordList(history));
    QCOMPARE(late.rowCount(), HistoryModel::fetchBatch);
    QCOMPARE(late.index(0, 0).data(HistoryModel::AnswerRole).toString(), QStringLiteral("newest"));
}

void TestPopoverParts::historyListFetchesAsItScrolls()
{
    HistoryList screen;
    screen.resize(348, HistoryList::areaHeight);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QList<AnswerRecord> history;
    for (int i = 0; i < 3 * HistoryModel::fetchBatch; ++i)
        history.append(rec(QStringLiteral("history:%1").arg(i), QStringLiteral("answer %1").arg(i), i));
    screen.setState(RecordList(history), true);
    QScrollBar *bar = screen.view()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QCOMPARE(screen.model()->rowCount(), HistoryModel::fetchBatch);
    // Only what has been laid out was measured.
    QVERIFY(screen.delegate()->measuredCount() <= HistoryModel::fetchBatch);

    // At the end of what is shown, the next rows come.
    // (A slow machine may lay out the new batch late and so take the one after it at once.)
    const int end = bar->maximum();
    bar->setValue(end);
    QTRY_VERIFY(screen.model()->rowCount() >= 2 * HistoryModel::fetchBatch);
    QTRY_VERIFY(bar->maximum() > end);
    QTRY_VERIFY_WITH_TIMEOUT((bar->setValue(bar->maximum()), screen.model()->rowCount() == 3 * HistoryModel::fetchBatch), 5000);
    QVERIFY(!screen.model()->canFetchMore({}));
}

void TestPopoverParts::historyDelegateCachesPerWidth()
{
    HistoryModel model;
    QList<AnswerRecord> history;
    for (int i = 0; i < 20; ++i)
        history.append(rec(QStringLiteral("history:%1").arg(i), QStringLiteral("answer %1 ").arg(i).repeated(i + 1), i));
    model.setHistory(RecordList(history));
    HistoryDelegate delegate;
    delegate.setWidth(340);
    const QStyleOptionViewItem option;

    const QSize last = delegate.sizeHint(option, model.index(19, 0));
    const QSize first = delegate.sizeHint(option, model.index(0, 0));
    QCOMPARE(delegate.measuredCount(), 2);
    QCOMPARE(delegate.sizeHint(option, model.index(0, 0)), first);
    QCOMPARE(delegate.measuredCount(), 2);
    // The last card has no gap under it; the record with the longest answer is the tallest.
    QCOMPARE(last.height(), delegate.cardHeight(history.first().question, history.first().answer, 340));
    QCOMPARE(first.height(), delegate.cardHeight(history.last().question, history.last().answer, 340)
                                 + HistoryDelegate::cardGap);
    QCOMPARE(first.width(), 340);

    // Narrower cards wrap more; the width change drops the cache.
    QVERIFY(delegate.setWidth(200));
    QVERIFY(!delegate.setWidth(200));
    QVERIFY(delegate.sizeHint(option, model.index(0, 0)).height() > first.height());
    QCOMPARE(delegate.measuredCount(), 3);
}

QTEST_MAIN(TestPopoverParts)
#include "tst_popoverparts.moc"
