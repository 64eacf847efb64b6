#pragma once

#include "engine/Environment.h"

// The real machine, wired once by the application: the system clock and random source, XDG
// autostart for this executable, the user's data folder, the bank beside the executable and
// the configured chat address.
namespace RealMachine {

StoreEnvironment storeEnvironment();
// $XDG_CONFIG_HOME/pondly/settings.ini: the app's settings (the reminder), apart from the state.
QString settingsPath();

}
