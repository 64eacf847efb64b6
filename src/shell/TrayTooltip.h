#pragma once

#include <QString>

// What the tray item's tooltip says: the label's meaning in words, and what is wrong when
// something is.
namespace TrayTooltip {

struct Status
{
    int questionsLeft = 0;   // open questions of today
    bool savesFailing = false;
    bool noQuestions = false; // no question bank was found: the day cannot have questions
    bool savesSlow = false;   // a write has been on its way for seconds
    QString sync;             // where syncing stands, in words; empty while off
};

QString text(const Status &status);

}
