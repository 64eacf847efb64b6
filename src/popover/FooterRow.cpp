#include "popover/FooterRow.h"

#include "popover/widgets/MiniCheckBox.h"
#include "popover/widgets/Palette.h"
#include "popover/widgets/PlainButton.h"
#include "popover/widgets/Typography.h"

#include <QHBoxLayout>

namespace {

PlainButton *footerButton(QWidget *parent, const char *name)
{
    auto *button = new PlainButton(QString(), parent);
    button->setObjectName(QLatin1String(name));
    button->setFont(Typography::caption2());
    button->setColour(Palette::cocoaSoft());
    return button;
}

}

FooterRow::FooterRow(QWidget *parent)
    : QWidget(parent)
    , m_launchAtLogin(new MiniCheckBox(tr("Start at login"), this))
    , m_history(footerButton(this, "historyButton"))
    , m_reminder(footerButton(this, "reminderButton"))
    , m_updates(footerButton(this, "updatesButton"))
    , m_quit(footerButton(this, "quitButton"))
{
    setObjectName(QStringLiteral("footer"));
    m_launchAtLogin->setObjectName(QStringLiteral("launchAtLoginCheckBox"));
    m_launchAtLogin->setFont(Typography::caption2());
    connect(m_launchAtLogin, &QAbstractButton::clicked, this, &FooterRow::launchAtLoginToggled);

    m_history->setToolTip(tr("Every question you've answered, with your answers"));
    connect(m_history, &QAbstractButton::clicked, this, &FooterRow::historyToggled);

    m_reminder->setText(tr("Reminder"));
    m_reminder->setPadding(QMargins(10, 0, 0, 0));
    m_reminder->setToolTip(tr("Remind me at…"));
    m_reminder->hide();
    connect(m_reminder, &QAbstractButton::clicked, this, &FooterRow::reminderToggled);

    m_updates->setText(tr("Updates"));
    m_updates->setPadding(QMargins(10, 0, 0, 0));
    setUpdatesFromFeed(false);
    connect(m_updates, &QAbstractButton::clicked, this, &FooterRow::updateCheckRequested);

    m_quit->setText(tr("Quit"));
    m_quit->setPadding(QMargins(10, 0, 0, 0));
    connect(m_quit, &QAbstractButton::clicked, this, &FooterRow::quitRequested);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_launchAtLogin, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_history, 0, Qt::AlignVCenter);
    row->addWidget(m_reminder, 0, Qt::AlignVCenter);
    row->addWidget(m_updates, 0, Qt::AlignVCenter);
    row->addWidget(m_quit, 0, Qt::AlignVCenter);
}

void FooterRow::setUpdatesFromFeed(bool fromFeed)
{
    // Nothing installs itself here: say where a new version comes from.
    m_updates->setToolTip(fromFeed ? tr("Check for updates — a new version is offered on its release page; nothing installs itself")
                                   : tr("Check for updates — they come from your package manager"));
}

void FooterRow::setState(bool launchAtLogin, bool historyShown, int records)
{
    m_launchAtLogin->setValue(launchAtLogin);
    m_history->setText(historyShown ? tr("← Back") : tr("History (%n)", nullptr, records));
}
