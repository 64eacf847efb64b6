#include "OpenerProcess.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace OpenerProcess {

void start(const QString &program, const QString &argument, std::function<void(bool ok)> done, int watchForMs)
{
    // No parent, and not deleted while it runs: a QProcess kills its child when destroyed, and
    // xdg-open may wait for the browser it started. It deletes itself once the opener exits.
    auto *process = new QProcess;
    auto report = std::make_shared<std::function<void(bool)>>(std::move(done));
    const QString name = QFileInfo(program).fileName();
    const auto finish = [report, name](bool ok, const QString &why) {
        if (!*report)
            return;
        if (!ok)
            qWarning("pondly: could not open the browser: %s %s", qUtf8Printable(name), qUtf8Printable(why));
        const auto call = std::move(*report);
        *report = nullptr;
        call(ok);
    };

    process->setProgram(program);
    process->setArguments({argument});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // Its complaints help whoever reads Pondly's; the descriptor is shared, not a pipe of ours.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_UNIX
    // Out of Pondly's session: a Ctrl+C or hang-up meant for Pondly does not reach the browser.
    process->setChildProcessModifier([] { ::setsid(); });
#endif

    auto *watch = new QTimer(process);
    watch->setSingleShot(true);
    QObject::connect(watch, &QTimer::timeout, process, [finish] { finish(true, QString()); });
    QObject::connect(process, &QProcess::finished, process,
                     [process, finish](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit)
                             finish(false, QStringLiteral("crashed"));
                         else if (exitCode != 0)
                             finish(false, QStringLiteral("exited with %1").arg(exitCode));
                         else
                             finish(true, QString());
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, finish](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        finish(false, QStringLiteral("did not start: ") + process->errorString());
        process->deleteLater();
    });
    process->start();
    watch->start(watchForMs);
}

}
