#include "engine/handoff/HandOffController.h"

#include "engine/handoff/Clipboard.h"
#include "engine/handoff/UrlOpener.h"

#include <QPointer>

HandOffController::HandOffController(UrlOpener &opener, QObject *parent)
    : QObject(parent)
    , m_opener(opener)
{
}

void HandOffController::handOff(const HandOff::Submission &submission, const QString &chatUrl)
{
    if (!submission.recorded)
        return;
    const HandOff::Plan plan = HandOff::plan(submission, chatUrl);
    const quint64 attempt = ++m_attempt;
    m_prompt = submission.prompt;
    if (!plan.copy.isEmpty())
        copy(plan.copy);
    setNotice(plan.notice);
    if (plan.open.isEmpty()) {
        failed(attempt);
        return;
    }
    // The opener may report after the panel is gone.
    QPointer<HandOffController> self(this);
    m_opener.openChecked(plan.open, [self, attempt](bool opened) {
        if (self && !opened)
            self->failed(attempt);
    });
}

void HandOffController::copy(const QString &text)
{
    if (!m_clipboard || text.isEmpty())
        return;
    m_clipboard->setText(text);
    // Asked each time: a clipboard manager may have started or gone since.
    const bool kept = m_clipboard->keptAfterQuit();
    if (kept != m_keptAfterQuit) {
        m_keptAfterQuit = kept;
        Q_EMIT noticeChanged(m_notice);
    }
}

void HandOffController::failed(quint64 attempt)
{
    // A later hand-off has its own outcome and its own prompt on the clipboard.
    if (attempt != m_attempt)
        return;
    copy(m_prompt);
    setNotice(HandOff::Notice::OpenFailed);
}

void HandOffController::setNotice(HandOff::Notice notice)
{
    if (notice == m_notice)
        return;
    m_notice = notice;
    Q_EMIT noticeChanged(notice);
}
