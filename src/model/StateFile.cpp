#include "StateFile.h"

#include "AtomicFile.h"
#include "RegularFile.h"
#include "StateCodec.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The folder keeps the name of the app's first release: every user's answers are stored below
// it, so renaming it would need a move that can fail half-way. Pondly's own name was used for a
// while before; such a file is moved in once (see stateFilePath).
const QLatin1String stateFolderName("Oxlet");
const QLatin1String legacyFolderName("Pondly");
const QLatin1String fileName("state.json");

// The state file's path below a data folder, in the current folder or the legacy one.
QString statePathIn(const QString &dataFolder, QLatin1String folder = stateFolderName)
{
    return dataFolder + QLatin1Char('/') + folder + QLatin1Char('/') + fileName;
}

// lstat-style: a dangling link or a folder in the way still counts as something there.
bool somethingAt(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Only a sure absence: a folder that cannot be searched hides a file, it does not remove it.
bool nothingAt(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
#else
    return !somethingAt(path);
#endif
}

// A large file's fresh memory is handed out in one call rather than a page fault at a time
// while it is read: a third of the reading's time at tens of MiB. Only a hint.
void prefault(QByteArray &bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    constexpr qsizetype worthIt = 1 << 20;
    if (bytes.size() < worthIt)
        return;
    const auto page = quintptr(::sysconf(_SC_PAGESIZE));
    const auto begin = (quintptr(bytes.data()) + page - 1) & ~(page - 1);
    const auto end = (quintptr(bytes.data()) + quintptr(bytes.size())) & ~(page - 1);
    if (end > begin) {
#ifdef MADV_HUGEPAGE
        // Huge pages where the system hands them out on request: a 512th of the faults.
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
    }
#else
    Q_UNUSED(bytes);
#endif
}

// False when reading failed; otherwise bytes holds the file, followed by the parser's padding
// when padded.
bool readOpenBytes(QFile &file, QByteArray &bytes, bool &padded)
{
    // Read with the parser's padding after the text, so the parser needs no copy of it.
    const qint64 expected = file.size();
    bytes = QByteArray(qsizetype(expected) + StateCodec::parserPadding, Qt::Uninitialized);
    prefault(bytes);
    const qint64 got = expected > 0 ? file.read(bytes.data(), expected) : 0;
    if (got == expected && file.atEnd() && file.error() == QFileDevice::NoError) {
        std::fill_n(bytes.data() + got, StateCodec::parserPadding, ' ');
        padded = true;
        return true;
    }
    if (got >= 0 && file.error() == QFileDevice::NoError && file.seek(0)) {
        // Its size changed under us, or it reports none: read it as it comes.
        bytes = file.readAll();
        if (file.error() == QFileDevice::NoError) {
            padded = false;
            return true;
        }
    }
    return false;
}

// False when reading failed; otherwise state holds what the bytes decode to, if anything.
bool readOpenFile(QFile &file, std::optional<State> &state)
{
    QByteArray bytes;
    bool padded = false;
    if (!readOpenBytes(file, bytes, padded))
        return false;
    state = padded ? StateCodec::decodePadded(bytes) : StateCodec::decode(bytes);
    return true;
}

// Temp files of a write that never finished (the process was killed) must not pile up.
void removeStaleTemps(const QString &statePath)
{
    const QDir folder = QFileInfo(statePath).absoluteDir();
    for (const QString &stale : folder.entryList({QLatin1String(".state.json.tmp-*")}, QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(stale));
}

void makeStateFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return;
    QDir().mkpath(QFileInfo(folder).absolutePath());
#ifdef Q_OS_UNIX
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
#else
    QDir().mkdir(folder);
#endif
}

} // namespace

StateFile::StateFile(QString dataFolder, Clock clock)
    : m_dataFolder(std::move(dataFolder))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
{
}

QString StateFile::path() const
{
    return statePathIn(m_dataFolder);
}

QString StateFile::writablePath() const
{
    makeStateFolder(m_dataFolder + QLatin1Char('/') + stateFolderName);
    return statePathIn(m_dataFolder);
}

QString StateFile::stateFilePath() const
{
    const QString path = writablePath();
    const QString legacy = statePathIn(m_dataFolder, legacyFolderName);
    if (!somethingAt(path) && somethingAt(legacy))
        QFile::rename(legacy, path);
    return path;
}

std::optional<StoredState> StateFile::readStored()
{
    const QString path = stateFilePath();
    removeStaleTemps(path);
    QFile file;
    std::optional<StoredState> state;
    QByteArray bytes;
    bool padded = false;
    if (RegularFile::openForReading(file, path) && readOpenBytes(file, bytes, padded))
        state = padded ? StateCodec::decodeStoredPadded(bytes) : StateCodec::decodeStored(bytes);
    m_mustQuarantine = !state && somethingAt(path);
    return state;
}

std::optional<State> StateFile::read()
{
    // Wanted whole: one full reading, without a start's quick one before it.
    std::optional<StoredState> stored = readStored();
    if (!stored)
        return std::nullopt;
    return State{std::move(stored->day), std::move(stored->today), std::move(stored->answeredToday),
                 stored->history.toRecords()};
}

std::optional<RecordList> StateFile::Start::decodeHistory() const
{
    if (head.historyDecoded)
        return head.state.history;
    std::optional<StoredState> state = padded ? StateCodec::decodeStoredPadded(bytes) : StateCodec::decodeStored(bytes);
    // A head that checked the whole document cannot be followed by a failing decode.
    Q_ASSERT(state || !head.checkedWhole);
    if (!state)
        return std::nullopt;
    return std::move(state->history);
}

namespace {

// The open file read and its head decoded; nothing when it cannot be read or is no state.
std::optional<StateFile::Start> readStart(QFile &file)
{
    QByteArray bytes;
    bool padded = false;
    if (!readOpenBytes(file, bytes, padded))
        return std::nullopt;
    std::optional<StateCodec::StateHead> head = padded ? StateCodec::decodeHeadPadded(bytes) : StateCodec::decodeHead(bytes);
    if (!head)
        return std::nullopt;
    const bool whole = head->historyDecoded;
    return StateFile::Start{std::move(*head), whole ? QByteArray() : std::move(bytes), padded};
}

} // namespace

std::optional<StateFile::Start> StateFile::readForStart()
{
    const QString path = stateFilePath();
    removeStaleTemps(path);

    // A file replaced since (the last write of a Pondly that was quitting), moved here from
    // the legacy place or changed in any way has another identity: it is read again.
    m_tookAhead = false;
    if (std::optional<Ahead> ahead = std::exchange(m_ahead, std::nullopt); ahead && ahead->start && ahead->path == path) {
        const std::optional<FileIdentity> now = FileIdentity::at(path);
        if (now && *now == ahead->identity) {
            m_tookAhead = true;
            m_mustQuarantine = false;
            return std::move(ahead->start);
        }
    }

    QFile file;
    if (!RegularFile::openForReading(file, path)) {
        m_mustQuarantine = somethingAt(path);
        return std::nullopt;
    }
    std::optional<Start> start = readStart(file);
    m_mustQuarantine = !start.has_value();
    return start;
}

StateFile::Ahead StateFile::readAhead(const QString &dataFolder)
{
    Ahead ahead;
    ahead.path = statePathIn(dataFolder);
    QFile file;
    if (!RegularFile::openForReading(file, ahead.path))
        return ahead;
    const std::optional<FileIdentity> before = FileIdentity::ofOpen(file.handle());
    if (!before)
        return ahead;
    std::optional<Start> start = readStart(file);
    // Written to while it was read: left to the reading after the lock.
    if (FileIdentity::ofOpen(file.handle()) != before)
        return ahead;
    ahead.start = std::move(start);
    ahead.identity = *before;
    return ahead;
}

StateFile::Peek StateFile::peek(const QString &dataFolder)
{
    Peek peek;
    peek.path = statePathIn(dataFolder);
    const QString legacy = statePathIn(dataFolder, legacyFolderName);
    if (nothingAt(peek.path)) {
        if (nothingAt(legacy))
            return peek;
        peek.path = legacy;
    }
    QFile file;
    if (!RegularFile::openForReading(file, peek.path)) {
        const int error = errno;
        const QFileInfo info(peek.path);
        peek.outcome = Peek::Outcome::Unreadable;
        peek.reason = info.exists() && !info.isFile() ? QStringLiteral("not a regular file")
                                                      : QString::fromLocal8Bit(std::strerror(error));
        return peek;
    }
    if (!readOpenFile(file, peek.state)) {
        peek.outcome = Peek::Outcome::Unreadable;
        peek.reason = file.errorString();
        return peek;
    }
    peek.outcome = peek.state ? Peek::Outcome::Read : Peek::Outcome::NotAState;
    return peek;
}

bool StateFile::quarantine(const QString &path, QString &movedTo)
{
    if (!somethingAt(path))
        return true;
    const QString stamp = QDateTime::fromMSecsSinceEpoch(m_clock()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QLatin1String(".corrupt-") + stamp;
    QString target = base;
    for (int n = 1; somethingAt(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    // A plain rename, never a copy: the bytes stay exactly as they were.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    movedTo = target;
    return true;
}

StateFile::WriteResult StateFile::write(const StoredState &state)
{
    WriteResult result;
    // A write never moves the legacy file in: it would write over answers nobody has read.
    const QString path = writablePath();
    const QString legacy = statePathIn(m_dataFolder, legacyFolderName);
    if (nothingAt(path) && somethingAt(legacy)) {
        // Not read at start (the state folder could not be made then): set aside and said, so
        // that the state written here does not leave it behind unnoticed.
        if (!quarantine(legacy, result.quarantinedPath)) {
            result.errorNumber = errno;
            result.error = QStringLiteral("the earlier state file %1 could not be moved aside (%2)")
                               .arg(legacy, qt_error_string(errno));
            return result;
        }
    }
    if (m_mustQuarantine) {
        // Never overwrite the only copy of the user's history.
        if (!quarantine(path, result.quarantinedPath)) {
            result.errorNumber = errno;
            result.error = QStringLiteral("the unreadable state file could not be moved aside (%1)").arg(qt_error_string(errno));
            return result;
        }
        m_mustQuarantine = false;
    }
    // A retry first clears what the failed writes before it may have left.
    if (m_lastWriteFailed)
        removeStaleTemps(path);
    // Encoded straight into the file a block at a time: a buffer as large as the file would be
    // fresh memory to fault in on every save, or memory kept idle between them.
    bool putFailed = false;
    result.ok = AtomicFile::write(
        path,
        [&](AtomicFile::Stream &stream) {
            return StateCodec::encodeStreamed(state, m_block, writeBlockSize, [&](QByteArrayView block) {
                putFailed = !stream.put(block);
                return !putFailed;
            });
        },
        &result.error, &result.errorNumber);
    if (!result.ok && !putFailed && result.error.isEmpty())
        result.error = QStringLiteral("the answers could not be encoded");
    // A single huge text may have grown the block: not kept idle.
    if (m_block.capacity() > 2 * writeBlockSize)
        m_block = QByteArray();
    m_lastWriteFailed = !result.ok;
    return result;
}

bool StateFile::write(const State &state, QString *error)
{
    WriteResult result = write(StoredState{state.day, state.today, state.answeredToday, RecordList(state.history), {}});
    if (!result.ok && error)
        *error = result.error;
    return result.ok;
}
