#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <optional>

// The window the panel lives in. As a panel it is frameless, placed against the tray icon and
// closed by Escape or when Pondly loses focus. Without a tray it is a small ordinary window
// without a maximise button, whose close button is the owner's to answer (closeRequested).
class PanelWindow : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { Panel, Window };

    PanelWindow(QWidget *content, Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    // Between panel and window as a tray host comes and goes; hides the window. The content
    // stays, with all it holds.
    void setMode(Mode mode);
    QWidget *content() const { return m_content; }

    // Opens against the tray icon's geometry, or the pointer when the geometry is empty.
    void showAt(const QRect &trayGeometry, const QPoint &pointer);
    // A click on the tray item: closes an open panel, else opens it.
    void toggleAt(const QRect &trayGeometry, const QPoint &pointer);
    // Brings the window (or the panel, under the pointer) to the front.
    void present();

public Q_SLOTS:
    // The content's height follows what it shows; keep the panel against its anchor.
    void fitContent();

Q_SIGNALS:
    // The window manager's close button (or Alt+F4) on the window; it stays open until the
    // owner hides it.
    void closeRequested();
    // Escape on the window: the owner closes it where something else brings it back.
    void dismissRequested();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyMode();
    void place();
    void hideIfNotActive();

    QWidget *m_content;
    Mode m_mode;
    QRect m_trayGeometry;
    QPoint m_pointer;
    QTimer m_deactivated;
    QElapsedTimer m_sinceAutoHide;
    bool m_placedOnce = false;
    bool m_quitting = false;
    // Where the user had the window when the panel took its place.
    std::optional<QPoint> m_windowPosition;
};
