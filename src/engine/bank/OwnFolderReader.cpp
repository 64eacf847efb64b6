#include "engine/bank/OwnFolderReader.h"

#include "engine/PoolTask.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QThread>

OwnFolderReader::OwnFolderReader(QString folder, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
{
}

OwnFolderReader::~OwnFolderReader() = default;

QByteArray OwnFolderReader::look(const QString &folder)
{
    QByteArray out;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : files) {
        out += info.fileName().toUtf8() + '\0' + QByteArray::number(info.size()) + '\0'
            + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '\n';
    }
    // An empty folder looks like something, so that the first reading always counts.
    if (out.isNull())
        out = QByteArray("");
    return out;
}

OwnFolderReader::Reading OwnFolderReader::read(const QString &folder, const QByteArray &lastLook)
{
    Reading out;
    out.look = look(folder);
    if (lastLook.isNull() || out.look != lastLook)
        out.folder = OwnQuestions::load(folder);
    return out;
}

void OwnFolderReader::refresh()
{
    if (m_folder.isEmpty() || m_reading)
        return;
    // The look is a few stat calls, taken here: an idle minute with nothing changed wakes no
    // worker. Only the files' reading, which may take longer than a frame, goes to one.
    QByteArray now = look(m_folder);
    if (!m_look.isNull() && now == m_look)
        return;
    auto promise = std::make_shared<QPromise<std::shared_ptr<Reading>>>();
    m_reading = std::make_unique<QFutureWatcher<std::shared_ptr<Reading>>>();
    connect(m_reading.get(), &QFutureWatcherBase::finished, this, [this] {
        if (!m_reading)
            return;
        const std::shared_ptr<Reading> reading = m_reading->future().result();
        m_reading.release()->deleteLater();
        take(std::move(*reading));
    });
    promise->start();
    m_reading->setFuture(promise->future());
    PoolTask::start([promise, folder = m_folder, now = std::move(now)] {
        promise->addResult(std::make_shared<Reading>(Reading{now, OwnQuestions::load(folder)}));
        promise->finish();
    });
}

bool OwnFolderReader::waitForReading(int timeoutMs)
{
    if (!m_reading)
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    const QFuture<std::shared_ptr<Reading>> future = m_reading->future();
    // The watcher has no wait with a bound.
    while (!future.isFinished()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    const std::shared_ptr<Reading> reading = future.result();
    m_reading.reset();
    take(std::move(*reading));
    return true;
}

void OwnFolderReader::readNow()
{
    if (m_folder.isEmpty())
        return;
    // Dropped: it may have read the files before the change.
    m_reading.reset();
    take(read(m_folder, m_look));
}

void OwnFolderReader::take(Reading reading)
{
    m_look = std::move(reading.look);
    if (reading.folder)
        Q_EMIT changed(*reading.folder);
}
