/*
 * Runs a Python model server as a child process for one test and reads back what it was sent.
 * start() hands the server a log path in a temporary folder and waits for it to print its port;
 * base() builds addresses from that port, so start() has to succeed first. log() parses the file
 * anew at each call, and requests() drops the connection entries from it. The destructor ends the
 * process before the folder with its log is removed.
 */
#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

// tests/shell/fake_model_server.py on a loopback address, until the test is done; what it
// was sent is read back from its log.
struct FakeServer
{
    QTemporaryDir dir;
    QProcess process;
    int port = 0;

    bool start(const QString &flavor, const QString &host = QStringLiteral("127.0.0.1"), const QStringList &more = {})
    {
        process.start(QStringLiteral("python3"), QStringList{QStringLiteral(PONDLY_SOURCE_DIR "/tests/shell/fake_model_server.py"),
                                                             QStringLiteral("--flavor"), flavor, QStringLiteral("--host"), host,
                                                             QStringLiteral("--log"), logPath()} + more);
        if (!process.waitForStarted() || !process.waitForReadyRead(10000))
            return false;
        // The first line printed must be the port alone. Other text gives 0, and start() then
        // reports failure.
        port = process.readLine().trimmed().toInt();
        return port > 0;
    }
    ~FakeServer()
    {
        process.kill();
        process.waitForFinished();
    }
    QString logPath() const { return dir.filePath(QStringLiteral("requests.log")); }
    QString base(const QString &scheme = QStringLiteral("http"), const QString &host = QStringLiteral("127.0.0.1")) const
    {
        return QStringLiteral("%1://%2:%3/v1").arg(scheme, host).arg(port);
    }
    // Every line the server logged: requests, and connections as {"connect": true}.
    QList<QJsonObject> log() const
    {
        QFile file(logPath());
        QList<QJsonObject> lines;
        // A log that cannot be opened looks the same as one without entries.
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.isEmpty())
                lines.append(QJsonDocument::fromJson(line).object());
        return lines;
    }
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &o : log())
            if (!o.contains("connect"))
                out.append(o);
        return out;
    }
};

