#pragma once

#include "model/StateFile.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <future>
#include <memory>

class StateWriter;

// The outside world as the engine sees it. The shell wires the real ones once; tests pass fakes.

class Clock
{
public:
    virtual ~Clock() = default;
    virtual qint64 nowMSecsSinceEpoch() const = 0;
};

class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // Uniform index in [0, count); never called with 0.
    virtual quint32 randomIndex(quint32 count) = 0;
};

enum class LoginItemStatus { NotRegistered = 0, Enabled = 1, RequiresApproval = 2, NotFound = 3 };

class LoginItemService
{
public:
    virtual ~LoginItemService() = default;
    virtual LoginItemStatus status() const = 0;
    virtual bool registerItem() = 0;
    virtual bool unregisterItem() = 0;
};

class SystemClock final : public Clock
{
public:
    qint64 nowMSecsSinceEpoch() const override;
};

class SystemRandomSource final : public RandomSource
{
public:
    quint32 randomIndex(quint32 count) override;
};

struct SessionEnvironment
{
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomSource> random;
    std::shared_ptr<LoginItemService> loginItems;
    QString dataFolder; // where "Oxlet/state.json" lives
    QString bankFolder; // where the <subject>.json files live
    QStringList moreBankFolders; // looked in after bankFolder, in order
    QString ownQuestionsFolder; // the user's own <subject>.json files; none: no own subjects
    QString chatUrl;    // the chat assistant's address
    // Where saves run; none: at once on the session's thread.
    std::shared_ptr<StateWriter> writer;
    // The INI file of the settings: which subjects are off ("subjects/off"), the sync folder and
    // this device's id ("sync/folder", "sync/device"); none: all subjects on, no syncing.
    QString settingsPath;
    // This machine's name as the sync folder shows it to the others.
    QString hostName;
    // Where the half-typed answer is written; none: at once on the session's thread.
    std::shared_ptr<StateWriter> draftWriter;
    // The state file as read ahead while the rest started, if it was (StateFile::readAhead).
    std::shared_future<StateFile::Ahead> stateReadAhead;
};

// Local Gregorian date "yyyy-MM-dd", ASCII digits, from the C library and TZ.
QString dayKeyFor(qint64 msecsSinceEpoch);
