#pragma once

#include "RecordList.h"
#include "State.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <functional>
#include <optional>
#include <vector>

// The state as memory keeps it: the records' texts as the file holds them.
struct StoredState
{
    QString day;
    QList<Question> today;
    QStringList answeredToday;
    RecordList history;
    UnknownMembers extra; // the file's members this version does not know
};

// Strict JSON form of the records: every member required with its exact JSON type,
// unknown members ignored, and any failure anywhere fails the whole document.
namespace StateCodec {

std::optional<State> decode(QByteArrayView json);
std::optional<StoredState> decodeStored(QByteArrayView json);

// The same for a text followed by parserPadding bytes that are not part of it (as StateFile
// reads the file): the parser may read ahead into them, so it works where the text lies
// instead of first copying all of it.
inline constexpr qsizetype parserPadding = 64;
std::optional<State> decodePadded(QByteArrayView textAndPadding);
std::optional<StoredState> decodeStoredPadded(QByteArrayView textAndPadding);

// What a start needs before the history's texts: the rest of the state, the history's size,
// each answered id with the date of its first record, and the last record. Everything but the
// records' texts (and members nobody reads) is checked as decode checks it; what the head
// refuses, decode refuses. Only when checkedWhole can decoding the same bytes not fail.
struct StateHead
{
    StoredState state;            // its history stays empty unless historyDecoded
    bool historyDecoded = false;  // the rare file Qt's reader takes is decoded whole at once
    bool checkedWhole = false;    // the whole document was checked, texts and all
    qsizetype historyCount = 0;
    QHash<QString, double> firstDates; // by id: the date of its first record in the file
    std::optional<StoredRecord> lastRecord;
};
std::optional<StateHead> decodeHead(QByteArrayView json);
std::optional<StateHead> decodeHeadPadded(QByteArrayView textAndPadding);

// Pretty-printed with sorted member names; dates in the shortest form that reads back
// to the same double.
QByteArray encode(const StoredState &state);
QByteArray encode(const State &state);

// A document of records alone: an object whose "history" holds them as the state file writes
// them, beside members (sorted by name) the caller gives; its reading takes those back as the
// state's extra members, and refuses what the state file's rules refuse in a record.
QByteArray encodeHistory(const RecordList &history, const UnknownMembers &members);
std::optional<StoredState> decodeHistory(QByteArrayView json);
// The same bytes, handed to put in blocks of at least blockSize (the last one may be shorter) as
// they are made, through buffer, whose room is kept for the next call. False when the state
// cannot be encoded or put refused a block; what was put before then is no state.
bool encodeStreamed(const StoredState &state, QByteArray &buffer, qsizetype blockSize,
                    const std::function<bool(QByteArrayView)> &put);

}
