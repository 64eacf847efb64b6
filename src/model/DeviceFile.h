#pragma once

#include "StateCodec.h"

#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// One of a machine's parts as its head lists it: the month ("yyyy-mm") and the first 128 bits
// of the SHA-256 of the part's bytes, in hex.
struct PartRef
{
    QString month;
    QByteArray digest;
    friend bool operator==(const PartRef &, const PartRef &) = default;
};

// One machine's head in a folder that a sync tool keeps, "pondly-<device>.json": its day, its
// name and its parts; written by that machine alone, so a sync tool never sees two writers of
// one file. Every record the machine holds is in its parts, "pondly-<device>-<yyyy-mm>.json",
// one per month of the records' dates, so an answer rewrites a head and one month's part.
// A head of the older layout holds that machine's own answers in its history instead.
struct DeviceFile
{
    QString device; // 32 lowercase hex digits
    QString name;   // the machine's host name, for people
    double picked = 0; // when today's questions were picked, seconds since 2001
    double written = 0; // when the machine last wrote it, seconds since 2001; 0: not said
    QStringList replaces; // the ids this machine had before it took a new one
    QList<PartRef> parts;
    StoredState state; // the day; its history empty but in a head of the older layout
};

namespace DeviceFiles {

inline constexpr qint64 largestFile = 64 * 1024 * 1024;

bool isDeviceId(QStringView id);
bool isMonth(QStringView month);
// "pondly-<device>.json", the head.
QString fileName(const QString &device);
// "pondly-<device>-<yyyy-mm>.json", a month's part.
QString partName(const QString &device, const QString &month);
// The month of a record's date, in UTC, so that it is the same on every machine.
QString monthOf(double date);

// What a name in the folder is: a device's head or part, or a sync tool's conflict copy of one
// (Syncthing, Nextcloud, Dropbox); nothing for any other name.
struct Name
{
    QString device;
    QString month; // empty for a head
    bool conflictCopy = false;
    bool isPart() const { return !month.isEmpty(); }
};
std::optional<Name> parseName(const QString &fileName);

// Nothing when the bytes are not a head: the state file's rules, plus its device, name,
// picked, written, replaces and parts members (the device must agree with expectedDevice when
// that is given).
std::optional<DeviceFile> decode(QByteArrayView json, const QString &expectedDevice = {});
QByteArray encode(const DeviceFile &file);

// One month of a machine's records, as its part holds them.
struct Part
{
    QString device;
    QString month;
    RecordList records;
};
// Nothing when the bytes are not that device's part of that month (either checked when given).
std::optional<Part> decodePart(QByteArrayView json, const QString &expectedDevice = {},
                               const QString &expectedMonth = {});
QByteArray encodePart(const Part &part);
QByteArray digest(QByteArrayView bytes);

// The records by month of their dates, each month's in the history's order.
QMap<QString, RecordList> byMonth(const RecordList &history);
// Tells a month's records apart from any other set of them: what the part written from them
// depends on, without writing it.
quint64 fingerprint(const RecordList &records);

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

// Whether one of this device's files on disk was written by another machine with the same id (a
// home folder copied to a new computer): another name in it, or answers this device never had.
bool claimedByAnother(const QString &nameOnDisk, const RecordList &onDisk, const QString &ownName,
                      const RecordList &ownHistory);

// How answers from several machines become one history.
namespace HistoryMerge {

// The one of two copies of the same answer (id and date alike) whose verdict counts: the later
// verdictDate, a verdict with a date over one without; on equal dates the greater verdict
// (missed, partly, right, none, in that order), so that every machine settles alike whatever
// order the copies came in and whoever relayed them: a tie between a held copy and one from
// another machine's file is the same tie on every machine.
const StoredRecord &laterVerdict(const StoredRecord &a, const StoredRecord &b);

// The union of `held` and `incoming` (each oldest first), oldest first, records of the same date
// in the order held first; nothing is ever dropped. Records already held keep their place and
// take the incoming verdict only when it is later. changed: whether anything differs from held.
RecordList merge(const RecordList &held, const RecordList &incoming, const QString &incomingDevice,
                 const QString &ownDevice, bool *changed = nullptr);

}
