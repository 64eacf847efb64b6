#include "HistoryExportFile.h"

#include "engine/history/History.h"
#include "model/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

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
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + suffix(format) : path;
}

bool write(const QList<AnswerRecord> &history, const QString &path, HistoryExport::Format format)
{
    return AtomicFile::write(path, HistoryExport::write(format, history), nullptr, nullptr, 0644);
}

QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void exportWithDialog(History &history, QWidget *parent, std::function<void(const QString &path)> saved)
{
    const QString title = QCoreApplication::translate("HistoryExportFile", "Export your answers");
    const QStringList choices = filters();
    QString chosen = choices.first();
    const QString suggested = QDir(startFolder()).filePath(QStringLiteral("pondly-answers.md"));
    QString path = QFileDialog::getSaveFileName(parent, title, suggested, choices.join(QLatin1String(";;")), &chosen);
    if (path.isEmpty())
        return;
    const HistoryExport::Format format = formatOf(chosen);
    path = withSuffix(path, format);
    history.whenComplete(parent, [&history, parent, title, path, format, saved = std::move(saved)] {
        if (!write(history.records().toRecords(), path, format))
            QMessageBox::warning(parent, title,
                                 QCoreApplication::translate("HistoryExportFile", "Could not write %1. Nothing was saved there.")
                                     .arg(QDir::toNativeSeparators(path)));
        else if (saved)
            saved(path);
    });
}

}
