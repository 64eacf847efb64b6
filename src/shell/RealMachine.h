#pragma once

#include "engine/Environment.h"

// The real machine, wired once by the application: the system clock and random source, XDG
// autostart for this executable, the user's data folder, the bank beside the executable and
// the configured chat address.
namespace RealMachine {

StoreEnvironment storeEnvironment();

}
