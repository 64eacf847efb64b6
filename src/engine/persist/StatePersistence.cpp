/*
 * Turns the parts' values into writes of the state file and reports which state reached the disk.
 * A change passes through the gate to save(), and the queue then calls makeJob(), which takes a
 * snapshot and keeps a copy in m_writing. When the write ends, that copy is what saved() carries.
 * Nothing is queued until a source is set.
 */
#include "engine/persist/StatePersistence.h"

#include "engine/persist/AnswerDraft.h"

#include <QDir>
#include <QFileInfo>

StatePersistence::StatePersistence(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_stateFile(std::make_shared<StateFile>(m_options.dataFolder,
                                              [clock = m_options.clock] { return clock->nowMSecsSinceEpoch(); }))
    , m_gate([this] { save(); })
    , m_saves(new SaveQueue(m_options.writer, [this] { return makeJob(); }, this))
    , m_draft(new AnswerDraft(QFileInfo(m_stateFile->path()).absolutePath() + QLatin1String("/draft.json"),
                              m_options.draftWriter, this))
{
    connect(m_saves, &SaveQueue::statusChanged, this, &StatePersistence::statusChanged);
    connect(m_saves, &SaveQueue::written, this, [this](bool ok) {
        // Emptied before saved() goes out, so a slot that starts another save can fill it again; a
        // failed write drops its snapshot too.
        std::optional<StoredState> written = std::exchange(m_writing, std::nullopt);
        if (ok && written)
            Q_EMIT saved(*written);
    });
}

StatePersistence::~StatePersistence() = default;

std::optional<StateFile::Start> StatePersistence::readForStart()
{
    if (m_options.readAhead.valid()) {
        // get() blocks until the read-ahead has finished.
        m_stateFile->takeAhead(m_options.readAhead.get());
        m_options.readAhead = {}; // its bytes are the state file's now, or nobody's
    }
    std::optional<StateFile::Start> start = m_stateFile->readForStart();
    // Not one that could not be read: that is kept aside, and its owner has been here before.
    m_startedWithoutState = !start && !QFileInfo::exists(m_stateFile->path());
    // Moved out, so the returned start no longer carries them; state() adds them to what each
    // write holds.
    if (start)
        m_unknownMembers = std::move(start->head.state.extra);
    return start;
}

void StatePersistence::setUnreadable()
{
    m_stateFile->setUnreadable();
    save();
}

void StatePersistence::save()
{
    // Calling an empty source would throw, so changes before setSource() ask for no save.
    if (m_source)
        m_saves->save();
}

StoredState StatePersistence::state() const
{
    StoredState state = m_source();
    state.extra = m_unknownMembers;
    return state;
}

StateWriter::Job StatePersistence::makeJob()
{
    // Shared, not copied: the encode runs on the writer's side.
    m_writing = state();
    return [file = m_stateFile, state = *m_writing] {
        const StateFile::WriteResult written = file->write(state);
        return StateWriter::Result{written.ok, written.error, written.errorNumber, written.quarantinedPath};
    };
}

void StatePersistence::announceSaved()
{
    // The state is built when the callback runs, not when it is registered; the checks make sure
    // it matches the file.
    m_saves->whenSaved(this, [this] {
        // A change made since goes in a write of its own, which says saved() itself.
        if (m_source && !m_saves->hasUnsavedChanges() && !m_saves->failing())
            Q_EMIT saved(state());
    });
}

QString StatePersistence::saveError() const
{
    if (!m_saves->failing())
        return {};
    return QDir::toNativeSeparators(m_stateFile->path()) + QLatin1String(": ") + m_saves->failureReason();
}

QString StatePersistence::stateFolder() const
{
    return QDir::toNativeSeparators(QFileInfo(m_stateFile->path()).absolutePath());
}
