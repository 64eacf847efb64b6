// A StatusNotifier host that comes, goes or answers slowly, against a watcher of the test's own
// on a private bus: the answer to a change comes back by itself, so the GUI thread never waits
// for it, and only the latest answer counts.

#include "shell/TrayHostWatcher.h"
#include "support/AppProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

// Holds every question about its host until the test answers it.
class SlowWatcher final : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties")
            || message.member() != QLatin1String("Get"))
            return false;
        message.setDelayedReply(true);
        const QMutexLocker lock(&m_mutex);
        m_questions.append(message);
        return true;
    }
    qsizetype questions() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_questions.size();
    }
    void answer(qsizetype question, bool registered, QDBusConnection &server)
    {
        const QMutexLocker lock(&m_mutex);
        server.send(m_questions.at(question).createReply(QVariant::fromValue(QDBusVariant(registered))));
    }

private:
    mutable QMutex m_mutex;
    QList<QDBusMessage> m_questions;
};

}

class TestTrayHostWatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void aHostThatComesIsAskedAboutWithoutWaiting();
    void onlyTheLatestAnswerCounts();

private:
    QDBusConnection server() const { return QDBusConnection::connectToBus(m_address, QStringLiteral("server")); }
    void announceHost();
    QProcess m_daemon;
    QString m_address;
};

void TestTrayHostWatcher::initTestCase()
{
    m_address = startSessionBus(m_daemon);
    QVERIFY(server().isConnected());
}

void TestTrayHostWatcher::cleanup()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

void TestTrayHostWatcher::cleanupTestCase()
{
    m_daemon.kill();
    m_daemon.waitForFinished();
}

void TestTrayHostWatcher::announceHost()
{
    QVERIFY(server().send(QDBusMessage::createSignal(watcherPath, watcherService,
                                                     QStringLiteral("StatusNotifierHostRegistered"))));
}

// A watcher that shows up after the start is asked whether a host is there; the question
// goes out and the loop runs on while it waits, so the slow answer still counts.
void TestTrayHostWatcher::aHostThatComesIsAskedAboutWithoutWaiting()
{
    TrayHostWatcher hosts(QDBusConnection::connectToBus(m_address, QStringLiteral("client")));
    QVERIFY(!hosts.statusNotifierHost());
    QSignalSpy changes(&hosts, &TrayHostWatcher::availableChanged);

    SlowWatcher watcher;
    QDBusConnection bus = server();
    QVERIFY(bus.registerVirtualObject(watcherPath, &watcher));
    QVERIFY(bus.registerService(watcherService));
    QTRY_COMPARE(watcher.questions(), 1);
    watcher.answer(0, true, bus);
    QTRY_VERIFY(hosts.statusNotifierHost());
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), true);

    // The watcher goes: no host, at once.
    QVERIFY(bus.unregisterService(watcherService));
    QTRY_VERIFY(!hosts.statusNotifierHost());
    QCOMPARE(changes.size(), 2);
    bus.unregisterObject(watcherPath);
}

void TestTrayHostWatcher::onlyTheLatestAnswerCounts()
{
    TrayHostWatcher hosts(QDBusConnection::connectToBus(m_address, QStringLiteral("client")));
    SlowWatcher watcher;
    QDBusConnection bus = server();
    QVERIFY(bus.registerVirtualObject(watcherPath, &watcher));
    QVERIFY(bus.registerService(watcherService));
    QTRY_COMPARE(watcher.questions(), 1);
    // The host registers while the first question is still open; its answer is the news.
    announceHost();
    QTRY_COMPARE(watcher.questions(), 2);
    watcher.answer(1, true, bus);
    QTRY_VERIFY(hosts.statusNotifierHost());
    watcher.answer(0, false, bus);
    // The late answer arrives before a signal sent after it: once that signal's question is
    // out, the late answer has been read, and ignored.
    announceHost();
    QTRY_COMPARE(watcher.questions(), 3);
    QVERIFY(hosts.statusNotifierHost());
    QVERIFY(bus.unregisterService(watcherService));
    bus.unregisterObject(watcherPath);
}

QTEST_MAIN(TestTrayHostWatcher)
#include "tst_trayhostwatcher.moc"
