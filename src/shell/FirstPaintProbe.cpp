/*
 * Prints benchmark timings of the panel to stdout. describe() registers the hidden options; once
 * they are parsed, attach() puts a PaintProbe on the application's events and shows the panel. The
 * first paint in the panel removes that filter, prints the time and then either hides the panel or
 * starts a StallWatch. Both objects are owned through the panel.
 */
#include "FirstPaintProbe.h"

#include "PanelWindow.h"
#include "PondlyApp.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using Steady = std::chrono::steady_clock;
const QString firstPaintOption = QStringLiteral("bench-first-paint");
const QString paintStallOption = QStringLiteral("bench-paint-stall");
constexpr auto stallWindow = std::chrono::seconds(3);

long long nanoseconds(Steady::duration d)
{
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

// The timer's worst lateness over the window from its start: what the GUI thread's longest
// stall kept it from.
class StallWatch : public QObject
{
public:
    explicit StallWatch(QObject *parent) : QObject(parent)
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        connect(&m_tick, &QTimer::timeout, this, [this] {
            const Steady::time_point now = Steady::now();
            // A tick 18 ms after the last one was 17 ms late. This comes before the window check,
            // so a stall that runs past the end still counts.
            m_worst = std::max(m_worst, now - m_last - std::chrono::milliseconds(1));
            m_last = now;
            if (now - m_start < stallWindow)
                return;
            m_tick.stop();
            std::printf("paint-stall %lld\n", nanoseconds(m_worst));
            // Output to a pipe is buffered and the app runs on, so the line would otherwise wait
            // there.
            std::fflush(stdout);
        });
        m_start = m_last = Steady::now();
        m_tick.start();
    }

private:
    QTimer m_tick;
    Steady::time_point m_start;
    Steady::time_point m_last;
    Steady::duration m_worst{};
};

class PaintProbe : public QObject
{
public:
    PaintProbe(QWidget *panel, bool watchStalls) : QObject(panel), m_panel(panel), m_watchStalls(watchStalls)
    {
        // On the application rather than the panel, because a filter on the panel would not see
        // its child widgets' paints.
        qApp->installEventFilter(this);
    }

protected:
    // The content may cover the whole panel, so any widget of it counts.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_panel) {
            // Off at once, so only one paint is reported.
            qApp->removeEventFilter(this);
            // The next turn of the loop: the paint has been flushed by then.
            QTimer::singleShot(0, this, [this] {
                // A point on the steady clock, not a span: the reader has to subtract a start time
                // from the same clock.
                std::printf("first-paint %lld\n", nanoseconds(Steady::now().time_since_epoch()));
                std::fflush(stdout);
                if (m_watchStalls)
                    new StallWatch(this);
                else
                    m_panel->hide();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_panel;
    bool m_watchStalls;
};

}

void FirstPaintProbe::describe(QCommandLineParser &parser)
{
    for (const QString &name : {firstPaintOption, paintStallOption}) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

void FirstPaintProbe::attach(const QCommandLineParser &parser, PondlyApp &app)
{
    const bool watchStalls = parser.isSet(paintStallOption);
    if (!watchStalls && !parser.isSet(firstPaintOption))
        return;
    // Before showPanel(), or the first paint could be missed.
    new PaintProbe(app.panel(), watchStalls);
    app.showPanel();
}
