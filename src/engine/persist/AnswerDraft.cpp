/*
 * Holds at most one entry in memory and mirrors it to a JSON file through a queue of saves. Typing
 * only restarts a single-shot timer, whose timeout asks the queue to save; discarding and flushing
 * skip that wait. The queue gets its work from job(), which turns the entry held at that call into
 * a write or, with no entry, into the file's removal.
 */
#include "engine/persist/AnswerDraft.h"

#include "engine/handoff/HandOff.h"
#include "engine/persist/SaveQueue.h"
#include "model/AtomicFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cerrno>
#include <cstdio>

namespace {
// A draft is a few lines; anything much bigger at its path is not one.
constexpr qint64 maxFileBytes = 4 * 1024 * 1024;
}

// m_path is declared before m_entry, so it is already set when read() uses it.
AnswerDraft::AnswerDraft(QString path, std::shared_ptr<StateWriter> writer, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_entry(read(m_path))
    , m_delay(new QTimer(this))
    , m_saves(new SaveQueue(std::move(writer), [this] { return job(); }, this))
{
    m_delay->setSingleShot(true);
    m_delay->setInterval(defaultDelayMs);
    connect(m_delay, &QTimer::timeout, m_saves, &SaveQueue::save);
}

AnswerDraft::~AnswerDraft() = default;

QString AnswerDraft::textFor(const QString &questionId, const QString &day) const
{
    if (!m_entry || m_entry->questionId != questionId || m_entry->day != day)
        return {};
    return m_entry->text;
}

void AnswerDraft::keep(const Entry &entry)
{
    if (HandOff::isBlank(entry.text)) {
        // With no entry held there is nothing to remove, so no save is asked for.
        if (m_entry)
            discard();
        return;
    }
    if (m_entry == entry)
        return;
    m_entry = entry;
    // Starting a running timer begins the delay again: changes at 0 and 600 ms give one save at
    // 1600 ms.
    m_delay->start();
}

void AnswerDraft::discard()
{
    m_delay->stop();
    m_entry.reset();
    m_saves->save();
}

bool AnswerDraft::flush(int timeoutMs)
{
    if (m_delay->isActive()) {
        m_delay->stop();
        m_saves->save();
    }
    return m_saves->flush(timeoutMs);
}

StateWriter::Job AnswerDraft::job() const
{
    // Encoded here and captured by value, so the job never touches this object from the writer's
    // thread.
    return [path = m_path, bytes = m_entry ? encode(*m_entry) : QByteArray()] {
        if (bytes.isEmpty()) {
            // A file that is already gone counts as removed.
            if (::remove(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
                // Copied first, since building the message may change errno.
                const int number = errno;
                return StateWriter::Result{false, path + QLatin1String(": ") + qt_error_string(number), number, {}};
            }
            return StateWriter::Result{true, {}, 0, {}};
        }
        QString error;
        int number = 0;
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !AtomicFile::write(path, bytes, &error, &number))
            return StateWriter::Result{false, path + QLatin1String(": ") + error, number, {}};
        return StateWriter::Result{true, {}, 0, {}};
    };
}

QByteArray AnswerDraft::encode(const Entry &entry)
{
    return QJsonDocument(QJsonObject{{QLatin1String("question"), entry.questionId},
                                     {QLatin1String("day"), entry.day},
                                     {QLatin1String("text"), entry.text}})
        .toJson(QJsonDocument::Compact);
}

std::optional<AnswerDraft::Entry> AnswerDraft::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes)
        return std::nullopt;
    // Broken JSON yields an empty object, whose empty fields are refused below.
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    Entry entry{object.value(QLatin1String("question")).toString(), object.value(QLatin1String("day")).toString(),
                object.value(QLatin1String("text")).toString()};
    if (entry.questionId.isEmpty() || entry.day.isEmpty() || HandOff::isBlank(entry.text))
        return std::nullopt;
    return entry;
}
