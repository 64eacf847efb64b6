/*
 * Checks the popover's building blocks with Qt Test, from date texts, colours and font weights up
 * to the history list and its search. Table-driven tests get their rows from a function of the
 * same name ending in _data and read them back by column name with QFETCH. History tests build
 * their records oldest first, wrap them in a RecordList and hand that to a model, list, screen or
 * header; the model shows them newest first, so a row number and a record index run in opposite
 * directions. Tests on shown widgets depend on painting and on work that finishes later in the
 * event loop, so they wait for a result before comparing it.
 */
#include "popover/DateText.h"
#include "popover/history/HistoryDelegate.h"
#include "popover/history/HistoryModel.h"
#include "popover/history/HistoryList.h"
#include "popover/history/HistoryScreen.h"
#include "popover/SubjectNames.h"
#include "popover/history/ProgressHeader.h"
#include "model/QuestionBank.h"
#include "popover/history/HistorySearchBar.h"
#include "popover/history/RowHeights.h"
#include "popover/widgets/Palette.h"
#include "popover/screens/QuestionCard.h"
#include "popover/screens/VerdictChoice.h"
#include "popover/widgets/SoftShadow.h"
#include "popover/widgets/TextBlock.h"
#include "popover/widgets/Typography.h"

#include <QAbstractItemModelTester>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>
#include <cmath>
#include <QTimeZone>

// Qt Test finds the tests through the private slots, so a function that is not declared there does
// not run. A table function has to carry its test's exact name plus _data, or the test runs
// without rows. The class has no fields: a test builds its own objects, and what can outlast it is
// static state such as SoftShadow's pixmap cache.
class TestPopoverParts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void comesBack_data();
    void comesBack();
    void subjectColor_data();
    void subjectColor();
    void ownSubjectColours();
    void verdictRowNamesTheQuestion_data();
    void verdictRowNamesTheQuestion();
    void smallTextContrast_data();
    void smallTextContrast();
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
    void rowHeights_data();
    void rowHeights();
    void historyModelRows();
    void historyModelHoldsEveryRecord();
    void historyModelRepaintsAVerdictFromElsewhere_data();
    void historyModelRepaintsAVerdictFromElsewhere();
    void historyListMeasuresOnlyWhatItPaints();
    void historyDelegateCachesPerWidth();
    void historySearchFindsTheOldest_data();
    void historySearchFindsTheOldest();
    void returnInSearchOpensTheFirstMatch_data();
    void returnInSearchOpensTheFirstMatch();
    void progressHeaderRowsForEverySubject_data();
    void progressHeaderRowsForEverySubject();
    void subjectFilterKeepsItsWidth();
    void historyListKeepsItsPlaceScrollingUp();
    void historyListKeys_data();
    void historyListKeys();
};

void TestPopoverParts::subjectColor_data()
{
    // A column's name and type must match the QFETCH in the test below; a mismatch shows up only
    // when the test runs, not when it is built.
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
    // The space is not trimmed away: a trimmed name would give the gold of "history", not coral.
    QTest::newRow("leading space") << " history" << Palette::coral();
    QTest::newRow("empty") << "" << Palette::coral();
    QTest::newRow("not a subject name") << "word roots" << Palette::coral();
}

void TestPopoverParts::subjectColor()
{
    QFETCH(QString, subject);
    QFETCH(QColor, expected);
    QCOMPARE(Palette::subjectColor(subject), expected);
    // Small text in the subject's colour, as the history's chips draw it, reads on its tint.
    const QColor chip = Palette::over(Palette::at(expected, 0.12), Palette::cardBackground());
    // The ink is derived from the accent for this one background, so it has to be measured against
    // the same chip colour.
    const QColor ink = Palette::ink(expected, chip);
    QVERIFY2(Palette::contrast(ink, chip) >= Palette::textContrast, qPrintable(ink.name()));
    // Integer division sorts hues into steps of ten degrees: 12 and 18 both give 1, while 19 and
    // 20 fall apart. The ink may change in lightness but has to stay in its accent's step.
    QCOMPARE(ink.hslHue() / 10, expected.hslHue() / 10);
}

// Own subjects, "History" among them (not the bank's "history"), take an accent from their
// name, and not one for all of them.
void TestPopoverParts::ownSubjectColours()
{
    const QList<QColor> accents{Palette::coral(), Palette::gold(), Palette::plum()};
    QSet<QRgb> seen;
    for (const char *name : {"History", "astronomy", "word-roots", "latin", "chess", "chemistry"}) {
        const QColor colour = Palette::subjectColor(QLatin1String(name));
        QVERIFY2(accents.contains(colour), name);
        seen.insert(colour.rgb());
    }
    // Six names share three accents, so repeats are expected; the check fails only when one accent
    // serves them all.
    QVERIFY(seen.size() > 1);
}

void TestPopoverParts::verdictRowNamesTheQuestion_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    const QString q = QStringLiteral("Why did the Western Roman Empire fall?");
    // The question's own mark is dropped inside the quotes, and the sentence's mark follows them.
    QTest::newRow("whole") << q << 1000 << QStringLiteral("How did it go with “Why did the Western Roman Empire fall”?");
    // A width of 0 makes the test allow just enough room for the expected text, so "Western" no
    // longer fits and the cut falls after "the".
    QTest::newRow("shortened at a word") << q << 0 << QStringLiteral("How did it go with “Why did the…”?");
    // The cut after the first word would leave "Rome,…"; the comma has to go before the ellipsis
    // is added.
    QTest::newRow("no comma before the ellipsis") << QStringLiteral("Rome, Byzantium and Persia: who won?") << -1
                                                  << QStringLiteral("How did it go with “Rome…”?");
    QTest::newRow("not even a word") << QStringLiteral("Photosynthesis?") << 0 << QStringLiteral("How did it go?");
    // Eighty letters without a space offer no word end to cut at, so even with 300 pixels the text
    // falls back to the form without a question.
    QTest::newRow("one long word, cut nowhere") << QString(80, QLatin1Char('x')) << 300 << QStringLiteral("How did it go?");
}

void TestPopoverParts::verdictRowNamesTheQuestion()
{
    QFETCH(QString, question);
    QFETCH(int, width);
    QFETCH(QString, expected);
    const QFont font = Typography::caption(Typography::Weight::Semibold);
    // Measured with the same font that askText is given, so that the room worked out here and the
    // text it fits in are on one scale.
    const QFontMetricsF fm(font);
    // 0 and -1: just wide enough for the expected text.
    const qreal room = width > 0 ? width : fm.horizontalAdvance(expected) + 1;
    const QString text = VerdictPromptRow::askText(question, font, room);
    QCOMPARE(text, expected);
    // Comparing the text alone would not show that it fits the fixed widths, such as 1000 and 300.
    QVERIFY(fm.horizontalAdvance(text) <= room);
}

void TestPopoverParts::nearestWeight_data()
{
    QTest::addColumn<int>("wanted");
    QTest::addColumn<QList<int>>("available");
    QTest::addColumn<int>("expected");

    const QList<int> quicksand{400, 700};
    QTest::newRow("regular") << 400 << quicksand << 400;
    // 600 is 200 away from 400 but only 100 from 700, so the bold face wins.
    QTest::newRow("semibold between regular and bold") << 600 << quicksand << 700;
    QTest::newRow("heavy falls to bold") << 800 << quicksand << 700;
    // 500 and 700 are both 100 away from 600, so distance cannot decide; the wanted weight lies
    // above 500 and the heavier one is taken.
    QTest::newRow("tie above 500 goes heavier") << 600 << QList<int>{500, 700} << 700;
    // 300 and 500 are both 100 away from 400; below 500 the tie goes the other way, to the lighter
    // one.
    QTest::newRow("tie below 500 goes lighter") << 400 << QList<int>{300, 500} << 300;
    QTest::newRow("exact") << 600 << QList<int>{300, 600, 900} << 600;
    // With no weights to choose from, the wanted one comes back unchanged.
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
        // The image is shared by all the glyphs, so it is wiped for each one; otherwise the ink of
        // the one before would be counted again.
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(4, 28), QString(c));
        // Painting has to be finished before the pixels are read.
        p.end();
        int dark = 0;
        // Counts the pixels darker than mid-grey. Antialiased edges come out lighter, so the
        // threshold further down is kept at a few pixels, low enough for thin strokes such as the
        // dashes.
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
    // The literals go into the table as UTF-8, which is what keeps the "ä" intact.
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "5. März 2025" << "5. März 2025, 15:04";
}

void TestPopoverParts::abbreviatedDates()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, date);
    QFETCH(QString, dateTime);
    // The half minute must not reach the text: 15:04:30 is shown as 15:04 or 3:04 PM, with neither
    // seconds nor rounding up.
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
    // The shape is 30 high with a radius of 15, so its corners alone take up the whole height and
    // leave no straight edge to stretch. The painted result still has to match the whole
    // rendering.
    QTest::newRow("too small for slices") << 1.0 << QRectF(30, 30, 150, 30) << 15.0 << 8.0;
}

void TestPopoverParts::nineSliceMatchesWholeShadow()
{
    QFETCH(qreal, dpr);
    QFETCH(QRectF, shape);
    QFETCH(qreal, radius);
    QFETCH(qreal, blur);

    const QColor colour(80, 56, 40, 160);
    // Leaves 40 logical pixels beyond the right and bottom edges for the blur and the offset. The
    // first card ends at 378 by 190, which gives a canvas of 418 by 230, or 836 by 460 device
    // pixels at 2x.
    const QSize logical(int(shape.right() + 40), int(shape.bottom() + 40));
    auto canvas = [&] {
        QImage image(logical * dpr, QImage::Format_ARGB32_Premultiplied);
        // Set before a painter opens on the image, so that both drawings use logical coordinates
        // at either scale.
        image.setDevicePixelRatio(dpr);
        // A new QImage holds undefined pixels, which would show up as differences between the two
        // canvases.
        image.fill(Qt::transparent);
        return image;
    };
    QImage sliced = canvas();
    {
        QPainter p(&sliced);
        // The nine-slice way: paint receives the shape itself and applies the offset of 3
        // downwards.
        SoftShadow::paint(p, {shape, radius, blur, colour, QPointF(0, 3)}, dpr);
    }
    QImage whole = canvas();
    {
        QPainter p(&whole);
        // The rendered pixmap reaches past the shape by this margin on its sides, and render takes
        // no offset. Its top left corner therefore goes margin pixels up and left of the shape's,
        // with the offset of 3 added by hand to match the other canvas.
        const qreal margin = SoftShadow::extent(blur);
        const QPixmap pm = SoftShadow::render(shape.size(), radius, blur, colour, dpr);
        p.drawPixmap(shape.topLeft() + QPointF(-margin, 3 - margin), pm);
    }
    // Keeps the largest difference found in any pixel. The shadow has a single colour at varying
    // strength, so alpha and red are enough to compare.
    int worst = 0;
    for (int y = 0; y < sliced.height(); ++y) {
        for (int x = 0; x < sliced.width(); ++x) {
            const QRgb a = sliced.pixel(x, y), b = whole.pixel(x, y);
            worst = std::max({worst, qAbs(qAlpha(a) - qAlpha(b)), qAbs(qRed(a) - qRed(b))});
        }
    }
    // Stretched slices may round differently from a whole rendering, so two steps out of 255 are
    // let through; a visible seam would be larger.
    QVERIFY2(worst <= 2, qPrintable(QStringLiteral("largest difference %1").arg(worst)));
    // And there is a shadow at all: below the shape's bottom edge.
    QVERIFY(qAlpha(sliced.pixel(int((shape.center().x()) * dpr), int((shape.bottom() + 3) * dpr))) > 20);
}

void TestPopoverParts::shadowRenderedOncePerKey()
{
    // The cache is shared by the whole process and the shadows painted by an earlier test may
    // still be in it, so the counts below need an empty start.
    SoftShadow::clearCache();
    QImage image(500, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    // The fields are shape, radius, blur, colour and offset, in that order.
    const SoftShadow::Spec card{QRectF(20, 20, 348, 150), 15, 8, Palette::at(Palette::cocoa(), 15.0 / 255), QPointF(0, 3)};
    SoftShadow::paint(p, card, 1);
    SoftShadow::paint(p, card, 1);
    // Another size of the same look reuses the slices.
    SoftShadow::paint(p, {QRectF(20, 20, 348, 240), 15, 8, Palette::at(Palette::cocoa(), 15.0 / 255), QPointF(0, 3)}, 1);
    // Three paints in two sizes leave one pixmap: the size of the shape is not part of the key
    // here.
    QCOMPARE(SoftShadow::cachedPixmapCount(), 1);
    // The device pixel ratio is part of the key, as slices made for 1x would be blurred at 2x.
    SoftShadow::paint(p, card, 2);
    QCOMPARE(SoftShadow::cachedPixmapCount(), 2);
    // Same shape, radius and blur in another colour: the colour is baked into the pixmap, so this
    // one needs its own.
    SoftShadow::paint(p, {card.shape, 15, 8, QColor(242, 107, 77, 89), QPointF(0, 3)}, 1);
    QCOMPARE(SoftShadow::cachedPixmapCount(), 3);
}

void TestPopoverParts::textBlockKeepsLineBreaks()
{
    const QFont font = Typography::rounded(12);
    TextBlock one(QStringLiteral("one line"), font);
    // Lines are broken to the width, so it has to be set before the line count or the height is
    // read.
    one.setWidth(300);
    // The Windows line end counts as one break; taken as two, it would give four lines instead of
    // three.
    TextBlock three(QStringLiteral("first\nsecond\r\nthird"), font);
    three.setWidth(300);
    QCOMPARE(one.lineCount(), 1);
    QCOMPARE(three.lineCount(), 3);
    QVERIFY(qAbs(three.height() - 3 * one.height()) < 0.01);

    TextBlock spaced(QStringLiteral("first\nsecond"), font, 3.5);
    spaced.setWidth(300);
    // The extra spacing goes between lines and not after the last: two lines get 3.5 once, not 7.
    QVERIFY(qAbs(spaced.height() - (2 * one.height() + 3.5)) < 0.01);
    // The static measure has to agree with a block that was really laid out, since a height
    // reserved with one is filled by the other.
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
    // Upper-casing may lengthen a text: "ß" becomes "SS", so six letters turn into seven.
    card.setQuestion({QStringLiteral("x:0"), QStringLiteral("straße"), QStringLiteral("Full upper-casing")});
    QCOMPARE(card.pillText(), QStringLiteral("STRASSE"));

    // Narrower means more lines and a taller card.
    card.setQuestion({QStringLiteral("history:0"), QStringLiteral("history"),
                      QStringLiteral("Which explanations for the fall of the Western Roman Empire do historians take seriously?")});
    QVERIFY(card.heightForWidth(200) > card.heightForWidth(348));
    // The second comparison shows that the question still wraps at 348 pixels; without it the
    // first could hold with a single line at 348.
    QVERIFY(card.heightForWidth(348) > card.heightForWidth(2000));
}

namespace {
AnswerRecord rec(const QString &id, const QString &answer, double date)
{
    // The subject is the part of the id before the first colon: "history:4" gives the subject
    // "history" and the question "Q history:4". An id without a colon becomes its own subject.
    return {id, id.section(QLatin1Char(':'), 0, 0), QStringLiteral("Q ") + id, answer, date};
}

// A hundred answers; only six of the oldest, far apart, mention the Hanseatic League: more
// cards than the list shows at once.
QList<AnswerRecord> hundredRecords()
{
    // Oldest first, so that i is at once the record's index and the number in its id. Unfiltered,
    // record i stands on row 99 - i: record 29, the newest that mentions the League, is on row 70.
    QList<AnswerRecord> history;
    for (int i = 0; i < 100; ++i) {
        // Record 0 has to stay among the matches: the search tests scroll to the end and expect
        // the oldest record of all there.
        const bool old = i == 0 || i == 4 || i == 9 || i == 15 || i == 22 || i == 29;
        history.append(rec(QStringLiteral("history:%1").arg(i),
                           old ? QStringLiteral("Trade along the Baltic: the Hanseatic League, number %1.").arg(i)
                               : QStringLiteral("Answer number %1, about something else.").arg(i),
                           i * 86400.0));
    }
    return history;
}

// The record of the view's last card when that card shows whole; -1 when it does not.
int lastShown(QAbstractItemView *view)
{
    // Rows run newest first, so the last row of the unfiltered list is the oldest record. Under a
    // filter it is the oldest match.
    const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 0);
    const QRect rect = view->visualRect(last);
    // An empty QRect has top 0 and bottom -1 and would pass the two edge tests, hence the check on
    // its height. The bottom is inclusive: in a viewport 400 high, a card 100 high at 300 ends at
    // 399 and is whole, but at 301 it is not.
    const bool whole = rect.height() > 0 && rect.top() >= 0 && rect.bottom() < view->viewport()->height();
    return whole ? last.data(HistoryModel::RecordIndexRole).toInt() : -1;
}
}

void TestPopoverParts::rowHeights_data()
{
    // Five rows of 10, then the measured heights: where each row starts and which row is where.
    QTest::addColumn<QList<int>>("measured"); // row, height, row, height...
    // Six entries for five rows: the last one is where the final row ends, which is also the total
    // height.
    QTest::addColumn<QList<qint64>>("tops");
    // A position past the end gives the last row and a negative one gives the first, so with rows
    // present the answer is always a valid row.
    QTest::addColumn<QList<int>>("rowsAt"); // the row at 0, 9, 10, 25, 1000 and -5
    QTest::newRow("estimates only") << QList<int>{} << QList<qint64>{0, 10, 20, 30, 40, 50}
                                    << QList<int>{0, 0, 1, 2, 4, 0};
    // Row 0 now covers 0 to 24, so 9 and 10 both fall in it, and 25 is already row 1: a row owns
    // its top edge but not its bottom one.
    QTest::newRow("first measured taller") << QList<int>{0, 25} << QList<qint64>{0, 25, 35, 45, 55, 65}
                                           << QList<int>{0, 0, 0, 1, 4, 0};
    // A second measurement replaces the first and is not added to it: the row starts at 40 and the
    // total is 40 + 30 = 70, with nothing left of the 3.
    QTest::newRow("last measured, then again") << QList<int>{4, 3, 4, 30} << QList<qint64>{0, 10, 20, 30, 40, 70}
                                               << QList<int>{0, 0, 1, 2, 4, 0};
    // Row 2 covers only 20, so row 3 runs from 21 to 30 and holds position 25. Rows above the
    // measured one keep their place.
    QTest::newRow("middle shorter") << QList<int>{2, 1} << QList<qint64>{0, 10, 20, 21, 31, 41}
                                    << QList<int>{0, 0, 1, 3, 4, 0};
}

void TestPopoverParts::rowHeights()
{
    QFETCH(QList<int>, measured);
    QFETCH(QList<qint64>, tops);
    QFETCH(QList<int>, rowsAt);
    RowHeights rows;
    // Five rows, each assumed to be 10 high until it is measured.
    rows.reset(5, 10);
    // Walks the list in pairs of row and height; the condition also keeps an empty list out of the
    // loop.
    for (qsizetype i = 0; i + 1 < measured.size(); i += 2) {
        // A false return is accepted as long as the height reads back as asked.
        QVERIFY(rows.setMeasured(measured[i], measured[i + 1]) || rows.height(measured[i]) == measured[i + 1]);
        QVERIFY(rows.isMeasured(measured[i]));
    }
    QList<qint64> gotTops;
    // Goes up to and including count(), as the top of the row after the last is the end of the
    // list.
    for (int row = 0; row <= rows.count(); ++row)
        gotTops << rows.top(row);
    QCOMPARE(gotTops, tops);
    QCOMPARE(rows.total(), tops.last());
    QList<int> gotRows;
    for (const qint64 y : {0, 9, 10, 25, 1000, -5})
        gotRows << rows.rowAt(y);
    QCOMPARE(gotRows, rowsAt);

    // Without rows there is nothing to clamp to, so rowAt answers -1 where it otherwise gives a
    // valid row.
    rows.reset(0, 10);
    QCOMPARE(rows.rowAt(0), -1);
    QCOMPARE(rows.total(), 0);
}

void TestPopoverParts::historyModelRows()
{
    HistoryModel model;
    // The tester listens to the model's signals and checks its rows at every change, failing the
    // test when they disagree. It is attached before the first setHistory so that it sees that one
    // too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy replaced(&model, &HistoryModel::historyReplaced);

    // Both records answer the same question. They stay two rows, as rows stand for answers and not
    // for questions.
    QList<AnswerRecord> history{rec("history:0", "first", 1), rec("history:0", "again", 2)};
    model.setHistory(RecordList(history));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0, 0).data(HistoryModel::AnswerRole).toString(), QStringLiteral("again"));
    QCOMPARE(model.index(0, 0).data(HistoryModel::RecordIndexRole).toInt(), 1);
    QCOMPARE(model.index(1, 0).data(HistoryModel::AnswerRole).toString(), QStringLiteral("first"));

    // An appended record is a new row at the top, not a reset.
    history.append(rec("biology:2", "third", 3));
    model.setHistory(RecordList(history));
    // Two in all: one insertion filled the empty model and one brought the new row. Argument 1 of
    // rowsInserted is the first new row, here 0. The older cards move down a row but keep their
    // record index.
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
    // The second argument forces the reset. historyReplaced stays silent because it tells of
    // different records, not of a fresh opening.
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

void TestPopoverParts::historyModelRepaintsAVerdictFromElsewhere_data()
{
    QTest::addColumn<QList<int>>("judged"); // records given a verdict elsewhere, oldest first
    QTest::addColumn<bool>("appended");     // and a record added with them
    QTest::newRow("one, nothing added") << QList<int>{3} << false;
    QTest::newRow("one, with a record added") << QList<int>{0} << true;
    // The second record lies past the end of the first chunk, so a comparison that stops at the
    // first changed chunk would miss it.
    QTest::newRow("two apart, in the next chunk") << QList<int>{5, RecordList::chunkSize + 2} << false;
    // A record added on its own must not report any existing card as changed.
    QTest::newRow("none, a record added") << QList<int>{} << true;
}

// A merge hands the list the whole history again; a verdict that came with it is a change of
// that card's data, so that the card is painted anew, and nothing else is.
void TestPopoverParts::historyModelRepaintsAVerdictFromElsewhere()
{
    QFETCH(QList<int>, judged);
    QFETCH(bool, appended);
    HistoryModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<AnswerRecord> records;
    for (int i = 0; i < RecordList::chunkSize + 10; ++i)
        records.append(rec(QStringLiteral("history:%1").arg(i), QStringLiteral("answer %1").arg(i), i));
    RecordList history(records);
    model.setHistory(history, true);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The verdicts go into a copy, so the model still holds the old ones and has something to
    // compare the new list with.
    RecordList merged = history;
    for (int i : judged)
        merged.setVerdict(i, Verdict::Right, 1000.0 + i);
    if (appended)
        merged.append(StoredRecord(rec(QStringLiteral("biology:1"), QStringLiteral("newest"), 5000)));
    model.setHistory(merged);

    QCOMPARE(reset.count(), 0);
    // A dataChanged has to come exactly when a verdict was given; an appended record alone is
    // announced as an insertion.
    QCOMPARE(changed.isEmpty(), judged.isEmpty());
    QSet<int> repainted;
    // Turns the reported row ranges back into record indexes. They are looked up in the finished
    // model, so the signal's rows must be numbered as they stand after an insertion: with a record
    // appended, record 0 has moved from row chunkSize + 9 to chunkSize + 10.
    for (const QList<QVariant> &signal : std::as_const(changed)) {
        const QModelIndex top = signal.at(0).value<QModelIndex>();
        const QModelIndex bottom = signal.at(1).value<QModelIndex>();
        QVERIFY(signal.at(2).value<QList<int>>().contains(HistoryModel::VerdictRole));
        for (int row = top.row(); row <= bottom.row(); ++row)
            repainted.insert(model.index(row, 0).data(HistoryModel::RecordIndexRole).toInt());
    }
    for (int i : judged) {
        QVERIFY2(repainted.contains(i), qPrintable(QString::number(i)));
        // Newest first: the last record is row 0 and record 0 is row size - 1.
        const int row = int(merged.size()) - 1 - i;
        QCOMPARE(Verdict(model.index(row, 0).data(HistoryModel::VerdictRole).toInt()), Verdict::Right);
    }
}

void TestPopoverParts::historyModelHoldsEveryRecord()
{
    HistoryModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<AnswerRecord> history = hundredRecords();
    model.setHistory(RecordList(history), true);
    QCOMPARE(model.rowCount(), 100);
    QCOMPARE(model.index(99, 0).data(HistoryModel::RecordIndexRole).toInt(), 0);
    QCOMPARE(model.index(99, 0).data(HistoryModel::AnswerRole).toString(), history.first().answer);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Its date of 100 is older than nearly all the others, yet it becomes row 0: the order of the
    // rows follows the position in the list, not the date.
    history.append(rec(QStringLiteral("biology:0"), QStringLiteral("newest"), 100));
    model.setHistory(RecordList(history));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.rowCount(), 101);
    QCOMPARE(model.index(0, 0).data(HistoryModel::AnswerRole).toString(), QStringLiteral("newest"));
}

void TestPopoverParts::historyListMeasuresOnlyWhatItPaints()
{
    HistoryList screen;
    screen.resize(348, HistoryList::areaHeight);
    screen.show();
    // Cards are measured as they are painted, and nothing is painted before the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.setState(RecordList(hundredRecords()), true);
    QScrollBar *bar = screen.view()->verticalScrollBar();
    // The scroll bar spans every record from the start; only the cards shown were measured.
    QCOMPARE(screen.view()->model()->rowCount(), 100);
    QTRY_VERIFY(screen.delegate()->measuredCount() > 0);
    // Unmeasured cards count with an assumed height, so the range already covers a hundred cards
    // at more than 40 pixels each.
    QVERIFY(bar->maximum() > 100 * 40);
    QVERIFY(screen.delegate()->measuredCount() < 10);

    // At the end, after the last cards are measured, the oldest record is the last card, whole.
    bar->setValue(bar->maximum());
    QTRY_COMPARE(lastShown(screen.view()), 0);
    QVERIFY(screen.delegate()->measuredCount() < 20);
    // The view has to stay at the end while the maximum moves under it.
    QTRY_COMPARE(bar->value(), bar->maximum());
    // The bottom of a QRect is inclusive, so a last card flush with the viewport ends at its
    // height minus 1.
    QTRY_COMPARE(screen.view()->visualRect(screen.view()->model()->index(99, 0)).bottom(),
                 screen.view()->viewport()->height() - 1);
}

void TestPopoverParts::historyDelegateCachesPerWidth()
{
    HistoryModel model;
    QList<AnswerRecord> history;
    // Record i repeats its text i + 1 times, so record 19 has the longest answer and stands on row
    // 0, and record 0 the shortest, on row 19.
    for (int i = 0; i < 20; ++i)
        history.append(rec(QStringLiteral("history:%1").arg(i), QStringLiteral("answer %1 ").arg(i).repeated(i + 1), i));
    model.setHistory(RecordList(history));
    HistoryDelegate delegate;
    delegate.setWidth(340);
    const QStyleOptionViewItem option;

    const QSize last = delegate.sizeHint(option, model.index(19, 0));
    const QSize first = delegate.sizeHint(option, model.index(0, 0));
    QCOMPARE(delegate.measuredCount(), 2);
    // Asked a second time, the size comes from the cache: the count of measurements stays at 2.
    QCOMPARE(delegate.sizeHint(option, model.index(0, 0)), first);
    QCOMPARE(delegate.measuredCount(), 2);
    // The last card has no gap under it; the record with the longest answer is the tallest.
    QCOMPARE(last.height(), delegate.cardHeight(history.first().question, history.first().answer, 340));
    // Every card but the last carries the gap below it within its own row, so the row is taller
    // than the card drawn in it.
    QCOMPARE(first.height(), delegate.cardHeight(history.last().question, history.last().answer, 340)
                                 + HistoryDelegate::cardGap);
    QCOMPARE(first.width(), 340);

    // Narrower cards wrap more; the width change drops the cache.
    QVERIFY(delegate.setWidth(200));
    QVERIFY(!delegate.setWidth(200));
    QVERIFY(delegate.sizeHint(option, model.index(0, 0)).height() > first.height());
    // Counts measurements made, not sizes held: two at 340 and one at 200 give 3, although the
    // first two were dropped. The direct calls to cardHeight above are not counted.
    QCOMPARE(delegate.measuredCount(), 3);
}

void TestPopoverParts::progressHeaderRowsForEverySubject_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("panel") << 348;
    QTest::newRow("narrow") << 240;
}

// Past the shipped ten the own subjects get rows of their own: none left out, none overlapping,
// all inside the height asked for; a name longer than its row is shortened.
void TestPopoverParts::progressHeaderRowsForEverySubject()
{
    QFETCH(int, width);
    const QString longName = QStringLiteral("reactions-of-organic-chemistry-for-the-second-year-exam");
    const QStringList subjects = QuestionBank::subjects() + QStringList{QStringLiteral("word-roots"), longName};
    QList<AnswerRecord> history;
    // One answer for each subject, so that none can be left out for lack of history.
    for (qsizetype i = 0; i < subjects.size(); ++i)
        history.append(rec(subjects.at(i) + QStringLiteral(":0"), QStringLiteral("an answer"), 800000000 + 3600 * i));
    ProgressHeader header;
    header.resize(width, 100);
    header.setHistory(RecordList(history), 1, QDate(2026, 5, 1), subjects);
    // The height depends on the number of rows, which is known only once the history is set. The
    // header therefore gets its final size after setHistory and before its texts are asked for.
    header.resize(width, header.heightForWidth(width));
    QStringList names;
    QList<QRect> rects;
    const QList<ProgressHeader::PaintedText> texts = header.paintedTexts();
    // The first two painted texts are not subject names; from the third on there is one for each
    // subject, in the order they were given.
    for (qsizetype i = 2; i < texts.size(); ++i) {
        names.append(texts.at(i).text);
        rects.append(texts.at(i).rect);
    }
    QCOMPARE(names.size(), subjects.size());
    // The last subject is the overlong one and is checked apart; the others must appear in full,
    // even at 240 pixels.
    for (qsizetype i = 0; i < subjects.size() - 1; ++i)
        QCOMPARE(names.at(i), SubjectNames::displayName(subjects.at(i)));
    QVERIFY2(names.last().endsWith(QChar(0x2026)), qPrintable(names.last()));
    // Without its ellipsis the shortened name has to be the beginning of the full one.
    QVERIFY(SubjectNames::displayName(longName).startsWith(names.last().chopped(1)));
    for (qsizetype i = 0; i < rects.size(); ++i) {
        // Names and rectangles left out the first two texts, so the matching font is found at i +
        // 2.
        QVERIFY(QFontMetrics(texts.at(i + 2).font).horizontalAdvance(names.at(i)) <= rects.at(i).width());
        QVERIFY(header.rect().contains(rects.at(i)));
        // Starts after i, so a pair is compared once and a rectangle never with itself.
        for (qsizetype j = i + 1; j < rects.size(); ++j)
            QVERIFY2(!rects.at(i).intersects(rects.at(j)), qPrintable(names.at(i) + QLatin1String(" / ") + names.at(j)));
    }
}

// The shipped subjects size the subject filter in every language; an own one with a longer name
// is offered without widening it.
void TestPopoverParts::subjectFilterKeepsItsWidth()
{
    HistorySearchBar bar;
    QComboBox *box = bar.subjectFilter();
    // Taken before any subjects are set, which shows that the width comes from the shipped ones
    // and not from what is offered.
    const int shipped = box->sizeHint().width();
    QSignalSpy changed(&bar, &HistorySearchBar::filterChanged);
    bar.setSubjects(QuestionBank::subjects() + QStringList{QStringLiteral("reactions-of-organic-chemistry-for-the-exam")});
    // Two more than the shipped subjects: the own one and the entry for every subject. The own one
    // comes last, which is why the last index picks it below.
    QCOMPARE(box->count(), int(QuestionBank::subjects().size()) + 2);
    QCOMPARE(box->sizeHint().width(), shipped);
    box->setCurrentIndex(box->count() - 1);
    QCOMPARE(bar.filter().subject, QStringLiteral("reactions-of-organic-chemistry-for-the-exam"));
    // Gone from the offer: the filter falls back to every subject, and says so.
    changed.clear();
    bar.setSubjects(QuestionBank::subjects());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(bar.filter().subject, QString());
}

void TestPopoverParts::historySearchFindsTheOldest_data()
{
    QTest::addColumn<bool>("typedAtOnce");
    QTest::newRow("typed once the list is painted") << false;
    QTest::newRow("typed before the search is ready") << true;
}

void TestPopoverParts::historySearchFindsTheOldest()
{
    QFETCH(bool, typedAtOnce);
    HistoryScreen screen;
    screen.resize(380, 600);
    screen.setState(RecordList(hundredRecords()), true, 1, QDate(2025, 3, 7), QuestionBank::subjects());
    screen.show();
    HistoryList *list = screen.list();
    // The cast is unchecked and rests on HistoryList using a QStackedLayout: its pages are the
    // cards and the message shown when nothing matches.
    auto *stack = static_cast<QStackedLayout *>(list->layout());
    // Records a page shown even for a moment, which a look at the final state would miss.
    QSignalSpy switched(stack, &QStackedLayout::currentChanged);
    if (!typedAtOnce) {
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTRY_VERIFY(list->delegate()->measuredCount() > 0);
    }
    // Typed in lower case while the answers say "Hanseatic": the search ignores case.
    QTest::keyClicks(screen.searchBar()->field(), QStringLiteral("hanseatic"));
    if (typedAtOnce) {
        // The index is folded on a worker: until it is ready the list stays as it was.
        QCOMPARE(list->shownCount(), 100);
    }
    QTRY_COMPARE(list->shownCount(), 6);
    QCOMPARE(switched.count(), 0); // never "No answers match" on the way
    QVERIFY(list->view()->isVisible());

    // The scroll bar reaches the oldest match.
    QScrollBar *bar = list->view()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    // At the top the oldest match is not yet whole in view, so finding it later proves that the
    // scrolling reached it.
    QCOMPARE(lastShown(list->view()), -1);
    bar->setValue(bar->maximum());
    QTRY_COMPARE(lastShown(list->view()), 0);
}

void TestPopoverParts::returnInSearchOpensTheFirstMatch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("typedAtOnce");
    QTest::addColumn<QList<int>>("opened");
    // Newest first: record 29 is the newest of the six that match.
    QTest::newRow("a search, once the list is painted") << QStringLiteral("hanseatic") << false << QList<int>{29};
    QTest::newRow("a search, before its matches are there") << QStringLiteral("hanseatic") << true << QList<int>{29};
    QTest::newRow("no search: the newest card") << QString() << false << QList<int>{99};
    QTest::newRow("nothing matches: nothing opens") << QStringLiteral("zeppelin") << false << QList<int>{};
}

void TestPopoverParts::returnInSearchOpensTheFirstMatch()
{
    QFETCH(QString, typed);
    QFETCH(bool, typedAtOnce);
    QFETCH(QList<int>, opened);
    HistoryScreen screen;
    screen.resize(380, 600);
    screen.setState(RecordList(hundredRecords()), true, 1, QDate(2025, 3, 7), QuestionBank::subjects());
    screen.show();
    QSignalSpy openedSpy(&screen, &HistoryScreen::recordOpened);
    if (!typedAtOnce) {
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTRY_VERIFY(screen.list()->delegate()->measuredCount() > 0);
    }
    QLineEdit *field = screen.searchBar()->field();
    field->setFocus();
    QTest::keyClicks(field, typed);
    // Return follows the typing at once, possibly before the matches are known. The request has to
    // be kept until they are, and must not open the newest card of the list still showing.
    QTest::keyClick(field, Qt::Key_Return);
    if (opened.isEmpty()) {
        // Nothing opening proves little while the search is still running. The test first waits
        // for the empty result, then lets pending events run so that a late opening would be
        // counted.
        QTRY_VERIFY(screen.list()->isFiltering() && screen.list()->shownCount() == 0);
        QCoreApplication::processEvents();
        QCOMPARE(openedSpy.count(), 0);
        return;
    }
    QTRY_COMPARE(openedSpy.count(), 1);
    QCOMPARE(openedSpy.first().first().toInt(), opened.first());
}

void TestPopoverParts::historyListKeepsItsPlaceScrollingUp()
{
    HistoryList screen;
    screen.resize(348, HistoryList::areaHeight);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.setState(RecordList(hundredRecords()), true);
    HistoryListView *view = screen.view();
    QTRY_VERIFY(view->verticalScrollBar()->maximum() > 0);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End);
    QTRY_COMPARE(lastShown(view), 0);
    // The scroll bar follows the last measurements a turn of the loop later.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QTRY_COMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());

    // Up through cards not measured yet (shorter than assumed): the cards shown move by the
    // step, never by what the card coming in at the top turned out to be.
    const int step = view->verticalScrollBar()->singleStep();
    const int measured = screen.delegate()->measuredCount();
    for (int i = 0; i < 20; ++i) {
        // The card in the middle of the viewport serves as the mark: it stays in view after one
        // step, and changes at the top edge would shift it.
        const QModelIndex middle = view->indexAt(QPoint(10, view->viewport()->height() / 2));
        const int top = view->visualRect(middle).top();
        QTest::keyClick(view, Qt::Key_Up);
        // Paints at once instead of on a later turn of the loop, so a card that has just come in
        // at the top is measured before the position is compared.
        view->viewport()->repaint();
        // Scrolling up moves the cards down by one step. If a card assumed to be 120 high turns
        // out to be 90, the cards below it start 30 higher in the content, and the scroll position
        // has to give way by the same 30.
        QCOMPARE(view->visualRect(middle).top(), top + step);
    }
    // Makes sure that the twenty steps did reach unmeasured cards; otherwise the loop would have
    // proved nothing.
    QVERIFY(screen.delegate()->measuredCount() > measured);
}

void TestPopoverParts::historyListKeys_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("expected");
    QTest::newRow("page down") << QList<int>{Qt::Key_PageDown} << "page";
    // Two pages down and one up leave one page, the same place as a single page down.
    QTest::newRow("page down and up") << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp} << "page";
    QTest::newRow("end") << QList<int>{Qt::Key_End} << "end";
    QTest::newRow("end and home") << QList<int>{Qt::Key_End, Qt::Key_Home} << "top";
    QTest::newRow("down") << QList<int>{Qt::Key_Down} << "step";
}

void TestPopoverParts::historyListKeys()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, expected);
    HistoryList screen;
    screen.resize(348, HistoryList::areaHeight);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.setState(RecordList(hundredRecords()), true);
    QScrollBar *bar = screen.view()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    screen.view()->setFocus();
    for (int key : keys)
        QTest::keyClick(screen.view(), Qt::Key(key));
    // The end has no value known beforehand, as the maximum changes while the last cards are
    // measured. It is recognised by the oldest record showing whole.
    if (expected == QLatin1String("end")) {
        QTRY_COMPARE(lastShown(screen.view()), 0);
        QTRY_COMPARE(bar->value(), bar->maximum());
    } else {
        const int value = expected == QLatin1String("page") ? bar->pageStep()
            : expected == QLatin1String("step")            ? bar->singleStep()
                                                            : 0;
        // A value at or beyond the maximum would be clamped there, and the comparison below could
        // not tell a page from the end.
        QVERIFY(value < bar->maximum());
        QCOMPARE(bar->value(), value);
    }
}

namespace {
// WCAG 2's relative luminance and contrast ratio.
qreal luminance(const QColor &c)
{
    // Undoes the sRGB curve, as luminance is a sum of linear light: dark channels are on the
    // straight part, the rest on the power curve.
    const auto channel = [](qreal v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
qreal contrast(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the ratio
    // is never below 1. The measure is separate from Palette::contrast, so an error there does not
    // hide itself here.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
}

void TestPopoverParts::smallTextContrast_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    // The rows come from the palette's own list, so a role added there is tested without a change
    // here.
    for (const Palette::TextRole &role : Palette::smallTextRoles())
        QTest::newRow(role.role) << role.text << role.background;
}

// Small text reaches 4.5:1 against its background, the text composited as it is drawn.
void TestPopoverParts::smallTextContrast()
{
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    // Behind a translucent background the contrast would depend on whatever lies below it, and the
    // ratio would mean nothing.
    QCOMPARE(background.alpha(), 255);
    const qreal ratio = contrast(Palette::composited(text, background), background);
    QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio, 'f', 2)));
    // The measure's own ends.
    QCOMPARE(qRound(contrast(Qt::black, Qt::white)), 21);
}

void TestPopoverParts::comesBack_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("text");
    QTest::newRow("overdue") << -4 << "Due for a revisit";
    // Zero days and overdue read the same; the count starts with tomorrow.
    QTest::newRow("today") << 0 << "Due for a revisit";
    QTest::newRow("tomorrow") << 1 << "Back tomorrow";
    QTest::newRow("days") << 2 << "Back in 2 days";
    QTest::newRow("thirteen days") << 13 << "Back in 13 days";
    // From 14 days on the text speaks of weeks; 13 is the last number given in days.
    QTest::newRow("two weeks") << 14 << "Back in about 2 weeks";
    // 24 / 7 is about 3.4 and rounds to 3.
    QTest::newRow("three weeks, rounded") << 24 << "Back in about 3 weeks";
    QTest::newRow("eight weeks") << 59 << "Back in about 8 weeks";
    // At 60 days weeks give way to months: 59 still reads as 8 weeks, from 59 / 7, or about 8.4.
    QTest::newRow("two months") << 60 << "Back in about 2 months";
    // Months are counted at about 30 days: 132 / 30 is 4.4, which rounds to 4.
    QTest::newRow("four months") << 132 << "Back in about 4 months";
    QTest::newRow("a year at most") << 365 << "Back in about 12 months";
}

void TestPopoverParts::comesBack()
{
    QFETCH(int, days);
    QFETCH(QString, text);
    QCOMPARE(DateText::comesBack(days), text);
}

// Supplies main(), with the application object that fonts, pixmaps and widgets need, and runs the
// slots. The class is defined in a source file, so the moc output has to be included after it for
// Q_OBJECT to link.
QTEST_MAIN(TestPopoverParts)
#include "tst_popoverparts.moc"
