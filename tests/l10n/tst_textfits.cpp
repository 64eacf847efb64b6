// No text of the panel is cut, in any of its languages, at the desktop's default text size and
// half as large again: every screen that make screenshots pictures, measured. A single-line
// text must be no wider than its widget; a wrapped one must have no word wider than it.

#include "popover/PanelFixture.h"
#include "popover/Scenes.h"
#include "popover/Screenshots.h"

#include "l10n/Translations.h"
#include "popover/FooterRow.h"
#include "popover/history/ProgressHeader.h"
#include "popover/widgets/Typography.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTextDocumentFragment>

// Builds each scene in each language at two text sizes and collects the texts that do not fit.
// screens_data() makes the rows, screens() sets language and font, lets the scene build itself on
// a stage and passes the window to cutTexts(), which picks a measure by widget type and uses
// wideWords() for wrapped text and wideLines() for the rest. The footer's menu is opened and
// measured apart from that. Findings are gathered as strings and checked once at the end, so one
// run reports them together.
class TestTextFits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void screens_data();
    void screens();
};

namespace {

// Falls back to the class name, so that a finding on an unnamed widget still says where to look.
QString where(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Each word of a wrapped text no wider than width; what does not fit, described.
QStringList wideWords(const QString &text, const QFont &font, int width, const QString &in)
{
    QStringList cut;
    const QFontMetrics fm(font);
    // Long paths break at the zero-width spaces the notices put after their slashes.
    static const QRegularExpression space(QStringLiteral("[\\s\\x{200B}]+"));
    for (const QString &word : text.split(space, Qt::SkipEmptyParts)) {
        // Equal widths fit. A word wider than the text has no place to break, so wrapping cannot
        // help it.
        if (fm.horizontalAdvance(word) > width)
            cut.append(QStringLiteral("%1: the word \"%2\" is %3 wide, the text %4").arg(in, word).arg(fm.horizontalAdvance(word)).arg(width));
    }
    return cut;
}

// For text that does not wrap: only its own line breaks count, so each line is measured whole,
// spaces included.
QStringList wideLines(const QString &text, const QFont &font, int width, const QString &in)
{
    QStringList cut;
    const QFontMetrics fm(font);
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (fm.horizontalAdvance(line) > width)
            cut.append(QStringLiteral("%1: \"%2\" is %3 wide, the widget %4").arg(in, line).arg(fm.horizontalAdvance(line)).arg(width));
    }
    return cut;
}

// Looks at the widgets below root, not at root itself, and returns an empty list when everything
// measured fits. The branches exclude one another, so a widget is measured by the first type that
// matches.
QStringList cutTexts(const QWidget *root)
{
    QStringList cut;
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        // Screens that are not showing keep their widgets, whose sizes say nothing about the
        // picture.
        if (!w->isVisible())
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            QString text = label->text();
            if (text.isEmpty())
                continue;
            // Markup would be measured as if it were shown, so "<b>Hi</b>" is reduced to "Hi". For
            // AutoText the same Qt function decides that QLabel goes by.
            if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
                text = QTextDocumentFragment::fromHtml(text).toPlainText();
            // The margin lies on both sides, the indent on one. A negative indent, QLabel's
            // default, counts as 0: contents 300 wide with margin 4 and indent -1 leave 292.
            const int width = label->contentsRect().width() - 2 * label->margin() - std::max(label->indent(), 0);
            cut += label->wordWrap() ? wideWords(text, label->font(), width, where(w))
                                     : wideLines(text, label->font(), width, where(w));
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            // The panel's buttons ask for their text plus their padding.
            if (!button->text().isEmpty() && button->width() < button->sizeHint().width())
                cut.append(QStringLiteral("%1: \"%2\" needs %3, has %4")
                               .arg(where(w), button->text()).arg(button->sizeHint().width()).arg(button->width()));
        } else if (const auto *box = qobject_cast<const QComboBox *>(w)) {
            // Sized for the widest item, whichever is chosen.
            if (box->width() < box->sizeHint().width())
                cut.append(QStringLiteral("%1: \"%2\" needs %3, has %4")
                               .arg(where(w), box->currentText()).arg(box->sizeHint().width()).arg(box->width()));
        } else if (const auto *field = qobject_cast<const QLineEdit *>(w); field && !field->placeholderText().isEmpty()) {
            // With no text margins a field 300 wide leaves 300 - 18 - 16 = 266 for the
            // placeholder.
            const QMargins m = field->textMargins();
            // The style's frame and padding, and the clear button's room.
            const int width = field->width() - m.left() - m.right() - 2 * 9 - 16;
            cut += wideLines(field->placeholderText(), field->font(), width, where(w));
        } else if (const auto *header = qobject_cast<const ProgressHeader *>(w)) {
            // The header hands over its texts with font and rectangle, so they are measured
            // against that rectangle and not against the whole widget.
            for (const ProgressHeader::PaintedText &t : header->paintedTexts()) {
                cut += t.wraps ? wideWords(t.text, t.font, t.rect.width(), where(w))
                               : wideLines(t.text, t.font, t.rect.width(), where(w));
            }
        }
    }
    return cut;
}

}

void TestTextFits::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestTextFits::cleanup()
{
    // Undoes what screens() sets for the whole process. The point size comes before the font, in
    // the same order as there.
    QLocale::setDefault(QLocale::system());
    Typography::setDesktopPointSize(0);
    QApplication::setFont(Typography::rounded(13));
}

void TestTextFits::screens_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<int>("scene");
    const QList<Shots::Scene> scenes = Shots::scenes();
    for (const char *locale : {"en_US", "de_DE", "fr_FR"}) {
        // The row name shows the factor, not the points: "de_DE 1x ..." and "de_DE 1.5x ...". With
        // ten scenes this would make 3 * 2 * 10 = 60 rows.
        for (const qreal points : {Typography::referencePointSize, 1.5 * Typography::referencePointSize}) {
            // A row carries the scene's index, and screens() calls Shots::scenes() again to look
            // it up, so the list must come out in the same order each time.
            for (int i = 0; i < scenes.size(); ++i)
                QTest::addRow("%s %gx %s", locale, points / Typography::referencePointSize, scenes.at(i).file)
                    << QString::fromLatin1(locale) << points << i;
        }
    }
}

void TestTextFits::screens()
{
    QFETCH(QString, locale);
    QFETCH(qreal, points);
    QFETCH(int, scene);
    const Translations translations{QLocale(locale)};
    QLocale::setDefault(QLocale(locale));
    // Language, size and font are in place before the stage is made, so its widgets are laid out
    // with them.
    Typography::setDesktopPointSize(points);
    QApplication::setFont(Typography::rounded(13));

    Shots::Stage stage;
    Shots::scenes().at(scene).build(stage);
    // A failed check inside build() leaves only build(), so the row has to be ended here before an
    // unfinished scene is measured.
    if (QTest::currentTestFailed())
        return;
    stage.f.settle();
    QStringList cut = cutTexts(stage.f.window.get());

    // The footer's menu, with every item it can offer.
    if (!stage.reminder)
        stage.offerReminder();
    auto *footer = stage.f.find<FooterRow>("footer");
    footer->openMenu();
    QTRY_VERIFY(footer->menu()->isVisible());
    for (QAction *action : footer->menu()->actions()) {
        const QRect item = footer->menu()->actionGeometry(action);
        // The item's rectangle must hold at least the bare text. Separators have none to measure.
        if (!action->isSeparator() && item.width() < QFontMetrics(footer->menu()->font()).horizontalAdvance(action->text()))
            cut.append(QStringLiteral("footer menu: \"%1\"").arg(action->text()));
    }
    footer->menu()->close();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

int main(int argc, char **argv)
{
    return screenshotMain<TestTextFits>(argc, argv);
}

#include "tst_textfits.moc"
