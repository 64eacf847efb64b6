#include "PondlyApp.h"
#include "SingleInstance.h"
#include "UpdateController.h"
#include "engine/Environment.h"
#include "engine/Store.h"

#if defined(PONDLY_HAVE_AUTOMATION) && __has_include("shell/automation/AutomationHook.h")
#include "shell/automation/AutomationHook.h"
#define PONDLY_WIRE_AUTOMATION 1
#endif

#include <QApplication>
#include <QCommandLineParser>
#include <QSystemTrayIcon>

#include <cstdio>
#include <cstring>

namespace {

void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Pondly asks you three short questions a day from the tray.\n"
        "Drive a running Pondly from scripts with pondlyctl."));
    parser.addHelpOption();
    parser.addVersionOption();
}

// Qt aborts when it finds no display; say so plainly instead.
bool hasDisplay(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            return true;
    }
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY")
        || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

}

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Pondly"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PONDLY_VERSION));

    {
        // --help and --version work without a display.
        QCoreApplication early(argc, argv);
        QCommandLineParser parser;
        describe(parser);
        parser.parse(QCoreApplication::arguments());
        if (parser.isSet(QStringLiteral("help")))
            parser.showHelp(0);
        if (parser.isSet(QStringLiteral("version")))
            parser.showVersion();
    }
    if (!hasDisplay(argc, argv)) {
        std::fputs("pondly: no display to show Pondly on; to run it headless, start it as "
                   "QT_QPA_PLATFORM=offscreen pondly\n", stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pondly.Pondly"));
    QApplication::setQuitOnLastWindowClosed(false);
    {
        QCommandLineParser parser;
        describe(parser);
        parser.process(app);
    }

    // Before anything touches the state file: one process per data folder writes it.
    SingleInstance instance(StoreEnvironment::production().dataFolder);
    switch (instance.start()) {
    case SingleInstance::Role::Primary:
        break;
    case SingleInstance::Role::Secondary:
        return 0;
    case SingleInstance::Role::Unavailable:
        std::fprintf(stderr, "pondly: %s\n", qPrintable(instance.errorString()));
        return 1;
    }

    // The three long-lived things, in this order: the automation hook, the update controller,
    // then the Store.
#ifdef PONDLY_WIRE_AUTOMATION
    AutomationHook automation([]() -> Store & { return Store::shared(); });
    automation.start();
#else
    // AUTOMATION HOOK: created and started here once src/shell/automation provides it.
#endif
    UpdateController updates(UpdateController::configuredFeed(), QStringLiteral(PONDLY_VERSION));
    Store &store = Store::shared();

    PondlyApp pondly(store, updates, {QSystemTrayIcon::isSystemTrayAvailable(), nullptr, nullptr});
    QObject::connect(&instance, &SingleInstance::showRequested, &pondly, &PondlyApp::showPanel);
    pondly.start();
    return app.exec();
}
