#pragma once

class QWidget;

// What X11 window managers and taskbars read of a window and Qt has no word for.
namespace X11WindowState {

// _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER on a window about to be mapped: the
// tray's panel is no window of its own, so no taskbar (tint2, LXQt's) shows it as a task.
// Qt keeps the states it finds when it maps the window. Nothing elsewhere than on xcb.
void skipTaskbar(QWidget *window);

}
