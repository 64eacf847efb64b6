#pragma once

#include "model/FolderLedger.h"

#include <QDateTime>
#include <QString>

class SyncController;

// Where syncing through the folder stands, in words: what the history screen and the tray's
// tooltip say. Empty while the device does not sync.
namespace SyncStatusText {

QString text(const SyncController &sync);
// The other machines by name with when each last wrote, as of now (local time): "laptop · today
// 14:32", "desktop · 3 Jan", and those silent for a month as "and 1 machine not seen since 2 Dec".
QString peersText(const SyncPeers::Summary &summary, const QDateTime &now);
// Why a folder is not taken as the sync folder, for the folder's dialog and the sync row.
QString refusalText(SyncPlace::Refusal refusal);

}
