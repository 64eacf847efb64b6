#pragma once

#include "StateCodec.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

// One machine's file in a folder that a sync tool keeps: its own answers and its day, written
// by that machine alone, so a sync tool never sees two writers of one file.
struct DeviceFile
{
    QString device; // 32 lowercase hex digits
    QString name;   // the machine's host name, for people
    double picked = 0; // when today's questions were picked, seconds since 2001
    StoredState state; // its history holds this device's records only
};

namespace DeviceFiles {

inline constexpr qint64 largestFile = 64 * 1024 * 1024;

bool isDeviceId(QStringView id);
// "pondly-<device>.json".
QString fileName(const QString &device);

// What a name in the folder is: a device's file or a sync tool's conflict copy of one
// (Syncthing, Nextcloud, Dropbox); nothing for any other name.
struct Name
{
    QString device;
    bool conflictCopy = false;
};
std::optional<Name> parseName(const QString &fileName);

// Nothing when the bytes are not a device file: the state file's rules, plus its device, name
// and picked members (the device must agree with expectedDevice when that is given).
std::optional<DeviceFile> decode(QByteArrayView json, const QString &expectedDevice = {});
QByteArray encode(const DeviceFile &file);

}

// One day across machines: the questions every device shows and which of them are answered.
namespace SharedDay {

struct Day
{
    QString day;
    QList<Question> today;
    QStringList answeredToday;
    double picked = 0;
};

// What this device shows for its day: its own questions once it has answered one of them itself;
// before that, those of the device that picked them earliest for the same day (its own when it
// picked first). Answered are the questions answered on any device for that day.
Day shared(const Day &own, bool answeredHere, const QList<DeviceFile> &others);

}

// Whether this device's file on disk was written by another machine with the same id (a home
// folder copied to a new computer): another name, or answers this device never had.
bool claimedByAnother(const DeviceFile &onDisk, const QString &ownName, const RecordList &ownHistory);

// How answers from several machines become one history.
namespace HistoryMerge {

// The one of two copies of the same answer (id and date alike) whose verdict counts: the later
// verdictDate, a verdict with a date over one without, and on a tie the greater device id.
const StoredRecord &laterVerdict(const StoredRecord &a, const QString &deviceA, const StoredRecord &b,
                                 const QString &deviceB);

// The union of `held` and `incoming` (each oldest first), oldest first, records of the same date
// in the order held first; nothing is ever dropped. Records already held keep their place and
// take the incoming verdict only when it is later. changed: whether anything differs from held.
RecordList merge(const RecordList &held, const RecordList &incoming, const QString &incomingDevice,
                 const QString &ownDevice, bool *changed = nullptr);

}
