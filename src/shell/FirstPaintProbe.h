#pragma once

#include <QCommandLineParser>

class PondlyApp;

// What make bench reads from a start of the app, in a bench build only (PONDLY_BUILD_BENCH):
// the shipped app has neither the options nor the probe.
//   --bench-first-paint   prints "first-paint <steady_clock ns>" once the panel's first paint
//                         is flushed, then hides the panel; the app runs on as usual.
//   --bench-paint-stall   the same print, the panel left open, then watches a 1 ms timer on
//                         the GUI thread for 3 s and prints "paint-stall <worst lateness ns>".
namespace FirstPaintProbe {

#ifdef PONDLY_FIRST_PAINT_PROBE
void describe(QCommandLineParser &parser);
// Shows the panel and watches it when an option asks for it.
void attach(const QCommandLineParser &parser, PondlyApp &app);
#else
inline void describe(QCommandLineParser &) {}
inline void attach(const QCommandLineParser &, PondlyApp &) {}
#endif

}
