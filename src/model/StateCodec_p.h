#pragma once

#include "State.h"

#include <QByteArrayView>
#include <optional>

namespace StateCodec {
// The slow path, for the rare file whose numbers the fast parser refuses; the same rules, so
// a file reads alike whichever path it takes. Tests and the fuzz target hold the two to that.
std::optional<State> decodeWithQt(QByteArrayView json);
}
