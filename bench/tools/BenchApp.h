#pragma once

// What the panel benchmarks share: a Store on the given data and bank folders with the real
// clock, and the app around it as a window that opens nothing and quits nowhere.

#include "engine/Environment.h"
#include "shell/PondlyApp.h"

#include <QString>

namespace BenchApp {

class NoOpener final : public UrlOpener
{
public:
    void openUrl(const QUrl &) override {}
};

inline StoreEnvironment environment(const char *dataFolder, const char *bankFolder)
{
    StoreEnvironment env;
    env.clock = std::make_shared<SystemClock>();
    env.random = std::make_shared<SystemRandomSource>();
    env.dataFolder = QString::fromLocal8Bit(dataFolder);
    env.bankFolder = QString::fromLocal8Bit(bankFolder);
    env.chatUrl = QStringLiteral("https://chat.example/");
    return env;
}

inline PondlyApp::Options windowOptions()
{
    PondlyApp::Options options;
    options.trayAvailable = false;
    options.opener = std::make_unique<NoOpener>();
    options.quit = [] {};
    return options;
}

}
