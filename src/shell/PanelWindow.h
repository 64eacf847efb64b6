#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>

// The window the panel lives in. In Panel mode it is frameless, placed against the tray icon and
// closed by Escape or when Pondly loses focus; in Window mode (no tray, or a desktop where a
// frameless window cannot be placed) it is a small ordinary window.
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

protected:
    bool event(QEvent *event) override;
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
};
