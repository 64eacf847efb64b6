/*
 * Shows a card that says the questions can't be found and lists the folders that were searched.
 * The constructor builds a fixed column of a painted warning mark and three wrapped labels;
 * setState() later fills in the folder list, the one part that changes. The card paints its own
 * rounded background, and the labels lie on top of it as child widgets.
 */
#include "popover/screens/BankErrorCard.h"

#include "popover/widgets/ContinuousShape.h"
#include "popover/NoticeRow.h"
#include "popover/widgets/Palette.h"
#include "popover/widgets/Typography.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int markSide = 42;

QLabel *cardLabel(const QFont &font, const QColor &colour, Qt::Alignment alignment, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Plain text, so that a folder name that looks like markup is shown as it is and not read as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    label->setFont(font);
    // QLabel draws its text in the WindowText colour, so just that role is changed in a copy of
    // the palette, which is then set back.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

// One coral circle with "!", in the manner of the done card's check marks.
class WarningMark : public QWidget
{
public:
    explicit WarningMark(QWidget *parent) : QWidget(parent)
    {
        setFont(Typography::rounded(24, Typography::Weight::Heavy));
        setFixedSize(markSide, markSide);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // No pen for the circle, so that it gets no outline; the pen comes back for the "!" drawn
        // over it.
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::at(Palette::coral(), 0.14));
        p.drawEllipse(QRectF(rect()));
        p.setPen(Palette::coral());
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("!"));
    }
};

}

// The labels are children of the card, which deletes them; the members are plain pointers for
// later access.
BankErrorCard::BankErrorCard(QWidget *parent)
    : QWidget(parent)
    , m_title(cardLabel(Typography::headline(), Palette::cocoa(), Qt::AlignHCenter | Qt::AlignTop, this))
    , m_lookedIn(cardLabel(Typography::caption(Typography::Weight::Semibold), Palette::cocoaSoft(),
                           Qt::AlignHCenter | Qt::AlignTop, this))
    , m_folders(cardLabel(Typography::caption(), Palette::cocoaSoft(), Qt::AlignHCenter | Qt::AlignTop, this))
{
    setObjectName(QStringLiteral("bankErrorCard"));
    m_title->setObjectName(QStringLiteral("bankErrorTitle"));
    m_title->setText(tr("Pondly can't find its questions"));
    m_lookedIn->setText(tr("Looked in:"));
    m_folders->setObjectName(QStringLiteral("bankErrorFolders"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 22, 16, 22);
    column->setSpacing(10);
    // No pointer to the mark is kept, since it never changes. The alignment centres it in the
    // column at its fixed size.
    column->addWidget(new WarningMark(this), 0, Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addWidget(m_lookedIn);
    column->addWidget(m_folders);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void BankErrorCard::setState(const QStringList &foldersLookedIn)
{
    QStringList shown;
    // One line per folder, in the order given. Each path is made breakable because it may be wider
    // than the card.
    for (const QString &folder : foldersLookedIn)
        shown.append(NoticeRow::breakablePath(QDir::toNativeSeparators(folder)));
    m_folders->setText(shown.join(QLatin1Char('\n')));
    // The accessible name joins the folders as they were passed in, without the separators and
    // breaks meant for the eye.
    m_folders->setAccessibleName(foldersLookedIn.join(QLatin1String(", ")));
}

void BankErrorCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(ContinuousShape::roundedRect(QRectF(rect()), 14), Palette::at(Qt::white, 0.85));
}
