#pragma once

#include <QObject>
#include <functional>

class QWidget;

// The work a start leaves until its first screen is up: after the panel's first paint when it
// opens at start, at once otherwise. Runs `work` once, then deletes itself.
class HistoryWarmUp : public QObject
{
public:
    HistoryWarmUp(QWidget *panel, std::function<void()> work);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runSoon();

    QWidget *m_panel;
    std::function<void()> m_work;
    bool m_queued = false;
};
