#pragma once

#include "model/AnswerRecord.h"

#include <QList>

class QWidget;

// Asked when Quit finds answers that are not on disk yet.
namespace QuitPrompt {

// Says how many answers quitting loses. "Quit anyway" gives true, "Keep Pondly running" (the
// default) false; "Save them to a file…" writes the unsaved answers as the JSON export where the
// user picks (another disk, a USB stick) and then gives true, or asks again when that was
// cancelled or could not be written.
bool quitAnyway(const QList<AnswerRecord> &unsaved, QWidget *parent = nullptr);

}
