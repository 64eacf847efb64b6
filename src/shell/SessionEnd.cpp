#include "SessionEnd.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int caught[] = {SIGTERM, SIGHUP, SIGINT};

// Written by the handler, read by the event loop; made once and kept for the process's life.
int signalPipe[2] = {-1, -1};

void onSignal(int signal)
{
    const int saved = errno;
    const char number = char(signal);
    // Non-blocking: with the pipe full a signal is already waiting to be read.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
    errno = saved;
}

SessionEnd *current = nullptr;
QtMessageHandler previousHandler = nullptr;

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    // The platform ends the process as soon as this returns (X11: a warning, then exit(1); some
    // Wayland versions make it fatal).
    if ((type != QtWarningMsg && type != QtFatalMsg) || !current || !SessionEnd::isDisplayLost(message))
        return;
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    current->finishSavesNow();
}

} // namespace

SessionEnd::SessionEnd(FinishSaves finishSaves, QObject *parent)
    : QObject(parent)
    , m_finishSaves(std::move(finishSaves))
{
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        qWarning("pondly: cannot watch for SIGTERM: %s", std::strerror(errno));
    }
    if (signalPipe[0] >= 0) {
        m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SessionEnd::readSignals);
        struct sigaction action {};
        action.sa_handler = onSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (const int signal : caught)
            ::sigaction(signal, &action, nullptr);
    }

#ifndef QT_NO_SESSIONMANAGER
    // The session manager may still cancel the logout, so Pondly stays; it ends Pondly itself
    // once the session does.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) {
            // What is not on disk yet is said if the end comes.
            m_finishSaves();
        }, Qt::DirectConnection);
    }
#endif

    current = this;
    previousHandler = qInstallMessageHandler(onMessage);
}

SessionEnd::~SessionEnd()
{
    qInstallMessageHandler(previousHandler);
    current = nullptr;
}

bool SessionEnd::isDisplayLost(const QString &message)
{
    return message.startsWith(QLatin1String("The X11 connection broke"))
        || message.startsWith(QLatin1String("The Wayland connection broke"))
        || message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

bool SessionEnd::finishSaves(const QString &cause)
{
    const QString unsaved = m_finishSaves();
    if (unsaved.isEmpty())
        return true;
    std::fprintf(stderr, "pondly: %s\n",
                 qPrintable(tr("ended by %1 before everything was saved: %2").arg(cause, unsaved)));
    return false;
}

void SessionEnd::finishSavesNow()
{
    current = nullptr; // once
    const bool saved = finishSaves(tr("the loss of the display"));
    std::fflush(nullptr);
    // Not exit(): the toolkit's own ending runs the static destructors under threads that
    // still use what they destroy, and with no display there is nothing more to do.
    std::_Exit(saved ? 0 : 1);
}

void SessionEnd::finishAfterSignal()
{
    if (m_signal == 0)
        return;
    const char *name = m_signal == SIGTERM ? "SIGTERM" : m_signal == SIGHUP ? "SIGHUP" : "SIGINT";
    if (finishSaves(QString::fromLatin1(name)))
        return;
    std::fflush(nullptr);
    // The write that did not end would be waited for again as the core goes.
    std::_Exit(1);
}

void SessionEnd::readSignals()
{
    char numbers[16];
    bool any = false;
    ssize_t n = 0;
    while ((n = ::read(signalPipe[0], numbers, sizeof numbers)) > 0) {
        any = true;
        m_signal = numbers[n - 1];
    }
    if (any)
        Q_EMIT quitRequested();
}
