/*
 * Builds the tooltip from a plain Status value: one line about today's questions, then at most one
 * about saving and one about syncing.
 */
#include "TrayTooltip.h"

#include <QCoreApplication>

namespace TrayTooltip {

QString text(const Status &status)
{
    QString line;
    // Tested before the count, because an empty bank also leaves 0 questions and would otherwise
    // read as "done for today".
    if (status.noQuestions)
        line = QCoreApplication::translate("TrayTooltip", "Pondly — no questions found");
    else if (status.questionsLeft == 1)
        // Two keys, so that English reads right without a catalogue; both carry %n for the
        // plural forms of other languages.
        line = QCoreApplication::translate("TrayTooltip", "Pondly — %n question left today", nullptr, 1);
    else if (status.questionsLeft > 1)
        line = QCoreApplication::translate("TrayTooltip", "Pondly — %n questions left today", nullptr,
                                           status.questionsLeft);
    else
        line = QCoreApplication::translate("TrayTooltip", "Pondly — done for today");
    // Failing outranks slow: when both are set, only the failure is shown.
    if (status.savesFailing)
        line += QLatin1Char('\n') + QCoreApplication::translate("TrayTooltip", "Your answers can't be saved right now");
    else if (status.savesSlow)
        line += QLatin1Char('\n') + QCoreApplication::translate("TrayTooltip", "Saving is taking longer than usual");
    if (!status.sync.isEmpty())
        line += QLatin1Char('\n') + status.sync;
    return line;
}

}
