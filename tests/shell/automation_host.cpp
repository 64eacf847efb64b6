// A stand-in for the app in the end-to-end tests of the automation hook: the same start-up
// order (hook first, then the Store), without a tray or a panel.

#include "engine/Store.h"
#include "shell/automation/AutomationHook.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    AutomationHook hook([]() -> Store & { return Store::shared(); });
    hook.start();
    Store::shared();
    return app.exec();
}
