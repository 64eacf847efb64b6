#pragma once

#include <QString>

class Store;

// Where syncing through the folder stands, in words: what the history screen and the tray's
// tooltip say. Empty while the device does not sync.
namespace SyncStatusText {

QString text(const Store &store);

}
