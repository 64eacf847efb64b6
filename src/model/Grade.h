#pragma once

#include "AnswerRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace GradeJson {
// Longest text a grade keeps, in characters, as the reply's check allows.
inline constexpr qsizetype maxText = 500;
// The record's member as the state file writes it: one object with its names sorted.
QByteArray encode(const Grade &grade);
// A member that is not such an object (a hand edit, a newer version's) reads as nothing.
std::optional<Grade> decode(QByteArrayView json);
}
