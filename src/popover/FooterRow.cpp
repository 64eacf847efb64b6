#include "popover/FooterRow.h"

#include "popover/widgets/Palette.h"
#include "popover/widgets/PlainButton.h"
#include "popover/widgets/Typography.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QSignalBlocker>

namespace {

// The text starts empty: the constructor fills in two of the buttons, and the history button waits
// for the first setState().
PlainButton *footerButton(QWidget *parent, const char *name)
{
    auto *button = new PlainButton(QString(), parent);
    button->setObjectName(QLatin1String(name));
    button->setFont(Typography::caption2());
    button->setColour(Palette::cocoaSoft());
    return button;
}

// The panel's cream and cocoa, so the menu reads as part of the panel.
QString menuStyle()
{
    const auto rgba = [](const QColor &c) {
        return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    };
    // A checkable item shows its box in both states, as a desktop's own menus do; every
    // item's text starts after the box, so that the texts line up.
    return QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 4px; }"
                          "QMenu::item { padding: %5px 14px %5px %6px; border-radius: 5px; }"
                          "QMenu::item:selected { background: %4; }"
                          "QMenu::separator { height: 1px; background: %3; margin: 4px 8px; }"
                          "QMenu::indicator:non-exclusive { width: %7px; height: %7px; left: 8px;"
                          " border: 1px solid %8; border-radius: 3px; background: %9; }"
                          "QMenu::indicator:non-exclusive:checked { border-color: %10; background: %10;"
                          " image: url(:/popover/menu-tick.png); }")
        .arg(rgba(Palette::cream()), rgba(Palette::cocoa()), rgba(Palette::at(Palette::cocoa(), 0.18)),
             rgba(Palette::at(Palette::cocoa(), 0.10)))
        .arg(Typography::scaled(5))
        .arg(Typography::scaled(11) + 8 + 8)
        .arg(Typography::scaled(11))
        .arg(rgba(Palette::at(Palette::cocoaSoft(), 0.7)), rgba(Palette::at(Qt::white, 0.9)), rgba(Palette::coral()));
}

}

FooterRow::FooterRow(QWidget *parent)
    : QWidget(parent)
    , m_history(footerButton(this, "historyButton"))
    , m_more(footerButton(this, "moreButton"))
    , m_quit(footerButton(this, "quitButton"))
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("footer"));

    m_history->setToolTip(tr("Every question you've answered, with your answers"));
    connect(m_history, &QAbstractButton::clicked, this, &FooterRow::historyToggled);

    m_more->setText(QStringLiteral("⋯"));
    m_more->setFont(Typography::caption(Typography::Weight::Bold));
    // The whole square is the target, not just the small glyph.
    m_more->setMinimumWidth(Typography::scaled(24));
    m_more->setToolTip(tr("More"));
    m_more->setAccessibleName(tr("More"));
    connect(m_more, &QAbstractButton::clicked, this, &FooterRow::openMenu);

    m_quit->setText(tr("Quit"));
    m_quit->setPadding(QMargins(10, 0, 0, 0));
    connect(m_quit, &QAbstractButton::clicked, this, &FooterRow::quitRequested);

    m_menu->setObjectName(QStringLiteral("footerMenu"));
    // QMenu hides item tooltips by default, and the update item says where new versions come from
    // only in its tooltip.
    m_menu->setToolTipsVisible(true);
    m_menu->setFont(Typography::caption());
    m_menu->setStyleSheet(menuStyle());

    // A click flips the check mark at once; the login item decides, and the refresh that follows
    // shows what it holds.
    m_launchAtLogin = m_menu->addAction(tr("Start at login"));
    m_launchAtLogin->setObjectName(QStringLiteral("launchAtLoginAction"));
    m_launchAtLogin->setCheckable(true);
    // triggered() fires on activation and not on setChecked(), so setState() can correct the mark
    // without asking for another toggle.
    connect(m_launchAtLogin, &QAction::triggered, this, &FooterRow::launchAtLoginToggled);
    closeMenuOnTrigger(m_launchAtLogin);

    m_reminder = m_menu->addAction(tr("Reminder…"));
    m_reminder->setObjectName(QStringLiteral("reminderAction"));
    // Stays out of the menu until setReminderOffered(true).
    m_reminder->setVisible(false);
    connect(m_reminder, &QAction::triggered, this, &FooterRow::reminderToggled);
    closeMenuOnTrigger(m_reminder);

    // Kept as a member because addMenuAction() inserts in front of it.
    m_updatesSeparator = m_menu->addSeparator();
    m_updates = m_menu->addAction(tr("Check for updates…"));
    m_updates->setObjectName(QStringLiteral("updatesAction"));
    setUpdatesFromFeed(false);
    connect(m_updates, &QAction::triggered, this, &FooterRow::updateCheckRequested);
    closeMenuOnTrigger(m_updates);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_history, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_more, 0, Qt::AlignVCenter);
    row->addWidget(m_quit, 0, Qt::AlignVCenter);
}

void FooterRow::setUpdatesFromFeed(bool fromFeed)
{
    // Nothing installs itself here: say where a new version comes from.
    m_updates->setToolTip(fromFeed ? tr("A new version is offered on its download page; nothing installs itself")
                                   : tr("Updates come from your package manager"));
}

void FooterRow::setState(bool launchAtLogin, bool historyShown, int records)
{
    // setChecked() emits toggled() when the value changes; blocked, this refresh can't pass for a
    // change made by the user.
    const QSignalBlocker blocker(m_launchAtLogin);
    m_launchAtLogin->setChecked(launchAtLogin);
    // %Ln writes the number in the locale's style: 1234 records give "History (1,234)" in en_US.
    m_history->setText(historyShown ? tr("← Back") : tr("History (%Ln)", nullptr, records));
}

void FooterRow::setReminderOffered(bool offered)
{
    m_reminder->setVisible(offered);
}

void FooterRow::addMenuAction(QAction *action)
{
    // Inserting before the separator keeps the order of the calls: adding A and then B gives
    // "Reminder…", A, B, separator, updates.
    m_menu->insertAction(m_updatesSeparator, action);
    closeMenuOnTrigger(action);
}

void FooterRow::closeMenuOnTrigger(QAction *action)
{
    // A click closes the menu itself; a screen reader's Press only triggers the item.
    connect(action, &QAction::triggered, m_menu, &QMenu::close);
}

void FooterRow::openMenu()
{
    // Upwards from the button's right edge, over the panel; Qt keeps it on the screen.
    const QSize size = m_menu->sizeHint();
    // The point is in the button's coordinates: a button 24 wide and a menu of 180 by 120 give
    // (-156, -120), so the right edges meet and the menu ends where the button begins.
    m_menu->popup(m_more->mapToGlobal(QPoint(m_more->width() - size.width(), -size.height())));
}
