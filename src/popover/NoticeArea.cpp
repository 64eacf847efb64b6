/*
 * Turns one State snapshot into a column of notice rows, showing those with something to say and
 * hiding the rest. The constructor fixes each row's buttons and the order of the column, while
 * setState writes the texts and decides on visibility, and has to be called again whenever
 * anything it depends on changes. Button presses leave as signals and change no row by themselves.
 * What the area remembers between calls is whether the quarantine notice was waved away.
 */
#include "popover/NoticeArea.h"

#include "popover/NoticeRow.h"
#include "popover/widgets/CopyConfirmation.h"

#include <QDir>
#include <QVBoxLayout>

#include <cerrno>

namespace {
// As far apart as the panel's own rows.
constexpr int rowSpacing = 12;
}

NoticeArea::NoticeArea(QWidget *parent)
    : QWidget(parent)
    , m_handOffRow(new NoticeRow(this))
    , m_saveRow(new NoticeRow(this))
    , m_quarantineRow(new NoticeRow(this))
    , m_slowSaveRow(new NoticeRow(this))
    , m_exportRow(new NoticeRow(this))
    , m_draftRow(new NoticeRow(this))
    , m_gradeRow(new NoticeRow(this))
{
    setObjectName(QStringLiteral("notices"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowSpacing);

    m_handOffRow->setObjectName(QStringLiteral("handOffNotice"));
    m_handOffRow->setAction(tr("Copy again"));
    m_handOffRow->setDismissable(true);
    auto *copied = new CopyConfirmation(m_handOffRow->actionButton());
    // The request goes out before the confirmation shows, so with a direct connection the copy has
    // already been made when the user reads that it was.
    connect(m_handOffRow, &NoticeRow::actionRequested, this, [this, copied] {
        Q_EMIT copyAgainRequested();
        copied->confirm();
    });
    connect(m_handOffRow, &NoticeRow::dismissRequested, this, &NoticeArea::handOffDismissRequested);

    m_saveRow->setObjectName(QStringLiteral("saveNotice"));
    m_saveRow->setAction(tr("Try again now"));
    connect(m_saveRow, &NoticeRow::actionRequested, this, &NoticeArea::saveRetryRequested);
    m_slowSaveRow->setObjectName(QStringLiteral("slowSaveNotice"));
    m_slowSaveRow->setText(tr("Saving is taking longer than usual"));

    m_quarantineRow->setObjectName(QStringLiteral("quarantineNotice"));
    m_quarantineRow->setDismissable(true);
    // The flag is set before the signal, so a listener that answers with setState already finds
    // it. The row is not hidden here but by that next setState, and nothing clears the flag again.
    connect(m_quarantineRow, &NoticeRow::dismissRequested, this, [this] {
        m_quarantineDismissed = true;
        Q_EMIT quarantineDismissed();
    });

    m_draftRow->setObjectName(QStringLiteral("draftNotice"));

    m_exportRow->setObjectName(QStringLiteral("exportNotice"));
    m_exportRow->setTone(NoticeRow::Tone::Note);
    m_exportRow->setDismissable(true);
    connect(m_exportRow, &NoticeRow::dismissRequested, this, &NoticeArea::exportDismissRequested);

    m_gradeRow->setObjectName(QStringLiteral("gradeNotice"));
    connect(m_gradeRow, &NoticeRow::actionRequested, this, &NoticeArea::gradeCancelRequested);
    connect(m_gradeRow, &NoticeRow::dismissRequested, this, &NoticeArea::gradeDismissRequested);

    // The order of this list is the order on screen, top to bottom. The rows start out explicitly
    // hidden, so they take no room in the layout and setState's isHidden checks hold from the
    // start.
    for (NoticeRow *row : {m_gradeRow, m_handOffRow, m_saveRow, m_slowSaveRow, m_draftRow, m_quarantineRow, m_exportRow}) {
        row->hide();
        column->addWidget(row);
    }
    hide();
}

// Each row's text is written before the row is shown, and a hidden row may keep an old text. The
// last step asks isHidden, a row's own flag, since isVisible would be false for all of them while
// the area itself is hidden and the area could then never come back.
void NoticeArea::setState(const State &state)
{
    switch (state.handOff) {
    case HandOff::Notice::None:
        break;
    case HandOff::Notice::OpenFailed:
        m_handOffRow->setText(tr("Couldn't open your browser. The prompt is on your clipboard: paste it into the chat."));
        break;
    case HandOff::Notice::LongAnswer:
        m_handOffRow->setText(tr("Your answer is long, so the prompt is on your clipboard: paste it into the chat."));
        break;
    }
    // Adds to the text the switch has just set. Since every notice but None sets its text afresh,
    // repeated calls don't pile the sentence up.
    if (state.handOff != HandOff::Notice::None && !state.clipboardKeptAfterQuit)
        m_handOffRow->setText(m_handOffRow->text() + QLatin1Char(' ')
                              + tr("It stays on the clipboard only while Pondly runs."));
    m_handOffRow->setVisible(state.handOff != HandOff::Notice::None);

    if (state.savesFailing) {
        m_saveRow->setText(saveFailureText(state.stateFolder, state.saveFailureNumber, state.saveFailureReason));
    }
    m_saveRow->setVisible(state.savesFailing);
    // A failure says more than slowness: once the write fails, that notice alone.
    m_slowSaveRow->setVisible(state.savesSlow && !state.savesFailing);

    // A failing save says it already: the draft fails for the same reason then.
    const bool showDraft = !state.draftFailure.isEmpty() && !state.savesFailing;
    if (showDraft) {
        //: The system's reason follows on the next line.
        m_draftRow->setText(tr("Your half-typed answer can't be kept on disk, so a quit or a crash would take it.")
                            + QLatin1Char('\n') + NoticeRow::breakablePath(state.draftFailure));
    }
    m_draftRow->setVisible(showDraft);

    const bool showQuarantine = !state.quarantinedPath.isEmpty() && !m_quarantineDismissed;
    if (showQuarantine) {
        m_quarantineRow->setText(tr("Your previous Pondly data could not be read and was kept as %1.")
                                     .arg(NoticeRow::breakablePath(QDir::toNativeSeparators(state.quarantinedPath))));
    }
    m_quarantineRow->setVisible(showQuarantine);

    if (!state.exportedPath.isEmpty()) {
        m_exportRow->setText(tr("Your answers were saved to %1.")
                                 .arg(NoticeRow::breakablePath(QDir::toNativeSeparators(state.exportedPath))));
    }
    m_exportRow->setVisible(!state.exportedPath.isEmpty());

    // While the model is being asked the row offers Cancel and can't be dismissed. Once it has
    // failed, the empty label hides the action and the dismiss button takes its place.
    if (!state.grade.isEmpty()) {
        m_gradeRow->setText(state.grade);
        m_gradeRow->setAction(state.gradeAsking ? tr("Cancel") : QString());
        m_gradeRow->setDismissable(!state.gradeAsking);
    }
    m_gradeRow->setVisible(!state.grade.isEmpty());

    // An empty area would still take the panel's spacing.
    setVisible(!m_gradeRow->isHidden() || !m_handOffRow->isHidden() || !m_saveRow->isHidden() || !m_slowSaveRow->isHidden()
               || !m_draftRow->isHidden() || !m_quarantineRow->isHidden() || !m_exportRow->isHidden());
}

// Builds two lines: what the errno means followed by the reassurance, then the system's reason.
// ENOSPC gives "The disk is full. Your answers are kept until Pondly can save them." with the
// reason below it. A number without a case, such as 0 for none known, gets the general sentence
// naming the folder.
QString NoticeArea::saveFailureText(const QString &stateFolder, int errorNumber, const QString &reason)
{
    const QString folder = NoticeRow::breakablePath(stateFolder);
    QString meaning;
    switch (errorNumber) {
    case ENOSPC:
        meaning = tr("The disk is full.");
        break;
#ifdef EDQUOT
    // EDQUOT is not defined on every platform, hence the guard; without it such a build would
    // fail.
    case EDQUOT:
        meaning = tr("You have used up your share of the disk.");
        break;
#endif
    case EACCES:
    case EPERM:
        meaning = tr("Pondly isn't allowed to write to %1.").arg(folder);
        break;
    case EROFS:
        meaning = tr("%1 is on a disk that can only be read now.").arg(folder);
        break;
    case ENOENT:
    case ENOTDIR:
        meaning = tr("The folder %1 isn't there any more.").arg(folder);
        break;
    case EIO:
        meaning = tr("The disk reported an error while writing to %1.").arg(folder);
        break;
    default:
        meaning = tr("Pondly can't save your answers to %1.").arg(folder);
        break;
    }
    //: After what a failed save means; the system's reason follows on the next line.
    return meaning + QLatin1Char(' ') + tr("Your answers are kept until Pondly can save them.") + QLatin1Char('\n')
        + reason;
}
