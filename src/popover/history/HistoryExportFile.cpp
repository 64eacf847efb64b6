/*
 * Turns a history into an export file: the save dialog's filter string is mapped to a format, the
 * path gets that format's extension if it has none, and the text is written out through
 * AtomicFile.
 */
#include "popover/history/HistoryExportFile.h"

#include "model/AtomicFile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace HistoryExportFile {

namespace {
QString suffix(HistoryExport::Format format)
{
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

QStringList filters()
{
    return {QCoreApplication::translate("HistoryExportFile", "Markdown (*.md)"),
            QCoreApplication::translate("HistoryExportFile", "CSV (*.csv)"),
            QCoreApplication::translate("HistoryExportFile", "JSON (*.json)"),
            QCoreApplication::translate("HistoryExportFile", "Anki notes (*.txt)")};
}

// Looks for the pattern, not the label, since the label is translated; a translation must keep
// "*.csv" and the like intact. An empty or unknown filter means Markdown.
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

QString withSuffix(const QString &path, HistoryExport::Format format)
{
    // "notes" as Csv becomes "notes.csv", while "notes.v2" stays as it is, because "v2" already
    // counts as a suffix.
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + suffix(format) : path;
}

bool write(const QList<AnswerRecord> &history, const QString &path, HistoryExport::Format format)
{
    return AtomicFile::write(path, HistoryExport::write(format, history));
}

}
