#pragma once

#include "State.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// Strict JSON form of the records: every member required with its exact JSON type,
// unknown members ignored, and any failure anywhere fails the whole document.
namespace StateCodec {

std::optional<State> decode(QByteArrayView json);

// Pretty-printed with sorted member names; dates in the shortest form that reads back
// to the same double.
QByteArray encode(const State &state);

}
