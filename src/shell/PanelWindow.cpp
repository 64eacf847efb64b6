#include "PanelWindow.h"

#include "PanelPlacement.h"
#include "popover/widgets/Palette.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int border = 1;
// A click on the tray item first takes focus from the panel; the panel hid itself just before.
constexpr qint64 clickAfterAutoHideMs = 400;

}

namespace {

Qt::WindowFlags flagsFor(PanelWindow::Mode mode)
{
    if (mode == PanelWindow::Mode::Panel)
        return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    // The content has one size: a maximised window would be the panel in a sea of background.
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
}

}

PanelWindow::PanelWindow(QWidget *content, Mode mode, QWidget *parent)
    : QWidget(parent, flagsFor(mode))
    , m_content(content)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("pondlyPanel"));
    setWindowTitle(QStringLiteral("Pondly"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content);

    m_deactivated.setParent(this);
    m_deactivated.setObjectName(QStringLiteral("panelDeactivateTimer"));
    m_deactivated.setSingleShot(true);
    m_deactivated.setInterval(150);
    connect(&m_deactivated, &QTimer::timeout, this, &PanelWindow::hideIfNotActive);
    applyMode();
}

void PanelWindow::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    hide();
    m_mode = mode;
    m_deactivated.stop();
    m_sinceAutoHide.invalidate();
    setWindowFlags(flagsFor(mode));
    applyMode();
    adjustSize();
}

void PanelWindow::applyMode()
{
    const int margin = m_mode == Mode::Panel ? border : 0;
    layout()->setContentsMargins(margin, margin, margin, margin);
}

void PanelWindow::showAt(const QRect &trayGeometry, const QPoint &pointer)
{
    if (m_mode == Mode::Window) {
        present();
        return;
    }
    m_trayGeometry = trayGeometry;
    m_pointer = pointer;
    adjustSize();
    place();
    show();
    raise();
    activateWindow();
}

void PanelWindow::toggleAt(const QRect &trayGeometry, const QPoint &pointer)
{
    const bool justHid = m_sinceAutoHide.isValid() && m_sinceAutoHide.elapsed() < clickAfterAutoHideMs;
    m_sinceAutoHide.invalidate();
    if (isVisible() || justHid) {
        hide();
        return;
    }
    showAt(trayGeometry, pointer);
}

void PanelWindow::present()
{
    if (m_mode == Mode::Panel && !isVisible()) {
        showAt(QRect(), QCursor::pos());
        return;
    }
    if (!m_placedOnce) {
        // The first time, in the middle of the screen; afterwards wherever the user left it.
        m_placedOnce = true;
        adjustSize();
        if (QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    showNormal();
    raise();
    activateWindow();
}

void PanelWindow::fitContent()
{
    adjustSize();
    if (m_mode == Mode::Panel && isVisible())
        place();
}

void PanelWindow::place()
{
    QList<PanelPlacement::Screen> screens;
    for (QScreen *screen : QGuiApplication::screens())
        screens.append({screen->geometry(), screen->availableGeometry()});
    const QRect target = PanelPlacement::place(m_trayGeometry, m_pointer, screens, size());
    move(target.topLeft());
}

bool PanelWindow::event(QEvent *event)
{
    if (m_mode == Mode::Panel) {
        if (event->type() == QEvent::WindowDeactivate)
            m_deactivated.start();
        else if (event->type() == QEvent::WindowActivate)
            m_deactivated.stop();
    }
    return QWidget::event(event);
}

void PanelWindow::closeEvent(QCloseEvent *event)
{
    // Only the window manager's close button is the owner's to answer; a close the application
    // itself asks for (a quit closes every window first) goes through, or it would stop the quit.
    if (m_mode == Mode::Panel || !event->spontaneous()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    Q_EMIT closeRequested();
}

void PanelWindow::hideIfNotActive()
{
    // A tooltip, a menu or the update dialog of ours is active: keep the panel.
    if (!isVisible() || QApplication::activeWindow() || QApplication::activePopupWidget())
        return;
    hide();
    m_sinceAutoHide.start();
}

void PanelWindow::keyPressEvent(QKeyEvent *event)
{
    if (m_mode == Mode::Panel && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PanelWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_mode != Mode::Panel)
        return;
    // A hairline in the panel's cocoa, so the panel stands apart from a light desktop.
    QPainter p(this);
    p.setPen(Palette::at(Palette::cocoa(), 60.0 / 255));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
