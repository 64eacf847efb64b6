#include "DeviceFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <bit>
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

bool isMonth(QStringView month)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-(0[1-9]|1[0-2])$"));
    return shape.match(month.toString()).hasMatch();
}

QString fileName(const QString &device)
{
    return QLatin1String("pondly-") + device + QLatin1String(".json");
}

QString partName(const QString &device, const QString &month)
{
    return QLatin1String("pondly-") + device + QLatin1Char('-') + month + QLatin1String(".json");
}

QString monthOf(double date)
{
    const QDate day = QDateTime::fromMSecsSinceEpoch(ReferenceDate::toUnixMSecs(date), Qt::UTC).date();
    // Outside the years four digits write, a record still has a month every machine agrees on.
    const int year = std::clamp(day.isValid() ? day.year() : 2001, 1, 9999);
    return QStringLiteral("%1-%2").arg(year, 4, 10, QLatin1Char('0')).arg(day.isValid() ? day.month() : 1, 2, 10, QLatin1Char('0'));
}

std::optional<Name> parseName(const QString &fileName)
{
    // Only these shapes are read: a folder shared with other programs holds anything.
#define PONDLY_STEM "^pondly-([0-9a-f]{32})(?:-([0-9]{4}-(?:0[1-9]|1[0-2])))?"
    static const QRegularExpression own(QStringLiteral(PONDLY_STEM "\\.json$"));
    static const QRegularExpression copies[] = {
        // Syncthing: pondly-<id>.sync-conflict-20261221-101500-ABCDEFG.json
        QRegularExpression(QStringLiteral(PONDLY_STEM "\\.sync-conflict-[0-9]{8}-[0-9]{6}-[A-Z0-9]{7}\\.json$")),
        // Nextcloud: pondly-<id> (conflicted copy 2026-12-21 101500).json
        QRegularExpression(QStringLiteral(PONDLY_STEM " \\(conflicted copy [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{6}\\)\\.json$")),
        // Dropbox: pondly-<id> (laptop's conflicted copy 2026-12-21).json
        QRegularExpression(QStringLiteral(PONDLY_STEM " \\([^()/]+'s conflicted copy [0-9]{4}-[0-9]{2}-[0-9]{2}( \\([0-9]+\\))?\\)\\.json$")),
    };
#undef PONDLY_STEM
    if (const auto m = own.match(fileName); m.hasMatch())
        return Name{m.captured(1), m.captured(2), false};
    for (const QRegularExpression &copy : copies) {
        if (const auto m = copy.match(fileName); m.hasMatch())
            return Name{m.captured(1), m.captured(2), true};
    }
    return std::nullopt;
}

namespace {
// The device file's own members, from the unknown ones the state's reading kept.
struct Own
{
    std::optional<QString> device, name, month;
    std::optional<double> picked, written;
    QStringList replaces;
    QList<PartRef> parts;
};

QList<PartRef> partsOf(const QJsonObject &o)
{
    QList<PartRef> parts;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString digest = it.value().toString();
        // A part this version cannot name is no part of it; the rest of the head still counts.
        if (isMonth(it.key()) && digest.size() == 32)
            parts.append({it.key(), digest.toLatin1()});
    }
    return parts;
}

Own takeOwn(UnknownMembers &members)
{
    Own own;
    UnknownMembers rest;
    for (const auto &[key, value] : std::as_const(members)) {
        const QJsonDocument doc = QJsonDocument::fromJson("[" + value + "]");
        const QJsonValue v = doc.isArray() ? doc.array().at(0) : QJsonValue();
        if (key == "device" && v.isString())
            own.device = v.toString();
        else if (key == "name" && v.isString())
            own.name = v.toString();
        else if (key == "picked" && v.isDouble())
            own.picked = v.toDouble();
        else if (key == "written" && v.isDouble())
            own.written = v.toDouble();
        else if (key == "month" && v.isString())
            own.month = v.toString();
        else if (key == "parts" && v.isObject())
            own.parts = partsOf(v.toObject());
        else if (key == "replaces" && v.isArray()) {
            for (const QJsonValue &id : v.toArray()) {
                if (isDeviceId(id.toString()))
                    own.replaces.append(id.toString());
            }
        } else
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
    if (json.size() > largestFile)
        return std::nullopt;
    std::optional<StoredState> state = StateCodec::decodeStored(json);
    if (!state)
        return std::nullopt;
    Own own = takeOwn(state->extra);
    if (!own.device || !isDeviceId(*own.device) || (!expectedDevice.isEmpty() && *own.device != expectedDevice))
        return std::nullopt;
    DeviceFile file;
    file.device = *own.device;
    file.name = own.name.value_or(QString());
    file.picked = own.picked.value_or(0);
    file.written = own.written.value_or(0);
    file.replaces = std::move(own.replaces);
    file.parts = std::move(own.parts);
    file.state = std::move(*state);
    return file;
}

QByteArray encode(const DeviceFile &file)
{
    StoredState state = file.state;
    state.extra.append({QByteArrayLiteral("device"), jsonString(file.device)});
    state.extra.append({QByteArrayLiteral("name"), jsonString(file.name)});
    state.extra.append({QByteArrayLiteral("picked"), jsonNumber(file.picked)});
    if (file.written > 0)
        state.extra.append({QByteArrayLiteral("written"), jsonNumber(file.written)});
    if (!file.replaces.isEmpty()) {
        QByteArray ids = "[";
        for (const QString &id : file.replaces)
            ids += (ids.size() > 1 ? ", " : "") + jsonString(id);
        state.extra.append({QByteArrayLiteral("replaces"), ids + ']'});
    }
    // Only a head of this layout lists parts, and it always does, so that a reader knows it.
    // A long history has hundreds of months: one short line each, the month and its digest.
    if (!file.parts.isEmpty() || file.state.history.isEmpty()) {
        QByteArray parts = "{";
        for (const PartRef &p : file.parts) {
            parts += parts.size() > 1 ? ",\n    " : "\n    ";
            parts += jsonString(p.month) + ": \"" + p.digest + '"';
        }
        state.extra.append({QByteArrayLiteral("parts"), parts + (file.parts.isEmpty() ? "}" : "\n  }")});
    }
    std::stable_sort(state.extra.begin(), state.extra.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return StateCodec::encode(state);
}

std::optional<Part> decodePart(QByteArrayView json, const QString &expectedDevice, const QString &expectedMonth)
{
    if (json.size() > largestFile)
        return std::nullopt;
    std::optional<StoredState> state = StateCodec::decodeHistory(json);
    if (!state)
        return std::nullopt;
    Own own = takeOwn(state->extra);
    if (!own.device || !isDeviceId(*own.device) || (!expectedDevice.isEmpty() && *own.device != expectedDevice)
        || !own.month || !isMonth(*own.month) || (!expectedMonth.isEmpty() && *own.month != expectedMonth))
        return std::nullopt;
    return Part{*own.device, *own.month, std::move(state->history)};
}

QByteArray encodePart(const Part &part)
{
    const UnknownMembers members{{QByteArrayLiteral("device"), jsonString(part.device)},
                                 {QByteArrayLiteral("month"), jsonString(part.month)}};
    return StateCodec::encodeHistory(part.records, members);
}

QByteArray digest(QByteArrayView bytes)
{
    // 128 bits tell a part's versions apart; the head lists hundreds of them.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).left(16).toHex();
}

QMap<QString, RecordList> byMonth(const RecordList &history)
{
    QMap<QString, RecordList> months;
    // Records come mostly in date order: a month's name is made once per run of it.
    QString month;
    RecordList *into = nullptr;
    double runStart = 0, runEnd = -1;
    history.forEach([&](const StoredRecord &r) {
        if (!into || !(r.date() >= runStart && r.date() < runEnd)) {
            month = monthOf(r.date());
            into = &months[month];
            const QDate first = QDate::fromString(month + QLatin1String("-01"), Qt::ISODate);
            runStart = ReferenceDate::fromUnixMSecs(QDateTime(first, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
            runEnd = ReferenceDate::fromUnixMSecs(QDateTime(first.addMonths(1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
        }
        into->append(r);
    });
    return months;
}

quint64 fingerprint(const RecordList &records)
{
    // A record changes only by its verdict once it is made; its texts are its id and date's.
    quint64 h = 1469598103934665603ULL ^ quint64(records.size());
    const auto mix = [&h](quint64 v) {
        h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h *= 1099511628211ULL;
    };
    records.forEach([&](const StoredRecord &r) {
        mix(qHash(r.id(), 0));
        mix(std::bit_cast<quint64>(r.date()));
        mix(quint64(r.verdict()) | (r.verdictDate() ? 16 : 0) | (quint64(r.unknownMembers().size()) << 8));
        mix(std::bit_cast<quint64>(r.verdictDate().value_or(0)));
        mix(qHash(r.device(), 0));
        mix(quint64(r.answerJson().size()));
    });
    return h;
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

bool claimedByAnother(const QString &nameOnDisk, const RecordList &onDisk, const QString &ownName,
                      const RecordList &ownHistory)
{
    if (nameOnDisk != ownName)
        return true;
    if (onDisk.isEmpty())
        return false;
    QHash<QString, QList<double>> mine;
    ownHistory.forEach([&mine](const StoredRecord &r) { mine[r.id()].append(r.date()); });
    bool foreign = false;
    onDisk.forEach([&](const StoredRecord &r) {
        foreign = foreign || !mine.value(r.id()).contains(r.date());
    });
    return foreign;
}

namespace HistoryMerge {

const StoredRecord &laterVerdict(const StoredRecord &a, const StoredRecord &b)
{
    const double da = a.verdictDate().value_or(-INFINITY);
    const double db = b.verdictDate().value_or(-INFINITY);
    if (da != db)
        return da > db ? a : b;
    return b.verdict() > a.verdict() ? b : a;
}

RecordList merge(const RecordList &held, const RecordList &incoming, const QString &incomingDevice,
                 const QString &ownDevice, bool *changed)
{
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
    double newestHeld = -INFINITY;
    for (qsizetype i = 0; i < held.size(); ++i) {
        const double date = held.at(i).date();
        newestHeld = std::max(newestHeld, date);
        if (date >= earliest && date <= latest)
            byId[held.at(i).id()].append(i);
    }
    // An answer as this machine holds it: its author named, none when that is this machine.
    const auto tagged = [&](const StoredRecord &r) {
        StoredRecord in = r;
        if (in.device().isEmpty() && incomingDevice != ownDevice)
            in.setDevice(incomingDevice);
        if (in.device() == ownDevice)
            in.setDevice(QString());
        return in;
    };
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
                const StoredRecord in = tagged(r);
                const StoredRecord &winner = laterVerdict(mine, in);
                if (&winner == &in && (in.verdict() != mine.verdict() || in.verdictDate() != mine.verdictDate())) {
                    verdicts.setVerdict(i, in.verdict(), in.verdictDate());
                    any = true;
                }
                return;
            }
        }
        QList<double> &dates = freshDates[r.id()];
        if (dates.contains(r.date()))
            return;
        dates.append(r.date());
        fresh.push_back(tagged(r));
    });
    if (changed)
        *changed = any || !fresh.empty();
    if (fresh.empty())
        return verdicts;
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
        while (j < fresh.size() && fresh[j].date() < verdicts.at(i).date())
            out.append(std::move(fresh[j++]));
        out.append(verdicts.at(i));
    }
    while (j < fresh.size())
        out.append(std::move(fresh[j++]));
    return out;
}

} // namespace HistoryMerge
