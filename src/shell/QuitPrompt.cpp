/*
 * Runs the modal dialogue that decides whether quitting may go on while something is unsaved.
 * quitAnyway loops over ask, which turns the clicked button into a Choice, and hands a Save to
 * saveToFile. Only Quit or a file written in full ends the loop with true. Keep ends it with
 * false, and a cancelled or failed save brings the question back, so no failure by itself lets the
 * app quit.
 */
#include "QuitPrompt.h"

#include "HistoryExportFile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace QuitPrompt {

namespace {

enum class Choice { Keep, Quit, Save };

Choice ask(int unsaved, QWidget *parent)
{
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("quitPrompt"));
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Pondly"));
    box.setText(QCoreApplication::translate("QuitPrompt", "Some answers are not saved yet"));
    // Only a verdict or the day's questions can be all that is missing.
    box.setInformativeText(unsaved > 0
                               ? QCoreApplication::translate("QuitPrompt", "%n answers will be lost if you quit now.", nullptr, unsaved)
                               : QCoreApplication::translate("QuitPrompt", "What is not saved will be lost if you quit now."));
    // Stays null when the list is empty, as there is nothing to export: 0 gives two buttons, 3
    // gives three and a text that counts 3 answers.
    QPushButton *save = nullptr;
    if (unsaved > 0) {
        save = box.addButton(QCoreApplication::translate("QuitPrompt", "Save them to a file…"), QMessageBox::ActionRole);
        save->setObjectName(QStringLiteral("saveToFileButton"));
    }
    QPushButton *quit = box.addButton(QCoreApplication::translate("QuitPrompt", "Quit anyway"), QMessageBox::DestructiveRole);
    quit->setObjectName(QStringLiteral("quitAnywayButton"));
    QPushButton *keep = box.addButton(QCoreApplication::translate("QuitPrompt", "Keep Pondly running"), QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("keepRunningButton"));
    // Enter and Escape both land on the choice that loses nothing.
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    // Above the panel, which stays on top.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    if (box.clickedButton() == quit)
        return Choice::Quit;
    // The null test matters: clickedButton() can be null too, and would then equal a save button
    // that was never made.
    if (save && box.clickedButton() == save)
        return Choice::Save;
    // Whatever is not clearly Quit or Save counts as Keep.
    return Choice::Keep;
}

// Whether the answers are in the file the user chose.
bool saveToFile(const QList<AnswerRecord> &unsaved, QWidget *parent)
{
    const QString title = QCoreApplication::translate("QuitPrompt", "Save the answers that are not saved");
    const QString suggested = QDir(HistoryExportFile::startFolder())
                                  .filePath(QStringLiteral("pondly-unsaved-%1.json").arg(QDate::currentDate().toString(Qt::ISODate)));
    const QString filter = HistoryExportFile::filterOf(HistoryExport::Format::Json);
    QString path = QFileDialog::getSaveFileName(parent, title, suggested, filter);
    if (path.isEmpty())
        return false;
    // Done before writing, so that the warning below names the path that was really tried.
    path = HistoryExportFile::withSuffix(path, HistoryExport::Format::Json);
    if (HistoryExportFile::write(unsaved, path, HistoryExport::Format::Json))
        return true;
    // The text is looked up in the HistoryExportFile context; under another context its
    // translation would not be found.
    QMessageBox::warning(parent, title,
                         QCoreApplication::translate("HistoryExportFile", "Could not write %1. Nothing was saved there.")
                             .arg(QDir::toNativeSeparators(path)));
    return false;
}

}

bool quitAnyway(const QList<AnswerRecord> &unsaved, QWidget *parent)
{
    for (;;) {
        switch (ask(int(unsaved.size()), parent)) {
        case Choice::Keep:
            return false;
        case Choice::Quit:
            return true;
        case Choice::Save:
            if (saveToFile(unsaved, parent))
                return true;
            // Leaves only the switch; the endless loop around it then calls ask again with the
            // same list.
            break; // cancelled or not written: the choice again
        }
    }
}

}
