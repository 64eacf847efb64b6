#pragma once

// How long leaving Pondly waits for its saves, in all: the write in progress, the changes made
// while it ran, and one more try of a save that failed. Quit, a logout (the session manager's
// commitData), SIGTERM, SIGHUP, SIGINT and a display that goes away all wait this once, as the
// Store goes or just before; nothing after it waits again. Past it the process ends: the file on
// disk stays whole, and what was not written yet is lost.
inline constexpr int quitBoundMs = 5000;
