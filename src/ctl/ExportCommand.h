#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

// pondlyctl export: the history, read from the state file itself, so the app need not run.
// The file is only read: nothing beside it is created, moved or set aside, and no output
// may take its place.
namespace ExportCommand {

struct Outcome
{
    int exitCode = 0; // 0 done, 1 could not read or write, 2 usage
    QString error;    // one line for standard error when exitCode is not 0
};

// arguments: what follows "export" on the command line. dataFolder: the folder that holds
// "Oxlet/state.json", as the app finds it. Without --output the text goes to out.
Outcome run(const QStringList &arguments, const QString &dataFolder, std::FILE *out);

}
