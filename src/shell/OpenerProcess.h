#pragma once

#include <QString>
#include <functional>

// Runs a URL opener such as xdg-open, watched for a few seconds: failing to start, crashing or
// exiting non-zero in that time counts as a failure; still running then counts as handed over.
// The opener runs in a session of its own with no pipes to Pondly, and it is never killed:
// the browser it starts outlives Pondly.
namespace OpenerProcess {

inline constexpr int watchMs = 5000;

// done is called once, on this thread, with whether the opener succeeded.
void start(const QString &program, const QString &argument, std::function<void(bool ok)> done,
           int watchForMs = watchMs);

}
