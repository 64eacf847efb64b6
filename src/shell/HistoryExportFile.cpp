/*
 * Takes an export from the save dialog to a file on disk. The format used last picks the
 * preselected filter and the suggested name; the path the user accepts is then settled to one
 * format, given an extension if it has none, and held until the history is complete. Only then are
 * the records serialised and written, and the format is remembered only once that write succeeded.
 * The helpers keep no state in memory: what lasts between exports is one key in the settings file.
 */
#include "HistoryExportFile.h"

#include "engine/history/History.h"
#include "model/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>

namespace HistoryExportFile {

namespace {
const QString formatKey = QStringLiteral("export/format");

QString suffix(HistoryExport::Format format)
{
    // There is no default label, so a compiler that checks enum switches can point at a format
    // added later without a case.
    switch (format) {
    case HistoryExport::Format::Csv:
        return QStringLiteral("csv");
    case HistoryExport::Format::Json:
        return QStringLiteral("json");
    case HistoryExport::Format::Anki:
        return QStringLiteral("txt");
    case HistoryExport::Format::Markdown:
        break;
    }
    return QStringLiteral("md");
}
}

// A translation may change the words but has to keep the pattern in parentheses: formatOf()
// recognises a filter by it alone.
QStringList filters()
{
    return {QCoreApplication::translate("HistoryExportFile", "Markdown (*.md)"),
            QCoreApplication::translate("HistoryExportFile", "CSV (*.csv)"),
            QCoreApplication::translate("HistoryExportFile", "JSON (*.json)"),
            QCoreApplication::translate("HistoryExportFile", "Anki notes (*.txt)")};
}

HistoryExport::Format formatOf(const QString &filter)
{
    if (filter.contains(QLatin1String("*.csv")))
        return HistoryExport::Format::Csv;
    if (filter.contains(QLatin1String("*.json")))
        return HistoryExport::Format::Json;
    if (filter.contains(QLatin1String("*.txt")))
        return HistoryExport::Format::Anki;
    return HistoryExport::Format::Markdown;
}

// Searches filters() through formatOf(), so the pairing of filter and format is written down once.
// The string returned is exactly one of the dialog's own.
QString filterOf(HistoryExport::Format format)
{
    const QStringList all = filters();
    for (const QString &filter : all) {
        if (formatOf(filter) == format)
            return filter;
    }
    return all.first();
}

std::optional<HistoryExport::Format> formatOfSuffix(const QString &path)
{
    // Only what follows the last dot counts: "answers.old.CSV" gives "csv", "answers.v2" gives
    // "v2" and so no format.
    const QString typed = QFileInfo(path).suffix().toLower();
    for (const HistoryExport::Format format : {HistoryExport::Format::Markdown, HistoryExport::Format::Csv,
                                               HistoryExport::Format::Json, HistoryExport::Format::Anki}) {
        if (typed == suffix(format))
            return format;
    }
    return std::nullopt;
}

HistoryExport::Format formatFor(const QString &path, const QString &filter)
{
    return formatOfSuffix(path).value_or(formatOf(filter));
}

QString withSuffix(const QString &path, HistoryExport::Format format)
{
    // An extension that names no format is kept too: with CSV chosen, "notes" becomes "notes.csv"
    // while "notes.v2" keeps its name and is written as CSV.
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + suffix(format) : path;
}

HistoryExport::Format lastFormat(const QString &settingsPath)
{
    if (settingsPath.isEmpty())
        return HistoryExport::Format::Markdown;
    const QSettings settings(settingsPath, QSettings::IniFormat);
    // A missing key reads as an empty string; a name that formatFromName() does not know ends as
    // Markdown.
    return HistoryExport::formatFromName(settings.value(formatKey).toString()).value_or(HistoryExport::Format::Markdown);
}

void setLastFormat(const QString &settingsPath, HistoryExport::Format format)
{
    if (settingsPath.isEmpty())
        return;
    QSettings settings(settingsPath, QSettings::IniFormat);
    settings.setValue(formatKey, HistoryExport::formatName(format));
}

bool write(const QList<AnswerRecord> &history, const QString &path, HistoryExport::Format format)
{
    return AtomicFile::write(path, HistoryExport::write(format, history), nullptr, nullptr, 0644);
}

QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // writableLocation() can name a folder that does not exist, hence the look at the disk.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void exportWithDialog(History &history, QWidget *parent, const QString &settingsPath,
                      std::function<void(const QString &path)> saved)
{
    const QString title = QCoreApplication::translate("HistoryExportFile", "Export your answers");
    const HistoryExport::Format last = lastFormat(settingsPath);
    QString chosen = filterOf(last);
    const QString suggested = QDir(startFolder()).filePath(QLatin1String("pondly-answers.") + suffix(last));
    // chosen goes both ways: it preselects a filter, and comes back as the one selected when the
    // user accepted.
    QString path = QFileDialog::getSaveFileName(parent, title, suggested, filters().join(QLatin1String(";;")), &chosen);
    if (path.isEmpty())
        return;
    // "mine.csv" is a CSV file, whichever filter was left selected.
    const HistoryExport::Format format = formatFor(path, chosen);
    path = withSuffix(path, format);
    // The work may run after this function has returned, so all it needs is captured by value
    // except history, which has to outlive the wait.
    history.whenComplete(parent, [&history, parent, title, path, format, settingsPath, saved = std::move(saved)] {
        if (!write(history.records().toRecords(), path, format)) {
            QMessageBox::warning(parent, title,
                                 QCoreApplication::translate("HistoryExportFile", "Could not write %1. Nothing was saved there.")
                                     .arg(QDir::toNativeSeparators(path)));
            return;
        }
        setLastFormat(settingsPath, format);
        if (saved)
            saved(path);
    });
}

}
