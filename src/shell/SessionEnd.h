#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// The ways a session ends Pondly besides its Quit: SIGTERM, SIGHUP and SIGINT (a logout or a
// shutdown sends them), the session manager's commitData, and the display going away. Each is
// met as Quit meets it when every answer is saved: nothing is asked, and the saves in hand are
// finished within the quit bound.
//
// A signal only writes its number into a pipe; the event loop reads it and emits
// quitRequested(). Qt's X11 and Wayland platforms end the process from inside the event loop
// when their connection breaks, right after saying so: that message is the last moment the
// saves can be finished, so finishSaves runs there and the process ends with 0 after it.
class SessionEnd : public QObject
{
    Q_OBJECT

public:
    // finishSaves waits for the saves within the quit bound, and says what is not on disk then
    // (empty: everything is).
    using FinishSaves = std::function<QString()>;
    explicit SessionEnd(FinishSaves finishSaves, QObject *parent = nullptr);
    // The signals stay caught for the rest of the process: one that comes while the saves are
    // finished after the event loop changes nothing.
    ~SessionEnd() override;
    SessionEnd(const SessionEnd &) = delete;
    SessionEnd &operator=(const SessionEnd &) = delete;

    // Whether a message of the platform says that its display connection broke.
    static bool isDisplayLost(const QString &message);
    // For when the event loop cannot go on: finishes the saves and ends the process.
    [[noreturn]] void finishSavesNow();
    // Once the event loop has ended: after a signal, finishes the saves and, when something is
    // not on disk, says so and ends the process with 1 (nothing after waits again). Returns
    // when the loop ended otherwise, or everything is saved.
    void finishAfterSignal();

Q_SIGNALS:
    // SIGTERM, SIGHUP or SIGINT came: leave the event loop as Quit does.
    void quitRequested();

private:
    void readSignals();
    // finishSaves, and the line that says what is not on disk; false when something is not.
    bool finishSaves(const QString &cause);

    FinishSaves m_finishSaves;
    int m_signal = 0; // the last of SIGTERM, SIGHUP and SIGINT that came
    QSocketNotifier *m_notifier = nullptr;
};
