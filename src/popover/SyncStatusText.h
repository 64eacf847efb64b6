#pragma once

#include <QString>

class SyncController;

// Where syncing through the folder stands, in words: what the history screen and the tray's
// tooltip say. Empty while the device does not sync.
namespace SyncStatusText {

QString text(const SyncController &sync);

}
