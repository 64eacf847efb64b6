/*
 * Translates device files between JSON and memory, and combines what several machines hold into
 * one day and one history. Decoding lets StateCodec read the state and then takes the device's own
 * members out of those it did not know; encoding adds them back under the same names, so both
 * sides must change together. The combining functions work on decoded values and return new ones,
 * without touching the disk. They identify an answer by its id together with its date, since one
 * question can be answered on several days.
 */
#include "DeviceFile.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace DeviceFiles {

// Uppercase digits are refused. The patterns in parseName() accept the same 32 characters, so an
// id from a file name and one from inside the file can be compared as plain text.
bool isDeviceId(QStringView id)
{
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
}

QString fileName(const QString &device)
{
    return QLatin1String("pondly-") + device + QLatin1String(".json");
}

std::optional<Name> parseName(const QString &fileName)
{
    // Only these shapes are read: a folder shared with other programs holds anything.
    static const QRegularExpression own(QStringLiteral("^pondly-([0-9a-f]{32})\\.json$"));
    // Each pattern captures the id as its first group, which the loop below relies on; a pattern
    // added here has to do the same.
    static const QRegularExpression copies[] = {
        // Syncthing: pondly-<id>.sync-conflict-20261221-101500-ABCDEFG.json
        QRegularExpression(QStringLiteral("^pondly-([0-9a-f]{32})\\.sync-conflict-[0-9]{8}-[0-9]{6}-[A-Z0-9]{7}\\.json$")),
        // Nextcloud: pondly-<id> (conflicted copy 2026-12-21 101500).json
        QRegularExpression(QStringLiteral("^pondly-([0-9a-f]{32}) \\(conflicted copy [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{6}\\)\\.json$")),
        // Dropbox: pondly-<id> (laptop's conflicted copy 2026-12-21).json
        QRegularExpression(QStringLiteral("^pondly-([0-9a-f]{32}) \\([^()/]+'s conflicted copy [0-9]{4}-[0-9]{2}-[0-9]{2}( \\([0-9]+\\))?\\)\\.json$")),
    };
    if (const auto m = own.match(fileName); m.hasMatch())
        return Name{m.captured(1), false};
    for (const QRegularExpression &copy : copies) {
        if (const auto m = copy.match(fileName); m.hasMatch())
            return Name{m.captured(1), true};
    }
    return std::nullopt;
}

namespace {
// The device file's own members, from the unknown ones the state's reading kept.
struct Own
{
    std::optional<QString> device, name;
    std::optional<double> picked;
};

// Moves the three members out of the list, so that encode() can add them without writing them
// twice. A member of the wrong type is not taken: a device given as a number makes decode() refuse
// the file.
Own takeOwn(UnknownMembers &members)
{
    Own own;
    UnknownMembers rest;
    for (const auto &[key, value] : std::as_const(members)) {
        // The value is wrapped in an array because a JSON document has an array or an object at
        // its top: 5 is parsed as [5] and read back as element 0.
        const QJsonDocument doc = QJsonDocument::fromJson("[" + value + "]");
        const QJsonValue v = doc.isArray() ? doc.array().at(0) : QJsonValue();
        if (key == "device" && v.isString())
            own.device = v.toString();
        else if (key == "name" && v.isString())
            own.name = v.toString();
        else if (key == "picked" && v.isDouble())
            own.picked = v.toDouble();
        else
            rest.append({key, value});
    }
    members = std::move(rest);
    return own;
}

QByteArray jsonString(const QString &s)
{
    return '"' + JsonText::escaped(s) + '"';
}

// to_chars() writes the shortest text that reads back as the same double, whatever the locale, and
// 32 characters are ample for it. JSON has no infinity or NaN, so these become 0.
QByteArray jsonNumber(double d)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::isfinite(d) ? d : 0.0);
    return QByteArray(buf, res.ptr - buf);
}
} // namespace

std::optional<DeviceFile> decode(QByteArrayView json, const QString &expectedDevice)
{
    // The size is tested before any parsing, so an oversized file costs no more than this
    // comparison.
    if (json.size() > largestFile)
        return std::nullopt;
    std::optional<StoredState> state = StateCodec::decodeStored(json);
    if (!state)
        return std::nullopt;
    Own own = takeOwn(state->extra);
    // The device member is required even when no id is expected. When one is given, a file whose
    // contents name another device is refused.
    if (!own.device || !isDeviceId(*own.device) || (!expectedDevice.isEmpty() && *own.device != expectedDevice))
        return std::nullopt;
    DeviceFile file;
    file.device = *own.device;
    file.name = own.name.value_or(QString());
    file.picked = own.picked.value_or(0);
    file.state = std::move(*state);
    return file;
}

QByteArray encode(const DeviceFile &file)
{
    StoredState state = file.state;
    state.extra.append({QByteArrayLiteral("device"), jsonString(file.device)});
    state.extra.append({QByteArrayLiteral("name"), jsonString(file.name)});
    state.extra.append({QByteArrayLiteral("picked"), jsonNumber(file.picked)});
    // Sorting by key gives the extra members an order that does not depend on where the three were
    // appended.
    std::stable_sort(state.extra.begin(), state.extra.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return StateCodec::encode(state);
}

} // namespace DeviceFiles

namespace SharedDay {

Day shared(const Day &own, bool answeredHere, const QList<DeviceFile> &others)
{
    Day out = own;
    // Once this device has answered, its questions no longer change under the user; the answered
    // ids are still collected from everyone below.
    if (!answeredHere) {
        for (const DeviceFile &f : others) {
            if (f.state.day != own.day || f.state.today.isEmpty())
                continue;
            // out.picked is the earliest so far, not always our own. With 500 here and 400 and 300
            // elsewhere, 400 replaces 500 and then 300 replaces 400. An equal time changes nothing
            // unless our list is empty, in which case any list for the day is taken.
            if (f.picked < out.picked || out.today.isEmpty()) {
                out.today = f.state.today;
                out.picked = f.picked;
            }
        }
    }
    for (const DeviceFile &f : others) {
        if (f.state.day != own.day)
            continue;
        for (const QString &id : f.state.answeredToday) {
            // Our own ids keep their place at the front, and each new one is appended once,
            // however many devices report it.
            if (!out.answeredToday.contains(id))
                out.answeredToday.append(id);
        }
    }
    return out;
}

}

bool claimedByAnother(const DeviceFile &onDisk, const QString &ownName, const RecordList &ownHistory)
{
    if (onDisk.name != ownName)
        return true;
    // One id can have several dates, so each id maps to a list of them.
    QHash<QString, QList<double>> mine;
    ownHistory.forEach([&mine](const StoredRecord &r) { mine[r.id()].append(r.date()); });
    bool foreign = false;
    onDisk.state.history.forEach([&](const StoredRecord &r) {
        // An unknown id yields an empty list and so counts as foreign. The reverse is no sign of
        // another machine: our history may hold answers that the file does not have yet. Verdicts
        // are not compared.
        foreign = foreign || !mine.value(r.id()).contains(r.date());
    });
    return foreign;
}

namespace HistoryMerge {

// Returns a reference to one of its arguments, which merge() uses to see who won, so both must
// outlive the result. A missing date counts as minus infinity and loses to any real one. The
// device ids settle a tie the same way whichever copy comes first, so two machines merging each
// other's answers agree.
const StoredRecord &laterVerdict(const StoredRecord &a, const QString &deviceA, const StoredRecord &b,
                                 const QString &deviceB)
{
    const double da = a.verdictDate().value_or(-INFINITY);
    const double db = b.verdictDate().value_or(-INFINITY);
    if (da != db)
        return da > db ? a : b;
    return deviceB > deviceA ? b : a;
}

RecordList merge(const RecordList &held, const RecordList &incoming, const QString &incomingDevice,
                 const QString &ownDevice, bool *changed)
{
    // Set before the early return, so that an empty incoming list reports no change.
    if (changed)
        *changed = false;
    if (incoming.isEmpty())
        return held;
    // Only a held answer dated among the incoming ones can be one of them: a few new answers
    // into a long history look up those few, not the whole history.
    double earliest = incoming.at(0).date();
    double latest = earliest;
    incoming.forEach([&](const StoredRecord &r) {
        earliest = std::min(earliest, r.date());
        latest = std::max(latest, r.date());
    });
    // Where each held answer of those dates is, by id and date; and the newest held date.
    QHash<QString, QList<qsizetype>> byId;
    // Stays at minus infinity when nothing is held, and then all new answers take the append path
    // near the end.
    double newestHeld = -INFINITY;
    for (qsizetype i = 0; i < held.size(); ++i) {
        const double date = held.at(i).date();
        newestHeld = std::max(newestHeld, date);
        if (date >= earliest && date <= latest)
            byId[held.at(i).id()].append(i);
    }
    // A held record without a device is this device's own.
    const auto deviceOf = [&ownDevice](const StoredRecord &r) { return r.device().isEmpty() ? ownDevice : r.device(); };

    // The positions in byId were taken from held and are used on this copy. They stay valid
    // because nothing is inserted until every incoming record has been looked at.
    RecordList verdicts = held;
    std::vector<StoredRecord> fresh;
    QHash<QString, QList<double>> freshDates; // the same answer twice in what came in counts once
    bool any = false;
    incoming.forEach([&](const StoredRecord &r) {
        const auto it = byId.constFind(r.id());
        if (it != byId.cend()) {
            for (const qsizetype i : *it) {
                const StoredRecord &mine = verdicts.at(i);
                if (!mine.sameAnswerAs(r))
                    continue;
                // A record without a device belongs to whoever sent it, while here an empty device
                // means our own. On A, reading from B, an empty device becomes B, and A becomes
                // empty. The copy for fresh below gets the same treatment.
                StoredRecord in = r;
                if (in.device().isEmpty() && incomingDevice != ownDevice)
                    in.setDevice(incomingDevice);
                if (in.device() == ownDevice)
                    in.setDevice(QString());
                const StoredRecord &winner = laterVerdict(mine, deviceOf(mine), in, deviceOf(in));
                // Comparing addresses tells which copy won. The values are compared too, so
                // merging the same file again reports no change.
                if (&winner == &in && (in.verdict() != mine.verdict() || in.verdictDate() != mine.verdictDate())) {
                    verdicts.setVerdict(i, in.verdict(), in.verdictDate());
                    any = true;
                }
                // Leaves the lambda for this record only, not merge(). An answer already held
                // never reaches fresh, whoever's verdict won.
                return;
            }
        }
        QList<double> &dates = freshDates[r.id()];
        if (dates.contains(r.date()))
            return;
        dates.append(r.date());
        StoredRecord in = r;
        if (in.device().isEmpty() && incomingDevice != ownDevice)
            in.setDevice(incomingDevice);
        if (in.device() == ownDevice)
            in.setDevice(QString());
        fresh.push_back(std::move(in));
    });
    if (changed)
        *changed = any || !fresh.empty();
    if (fresh.empty())
        return verdicts;
    // Once sorted, the first new answer is the oldest, so comparing it alone with the newest held
    // date decides whether all can be appended.
    std::stable_sort(fresh.begin(), fresh.end(), [](const StoredRecord &a, const StoredRecord &b) { return a.date() < b.date(); });
    // None held is newer than the new ones: they go at the end, and the held stay as they are.
    if (!(fresh.front().date() < newestHeld)) {
        for (StoredRecord &r : fresh)
            verdicts.append(std::move(r));
        return verdicts;
    }
    // Both are oldest first: one pass puts each new answer after every held one of its date or before.
    RecordList out;
    out.reserve(verdicts.size() + qsizetype(fresh.size()));
    size_t j = 0;
    for (qsizetype i = 0; i < verdicts.size(); ++i) {
        // The strict comparison puts held answers first on equal dates. Held 10 and 20 with new 10
        // and 15 give held 10, new 10, new 15, held 20.
        while (j < fresh.size() && fresh[j].date() < verdicts.at(i).date())
            out.append(std::move(fresh[j++]));
        out.append(verdicts.at(i));
    }
    // What remains is no older than the last held answer.
    while (j < fresh.size())
        out.append(std::move(fresh[j++]));
    return out;
}

} // namespace HistoryMerge
