/*
 * Gives a core test a world it controls: a clock, random numbers and login items it can set, and a
 * temporary folder for the paths. A test fills the fixture's fields and bank files, then calls
 * environment() to get them as one SessionEnvironment. The fakes are shared through pointers, so
 * the test can still steer them and read their logs afterwards. Paths and strings are taken at the
 * call, so later changes to those fields need a new environment.
 */
#pragma once

// Small fakes and fixtures shared by the core tests.

#include "Files.h"
#include "engine/Environment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class FakeClock final : public Clock
{
public:
    explicit FakeClock(qint64 ms = 0) : now(ms) {}
    qint64 nowMSecsSinceEpoch() const override { return now; }
    // Time stands still until the test writes here; milliseconds since the epoch, UTC.
    qint64 now;
};

// Returns queued indices first, then `fallback` (clamped below count). Records every count asked for.
class ScriptedRandom final : public RandomSource
{
public:
    quint32 randomIndex(quint32 count) override
    {
        counts.append(count);
        quint32 i = queue.isEmpty() ? fallback : queue.takeFirst();
        // Queued values are clamped too, and used up: a queued 7 with count 3 gives 2, and the
        // next call takes the next entry or fallback.
        return i < count ? i : count - 1;
    }
    QList<quint32> queue;
    quint32 fallback = 0;
    QList<quint32> counts;
};

class FakeLoginItems final : public LoginItemService
{
public:
    LoginItemStatus status() const override { return current; }
    bool registerItem() override
    {
        // Logged before the outcome is known, so refused requests show up in order as well.
        requests.append(QStringLiteral("register"));
        // A refusal leaves current as it was; a test may also set current directly to start from
        // another status.
        if (registerSucceeds)
            current = LoginItemStatus::Enabled;
        return registerSucceeds;
    }
    bool unregisterItem() override
    {
        requests.append(QStringLiteral("unregister"));
        if (unregisterSucceeds)
            current = LoginItemStatus::NotRegistered;
        return unregisterSucceeds;
    }
    LoginItemStatus current = LoginItemStatus::NotRegistered;
    bool registerSucceeds = true;
    bool unregisterSucceeds = true;
    QStringList requests;
};

// A temporary home for one Session: data folder, bank folder and the fakes.
struct StoreFixture
{
    // Deleted with its contents when the fixture goes, so the fixture must outlive whatever uses
    // its paths.
    QTemporaryDir dir;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<ScriptedRandom> random = std::make_shared<ScriptedRandom>();
    std::shared_ptr<FakeLoginItems> loginItems = std::make_shared<FakeLoginItems>();
    QString chatUrl = QStringLiteral("https://chat.example/");
    QStringList bankFolders; // looked in after bankFolder()
    std::shared_ptr<StateWriter> writer; // none: saves at once
    QString hostName = QStringLiteral("this-host");
    std::shared_ptr<StateWriter> draftWriter; // none: the draft is written at once

    QString dataFolder() const { return dir.path() + QLatin1String("/data"); }
    QString bankFolder() const { return dir.path() + QLatin1String("/bank"); }
    QString statePath() const { return dataFolder() + QLatin1String("/Oxlet/state.json"); }
    QString ownFolder() const { return dir.path() + QLatin1String("/own-questions"); }
    QString settingsPath() const { return dir.path() + QLatin1String("/config/pondly/settings.ini"); }

    void writeBank(const QString &subject, const QStringList &texts) const
    {
        writeFile(bankFolder() + QLatin1Char('/') + subject + QLatin1String(".json"), bankJson(texts));
    }
    // count questions a subject, "<subject> question <i>?" for i from 0.
    void writeNumberedBank(const QStringList &subjects, int count) const
    {
        for (const QString &subject : subjects) {
            QStringList texts;
            // Subject "art" with count 2 gives "art question 0?" and "art question 1?", so texts
            // differ across subjects and a test can predict them.
            for (int i = 0; i < count; ++i)
                texts.append(QStringLiteral("%1 question %2?").arg(subject).arg(i));
            writeBank(subject, texts);
        }
    }

    // Calling it again yields the same fakes and folders, so files left by an earlier Session are
    // there for the next, as after a restart.
    SessionEnvironment environment() const
    {
        SessionEnvironment env;
        env.clock = clock;
        env.random = random;
        env.loginItems = loginItems;
        env.dataFolder = dataFolder();
        env.bankFolder = bankFolder();
        env.moreBankFolders = bankFolders;
        env.ownQuestionsFolder = ownFolder();
        env.settingsPath = settingsPath();
        env.chatUrl = chatUrl;
        env.writer = writer;
        env.hostName = hostName;
        env.draftWriter = draftWriter;
        return env;
    }
};

// 2025-03-07 12:30:15.5 UTC
inline constexpr qint64 march7Noon = 1741350615500;
// In milliseconds, 86400000: added to the clock's now, it gives the same UTC time on the next day.
inline constexpr qint64 oneDay = 24LL * 3600 * 1000;
