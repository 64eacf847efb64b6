#include "HistoryWarmUp.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

HistoryWarmUp::HistoryWarmUp(QWidget *panel, std::function<void()> work)
    : QObject(panel)
    , m_panel(panel)
    , m_work(std::move(work))
{
    if (!panel->isVisible()) {
        runSoon();
        return;
    }
    qApp->installEventFilter(this);
    // A panel that is never exposed must not keep the history waiting.
    constexpr int latestMs = 2000;
    QTimer::singleShot(latestMs, this, [this] { runSoon(); });
}

bool HistoryWarmUp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == m_panel)
        runSoon();
    return QObject::eventFilter(watched, event);
}

void HistoryWarmUp::runSoon()
{
    if (m_queued)
        return;
    m_queued = true;
    qApp->removeEventFilter(this);
    // Twice queued: behind whatever the paint itself queued, such as the flush.
    QTimer::singleShot(0, this, [this] {
        QTimer::singleShot(0, this, [this] {
            m_work();
            deleteLater();
        });
    });
}
