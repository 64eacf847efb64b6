#include "TrayItem.h"

#include "StatusIcon.h"
#include "engine/Store.h"

#include <QSystemTrayIcon>

TrayItem::TrayItem(Store &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_tray(new QSystemTrayIcon(this))
{
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &TrayItem::refresh);
    connect(&m_store, &Store::aboutToChange, this, &TrayItem::scheduleRefresh);
    connect(&m_store, &Store::remainingChanged, this, &TrayItem::scheduleRefresh);
    connect(&m_store, &Store::saveStatusChanged, this, &TrayItem::scheduleRefresh);

    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT clicked();
    });
    connect(m_tray, &QSystemTrayIcon::messageClicked, this, &TrayItem::messageClicked);
    refresh();
}

TrayItem::~TrayItem() = default;

QRect TrayItem::geometry() const
{
    return m_tray->geometry();
}

void TrayItem::show()
{
    m_tray->show();
}

void TrayItem::showMessage(const QString &title, const QString &message)
{
    m_tray->showMessage(title, message, m_tray->icon());
}

void TrayItem::scheduleRefresh()
{
    m_refresh.start();
}

void TrayItem::refresh()
{
    const QString text = m_store.statusText();
    const bool warning = m_store.savesFailing();
    if (text == m_text && warning == m_warning && !m_tray->icon().isNull())
        return;
    m_text = text;
    m_warning = warning;
    m_tray->setIcon(StatusIcon::icon(text, warning));
    m_tray->setToolTip(text);
}
