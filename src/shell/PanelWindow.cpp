#include "PanelWindow.h"

#include "PanelPlacement.h"
#include "X11WindowState.h"
#include "popover/widgets/Palette.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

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
    // A quit closes every window first; that close is no user's (see closeEvent).
    QCoreApplication::instance()->installEventFilter(this);
    applyMode();
}

void PanelWindow::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    // The window comes back where the user left it, not where the panel last opened.
    if (m_mode == Mode::Window && m_placedOnce)
        m_windowPosition = pos();
    hide();
    m_mode = mode;
    m_deactivated.stop();
    m_sinceAutoHide.invalidate();
    setWindowFlags(flagsFor(mode));
    // A new native window for the new kind: the window manager then meets it as it first did.
    if (QWindow *native = windowHandle())
        native->destroy();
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
    if (!isVisible())
        X11WindowState::skipTaskbar(this);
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
    } else if (m_windowPosition) {
        move(*m_windowPosition);
    }
    m_windowPosition.reset();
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

bool PanelWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        m_quitting = true;
        // A quit that another window refused leaves this one as it was.
        QTimer::singleShot(0, this, [this] { m_quitting = false; });
    }
    return QWidget::eventFilter(watched, event);
}

void PanelWindow::closeEvent(QCloseEvent *event)
{
    // The window's close button is the owner's to answer, however it comes: spontaneous from an
    // X11 window manager, as a plain close() from Qt's Wayland client. Only the closes of a quit
    // go through, or the window would stop the quit.
    if (m_mode == Mode::Panel || m_quitting) {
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
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_mode == Mode::Panel)
            hide();
        else
            Q_EMIT dismissRequested();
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
