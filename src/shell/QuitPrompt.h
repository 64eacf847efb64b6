#pragma once

class QWidget;

// Asked when Quit finds answers that are not on disk yet.
namespace QuitPrompt {

// "Quit anyway" gives true, "Keep Pondly running" (the default) false.
bool quitAnyway(QWidget *parent = nullptr);

}
