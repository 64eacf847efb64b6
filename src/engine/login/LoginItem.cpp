/*
 * Keeps a switch in step with the system's login items: each pass announces, stores and requests a
 * value, and a refused request sends the reported state through the loop again.
 */
#include "engine/login/LoginItem.h"

LoginItem::LoginItem(std::shared_ptr<LoginItemService> service, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_enabled(m_service && m_service->status() == LoginItemStatus::Enabled)
{
}

void LoginItem::setEnabled(bool enabled)
{
    // One further request after a failure, then the switch just shows what the system reports.
    constexpr int furtherRequests = 1;
    int requestsLeft = 1 + furtherRequests;
    for (;;) {
        Q_EMIT aboutToChange();
        const bool changed = enabled != m_enabled;
        m_enabled = enabled;
        if (changed)
            Q_EMIT enabledChanged();
        // The count starts at 2, so a third pass only stores the reported value.
        if (!m_service || requestsLeft-- == 0)
            return;
        const bool ok = enabled ? m_service->registerItem() : m_service->unregisterItem();
        if (ok)
            return;
        enabled = m_service->status() == LoginItemStatus::Enabled;
    }
}
