#pragma once

// login/: starting Pondly at login.

#include "engine/Environment.h"

#include <QObject>
#include <memory>

// Whether Pondly starts at login, as the system's login items say and change it. Nothing of
// it is in the state file.
class LoginItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    // The first value comes from the system, without running the login-item update.
    explicit LoginItem(std::shared_ptr<LoginItemService> service, QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    // Every assignment runs the login-item update, also one that keeps the value; after a
    // failure and one more try it shows what the system reports.
    void setEnabled(bool enabled);
    void toggle() { setEnabled(!m_enabled); }

Q_SIGNALS:
    // Sent immediately before each assignment.
    void aboutToChange();
    void enabledChanged();

private:
    std::shared_ptr<LoginItemService> m_service;
    bool m_enabled = false;
};
