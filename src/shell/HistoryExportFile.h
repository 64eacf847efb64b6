#pragma once

#include "model/AnswerRecord.h"
#include "model/HistoryExport.h"

#include <QList>
#include <QString>
#include <QStringList>

class History;
class QWidget;

// Saving the history from the panel's "Export…": the save dialog's choices and the write itself.
namespace HistoryExportFile {

// The dialog's filters, Markdown first, and the format a chosen filter stands for.
QStringList filters();
HistoryExport::Format formatOf(const QString &filter);
// The path with the format's extension when the user typed none.
QString withSuffix(const QString &path, HistoryExport::Format format);

// Through a temporary file beside it and a rename: a failed write leaves nothing behind.
bool write(const QList<AnswerRecord> &history, const QString &path, HistoryExport::Format format);

// Asks where (the Documents folder suggested, Markdown first), writes every answer there (once
// the start's records have arrived) and says so when the write fails; nothing when the user
// cancels. Modal over parent.
void exportWithDialog(const History &history, QWidget *parent);

}
