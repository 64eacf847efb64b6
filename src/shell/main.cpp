#include "FirstPaintProbe.h"
#include "PanelWindow.h"
#include "PlatformChoice.h"
#include "PondlyApp.h"
#include "SessionEnd.h"
#include "SingleInstance.h"
#include "TrayHostWatcher.h"
#include "UpdateController.h"
#include "RealMachine.h"
#include "engine/persist/QuitBound.h"
#include "engine/Session.h"
#include "engine/persist/AnswerDraft.h"
#include "engine/persist/StatePersistence.h"
#include "popover/PopoverView.h"
#include "shell/automation/AutomationHook.h"
#include "l10n/Translations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QCoreApplication::translate("main",
        "Pondly asks you three short questions a day from the tray.\n"
        "Drive a running Pondly from scripts with pondlyctl."));
    parser.addHelpOption();
    parser.addVersionOption();
    FirstPaintProbe::describe(parser);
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

// What flushSaves left off the disk, in a few words: the answers' reason first.
QString notOnDisk(StatePersistence &persistence)
{
    if (persistence.saves().failing())
        return persistence.saveError();
    if (persistence.saves().hasUnsavedChanges())
        return QCoreApplication::translate("main", "%1: the write did not end in time")
            .arg(QDir(persistence.stateFolder()).filePath(QStringLiteral("state.json")));
    const AnswerDraft &draft = persistence.draftFile();
    return draft.failing() ? QCoreApplication::translate("main", "the half-typed answer: %1").arg(draft.failureReason())
                           : QCoreApplication::translate("main", "the half-typed answer: %1: the write did not end in time")
                                 .arg(draft.path());
}

}

int main(int argc, char **argv)
{
#ifdef __GLIBC__
    // The state file's bytes and its parse, another device's file read by a sync or an export
    // are blocks of a file's size, made and freed once each: mapped always, so that freeing one
    // gives its pages back. Left to itself glibc raises the threshold past the first such block
    // freed, and an idle app then keeps a freed copy of the history in its heap. (A save needs
    // none: it encodes into the file a block at a time.)
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    QCoreApplication::setApplicationName(QStringLiteral("Pondly"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PONDLY_VERSION));

    {
        // --help and --version work without a display.
        QCoreApplication early(argc, argv);
        const Translations translations;
        QCommandLineParser parser;
        describe(parser);
        parser.parse(QCoreApplication::arguments());
        if (parser.isSet(QStringLiteral("help")))
            parser.showHelp(0);
        if (parser.isSet(QStringLiteral("version")))
            parser.showVersion();
        if (!hasDisplay(argc, argv)) {
            std::fprintf(stderr, "pondly: %s\n",
                         qPrintable(QCoreApplication::translate("main",
                             "no display to show Pondly on; to run it headless, start it as "
                             "QT_QPA_PLATFORM=offscreen pondly")));
            return 1;
        }
    }

    // Never a look-alike folder: a path Qt cannot spell is refused before anything is written.
    if (const QByteArray folder = RealMachine::unspellableDataFolder(); !folder.isEmpty()) {
        std::fprintf(stderr, "pondly: %s\n",
                     qPrintable(QCoreApplication::translate("main", "the data folder's path is not valid UTF-8, "
                                                                    "so Pondly cannot save there: %1")
                                    .arg(QString::fromLatin1(folder.toPercentEncoding("/")))));
        return 2;
    }

    // The state file is read while the toolkit starts, on a CPU of its own when there is one;
    // the session takes what was read once this process holds the data folder, if the file is
    // still the one read.
    std::shared_future<StateFile::Ahead> stateReadAhead = RealMachine::startReadAhead();

    // An argument rather than the environment, so that programs we open do not inherit it.
    std::vector<char *> arguments(argv, argv + argc);
    const QByteArray platform = PlatformChoice::platform(PlatformChoice::fromEnvironment(argc, argv));
    QByteArray platformOption("-platform");
    QByteArray platformName = platform;
    if (!platform.isEmpty()) {
        arguments.push_back(platformOption.data());
        arguments.push_back(platformName.data());
    }
    arguments.push_back(nullptr);
    int appArgc = int(arguments.size()) - 1;
    QApplication app(appArgc, arguments.data());
    const Translations translations;
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pondly.Pondly"));
    QApplication::setQuitOnLastWindowClosed(false);
    QCommandLineParser parser;
    describe(parser);
    parser.process(app);

    // Everything of the real machine is wired here, once, and handed down.
    SessionEnvironment machine = RealMachine::sessionEnvironment(std::move(stateReadAhead));

    // Before anything touches the state file: one process per data folder writes it.
    SingleInstance instance(machine.dataFolder);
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
    // then the session.
    // The hook listens from the start; the commands it queues run once the loop does, on
    // the session it is given below.
    AutomationHook automation;
    automation.start();
    UpdateController updates(UpdateController::configuredFeed(), QStringLiteral(PONDLY_VERSION));
    // What the panel's first build needs besides the state, while the state may still be read.
    PopoverView::prepareLook();
    Session session(std::move(machine));
    automation.attach(session);
    // A logout, SIGTERM, SIGHUP, SIGINT or a lost display end Pondly as Quit does.
    SessionEnd sessionEnd([&session] { return session.flush(quitBoundMs) ? QString() : notOnDisk(session.persistence()); });

    // Watched for the whole session: a tray host that comes late still gets the item.
    TrayHostWatcher trayHosts;
    PondlyApp::Options options;
    options.trayHosts = &trayHosts;
    options.panelPlaceable = PlatformChoice::canPlacePanel(QGuiApplication::platformName());
    options.settingsPath = RealMachine::settingsPath();
    PondlyApp pondly(session, updates, std::move(options));
    pondly.enableReminder(RealMachine::settingsPath());
    pondly.enableGrader(RealMachine::settingsPath());
    automation.attach(*pondly.grader());
    QObject::connect(&instance, &SingleInstance::showRequested, &pondly, &PondlyApp::showPanel);
    QObject::connect(&sessionEnd, &SessionEnd::quitRequested, &pondly, &PondlyApp::leave);
    pondly.start();
    FirstPaintProbe::attach(parser, pondly);
    pondly.warmUp();
    // Leaving waits for the saves once, within the quit bound, as the session goes; after a
    // signal just before, so that what is not on disk is said.
    const int code = app.exec();
    sessionEnd.finishAfterSignal();
    return code;
}
