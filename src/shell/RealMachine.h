#pragma once

#include "engine/Environment.h"

// The real machine, wired once by the application: the system clock and random source, XDG
// autostart for this executable, the user's data folder, the bank beside the executable and
// the configured chat address.
namespace RealMachine {

// readAhead: the state file as read ahead (startReadAhead), or none.
SessionEnvironment sessionEnvironment(std::shared_future<StateFile::Ahead> readAhead = {});
// Reads the state file on a thread of its own, touching nothing, while the rest starts.
std::shared_future<StateFile::Ahead> startReadAhead();
// The data folder's path as the system gives it, when Qt cannot spell it: Qt takes file names
// as UTF-8, and a path that is not would name another, look-alike folder. Empty when all is well.
QByteArray unspellableDataFolder();
// $XDG_CONFIG_HOME/pondly/settings.ini: the app's settings (the reminder), apart from the state.
QString settingsPath();

}
