#pragma once

#include "State.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// Strict JSON form of the records: every member required with its exact JSON type,
// unknown members ignored, and any failure anywhere fails the whole document.
namespace StateCodec {

std::optional<State> decode(QByteArrayView json);

// The same for a text followed by parserPadding bytes that are not part of it (as StateFile
// reads the file): the parser may read ahead into them, so it works where the text lies
// instead of first copying all of it.
inline constexpr qsizetype parserPadding = 64;
std::optional<State> decodePadded(QByteArrayView textAndPadding);

// Pretty-printed with sorted member names; dates in the shortest form that reads back
// to the same double.
QByteArray encode(const State &state);

}
