/*
 * Builds a warning box with two buttons of its own, runs it in a nested event loop and turns the
 * button clicked into the caller's yes or no.
 */
#include "QuitPrompt.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace QuitPrompt {

bool quitAnyway(QWidget *parent)
{
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("quitPrompt"));
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Pondly"));
    box.setText(QCoreApplication::translate("QuitPrompt", "Some answers are not saved yet"));
    QPushButton *quit = box.addButton(QCoreApplication::translate("QuitPrompt", "Quit anyway"), QMessageBox::DestructiveRole);
    quit->setObjectName(QStringLiteral("quitAnywayButton"));
    QPushButton *keep = box.addButton(QCoreApplication::translate("QuitPrompt", "Keep Pondly running"), QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("keepRunningButton"));
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    // Above the panel, which stays on top.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    // exec() returns an opaque value for custom buttons, so the clicked pointer decides; closing
    // the window counts as the escape button, hence false.
    return box.clickedButton() == quit;
}

}
