// Two real Pondly processes, each with its own home and session bus, syncing through one local
// folder: an answer on one reaches the other's history, and the second takes the first one's
// day and follows what is answered there.
//
// The apps answer through /tmp/pondly-debug-state.json, hence the pondly_snapshot lock; they
// are asked one at a time.

#include "support/AppProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>


namespace {

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// One machine: a home of its own, a bus of its own, the app.
struct Machine
{
    QTemporaryDir home;
    QProcess bus;
    QString busAddress;
    std::unique_ptr<QProcess> app;

    QString statePath() const { return home.filePath(QStringLiteral("data/Oxlet/state.json")); }
    QString settingsPath() const { return home.filePath(QStringLiteral("config/pondly/settings.ini")); }
    QProcessEnvironment environment() const { return privateEnvironment(home, busAddress, QStringLiteral("offscreen")); }
    QString device() const { return QSettings(settingsPath(), QSettings::IniFormat).value("sync/device").toString(); }

    bool prepare(const QString &folder)
    {
        if (!makeHomeFolders(home, {"data/Oxlet", "config/pondly", "cache", "runtime", "home"}))
            return false;
        // As a user writes it before the start.
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue("sync/folder", folder);
        settings.sync();
        busAddress = startSessionBus(bus);
        return !busAddress.isEmpty();
    }
    bool start(const QString &program)
    {
        app = std::make_unique<QProcess>();
        app->setProcessEnvironment(environment());
        app->setProcessChannelMode(QProcess::ForwardedChannels);
        app->start(program, {});
        return app->waitForStarted() && waitUntilAnswers(*app, statePath(), environment());
    }
    QJsonObject snapshot() const
    {
        const CtlRun run = runCtl(environment(), {QStringLiteral("state")});
        return run.exitCode == 0 ? QJsonDocument::fromJson(run.out).object() : QJsonObject();
    }
    ~Machine()
    {
        if (app) {
            app->kill();
            app->waitForFinished();
        }
        bus.kill();
        bus.waitForFinished();
    }
};

// Asks until what the app says passes, for up to 30 s.
bool becomes(const Machine &m, const std::function<bool(const QJsonObject &)> &check)
{
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (check(m.snapshot()))
            return true;
        QTest::qWait(200);
    }
    return false;
}

} // namespace

class TestSyncEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void twoMachinesOneHistoryOneDay();

private:
    QTemporaryDir m_bundle;
    QString m_app;
};

void TestSyncEndToEnd::initTestCase()
{
    m_app = makeBundle(m_bundle.path(), threeSubjectBank());
    QVERIFY(!m_app.isEmpty());
    QFile::remove(QStringLiteral("/tmp/pondly-debug-state.json"));
}

void TestSyncEndToEnd::cleanupTestCase()
{
    QFile::remove(QStringLiteral("/tmp/pondly-debug-state.json"));
}

void TestSyncEndToEnd::twoMachinesOneHistoryOneDay()
{
    QTemporaryDir shared;
    const QString folder = shared.filePath(QStringLiteral("Pondly"));
    QVERIFY(QDir().mkpath(folder));
    Machine laptop, desktop;
    QVERIFY(laptop.prepare(folder));
    QVERIFY(desktop.prepare(folder));

    QVERIFY(laptop.start(m_app));
    QTRY_VERIFY_WITH_TIMEOUT(!laptop.device().isEmpty(), 10000);
    const QString laptopFile = folder + QLatin1String("/pondly-") + laptop.device() + QLatin1String(".json");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(laptopFile), 10000);
    const QJsonObject first = laptop.snapshot();
    const QString laptopQuestion = first.value("currentQuestion").toString();
    QVERIFY(!laptopQuestion.isEmpty());

    // The desktop has answered nothing today: it takes the day the laptop picked first.
    QVERIFY(desktop.start(m_app));
    QVERIFY(desktop.device() != laptop.device());
    QVERIFY(becomes(desktop, [&](const QJsonObject &s) { return s.value("currentQuestion").toString() == laptopQuestion; }));

    // An answer on the laptop reaches the desktop's history, and its question is done there too.
    QCOMPARE(runCtl(laptop.environment(), {QStringLiteral("answer"), QStringLiteral("From the laptop")}).exitCode, 0);
    const QString laptopNext = laptop.snapshot().value("currentQuestion").toString();
    QVERIFY(laptopNext != laptopQuestion);
    QVERIFY(becomes(desktop, [&](const QJsonObject &s) {
        return s.value("historyCount").toInt() == 1 && s.value("remaining").toInt() == 2
            && s.value("currentQuestion").toString() == laptopNext;
    }));
    QTRY_COMPARE_WITH_TIMEOUT(readJson(desktop.statePath()).value("history").toArray().size(), 1, 10000);
    const QJsonObject merged = readJson(desktop.statePath()).value("history").toArray().at(0).toObject();
    QCOMPARE(merged.value("answer").toString(), QStringLiteral("From the laptop"));
    QCOMPARE(merged.value("device").toString(), laptop.device());

    // And the other way: the desktop's answer is the laptop's too.
    QCOMPARE(runCtl(desktop.environment(), {QStringLiteral("answer"), QStringLiteral("From the desktop")}).exitCode, 0);
    QVERIFY(becomes(laptop, [](const QJsonObject &s) {
        return s.value("historyCount").toInt() == 2 && s.value("remaining").toInt() == 1;
    }));
    QTRY_COMPARE_WITH_TIMEOUT(readJson(laptop.statePath()).value("history").toArray().size(), 2, 10000);
    // Each machine's parts hold every answer it holds, the other's with its author; its head none.
    QCOMPARE(readJson(laptopFile).value("history").toArray().size(), 0);
    const auto published = [&] {
        QStringList answers;
        const QStringList parts = QDir(folder).entryList({QStringLiteral("pondly-") + laptop.device() + QStringLiteral("-*.json")});
        for (const QString &part : parts) {
            for (const QJsonValue &r : readJson(folder + QLatin1Char('/') + part).value("history").toArray())
                answers.append(r.toObject().value("answer").toString() + QLatin1Char('/') + r.toObject().value("device").toString());
        }
        answers.sort();
        return answers;
    };
    QTRY_COMPARE_WITH_TIMEOUT(published(), (QStringList{QStringLiteral("From the desktop/") + desktop.device(),
                                                        QStringLiteral("From the laptop/")}),
                              10000);
}

QTEST_GUILESS_MAIN(TestSyncEndToEnd)
#include "tst_sync_e2e.moc"
