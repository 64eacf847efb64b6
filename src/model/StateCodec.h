#pragma once

#include "State.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <optional>
#include <vector>

// Strict JSON form of the records: every member required with its exact JSON type,
// unknown members ignored, and any failure anywhere fails the whole document.
namespace StateCodec {

std::optional<State> decode(QByteArrayView json);

// The same for a text followed by parserPadding bytes that are not part of it (as StateFile
// reads the file): the parser may read ahead into them, so it works where the text lies
// instead of first copying all of it.
inline constexpr qsizetype parserPadding = 64;
std::optional<State> decodePadded(QByteArrayView textAndPadding);

// What a start needs before the history's texts: the rest of the state, the history's size,
// each answered id with the date of its first record, and the last record. Everything but the
// records' texts (and members nobody reads) is checked as decode checks it; what the head
// refuses, decode refuses. Only when checkedWhole can decoding the same bytes not fail.
struct StateHead
{
    State state;                  // its history stays empty unless historyDecoded
    bool historyDecoded = false;  // the rare file Qt's reader takes is decoded whole at once
    bool checkedWhole = false;    // the whole document was checked, texts and all
    qsizetype historyCount = 0;
    QHash<QString, double> firstDates; // by id: the date of its first record in the file
    std::optional<AnswerRecord> lastRecord;
};
std::optional<StateHead> decodeHead(QByteArrayView json);
std::optional<StateHead> decodeHeadPadded(QByteArrayView textAndPadding);

// Pretty-printed with sorted member names; dates in the shortest form that reads back
// to the same double.
QByteArray encode(const State &state);

// What encode gives with the records before first left out, so that a save can take their
// bytes from the file it wrote before: bytes is everything before the history's records up
// to historyStart, then records first.. up to historyEnd, then the rest. The records of
// encode(state) lie between the same two pieces, and each is the same bytes wherever it lies.
struct Encoded
{
    QByteArray bytes; // empty when the state cannot be encoded
    qsizetype historyStart = 0;
    qsizetype historyEnd = 0;
    // Where each record from first on ends, counted from historyStart.
    std::vector<qint64> recordEnds;
};
Encoded encodeFrom(const State &state, qsizetype first);

}
