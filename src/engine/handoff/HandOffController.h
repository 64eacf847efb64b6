#pragma once

#include "engine/handoff/HandOff.h"

#include <QObject>
#include <QString>

class Clipboard;
class UrlOpener;

// Hands a recorded answer to the chat assistant: opens its address, and where the browser
// cannot take it (no usable address, an answer too long for one, an opener that fails, even
// seconds later) puts the prompt on the clipboard and says so. Only the latest hand-off may
// still change what is said; an earlier one's late failure is not news.
class HandOffController : public QObject
{
    Q_OBJECT

public:
    explicit HandOffController(UrlOpener &opener, QObject *parent = nullptr);

    // Where the prompt goes when the browser cannot take it; without one nothing is copied.
    void setClipboard(Clipboard *clipboard) { m_clipboard = clipboard; }

    // Opens the submission's chat; nothing happens for one that was not recorded.
    void handOff(const HandOff::Submission &submission, const QString &chatUrl);
    // Puts a prompt on the clipboard at the user's request ("Copy prompt").
    void copy(const QString &text);
    // The notice's "Copy again": the latest hand-off's prompt.
    void copyAgain() { copy(m_prompt); }
    // The notice waved away.
    void dismiss() { setNotice(HandOff::Notice::None); }

    HandOff::Notice notice() const { return m_notice; }
    // What "Copy again" copies.
    QString prompt() const { return m_prompt; }
    // Whether the last copy stays on the clipboard after Pondly quits (the notice says so when not).
    bool copyKeptAfterQuit() const { return m_keptAfterQuit; }

Q_SIGNALS:
    void noticeChanged(HandOff::Notice notice);

private:
    void failed(quint64 attempt);
    void setNotice(HandOff::Notice notice);

    UrlOpener &m_opener;
    Clipboard *m_clipboard = nullptr;
    HandOff::Notice m_notice = HandOff::Notice::None;
    QString m_prompt;
    bool m_keptAfterQuit = true;
    quint64 m_attempt = 0;
};
