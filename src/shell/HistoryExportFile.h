#pragma once

#include "model/AnswerRecord.h"
#include "model/HistoryExport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class History;
class QWidget;

// Saving the history from the panel's "Export…": the save dialog's choices and the write itself.
namespace HistoryExportFile {

// The dialog's filters, Markdown first, and the format a chosen filter stands for.
QStringList filters();
HistoryExport::Format formatOf(const QString &filter);
QString filterOf(HistoryExport::Format format);
// The format an extension names (md, csv, json, txt; any case); nothing for any other.
std::optional<HistoryExport::Format> formatOfSuffix(const QString &path);
// What a path typed in the dialog is written as: the format its extension names, whatever
// the filter says; with no such extension, the filter's.
HistoryExport::Format formatFor(const QString &path, const QString &filter);
// The path with the format's extension when the user typed none.
QString withSuffix(const QString &path, HistoryExport::Format format);

// The format the last export was written in, kept in the settings file as "export/format";
// Markdown when none was, or there is no settings file to keep it in.
HistoryExport::Format lastFormat(const QString &settingsPath);
void setLastFormat(const QString &settingsPath, HistoryExport::Format format);

// Through a temporary file beside it and a rename: a failed write leaves nothing behind. Mode
// 0644, as pondlyctl export leaves it: an export is for other programs to read.
bool write(const QList<AnswerRecord> &history, const QString &path, HistoryExport::Format format);

// Where the dialog opens: the user's Documents folder, or home while there is none.
QString startFolder();

// Asks where (in startFolder(), on the format used last), writes every answer there (once the
// start's records have arrived), then hands saved the file's path, or says so when the write
// fails; nothing when the user cancels. Modal over parent. settingsPath: where the format used
// is kept for the next time; empty: nowhere.
void exportWithDialog(History &history, QWidget *parent, const QString &settingsPath = {},
                      std::function<void(const QString &path)> saved = {});

}
