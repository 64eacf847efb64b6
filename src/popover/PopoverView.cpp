/*
 * Builds the panel and keeps it in step with the session. User actions and the session's signals
 * change state and then schedule a refresh; the refresh picks one screen, feeds it, updates
 * header, notices and footer, settles the focus and measures the height. Handlers therefore don't
 * touch the screens' contents directly. The place in the history is m_back, counted from the
 * newest record, with 0 for today; together with m_showHistory and the day's current question it
 * decides which screen shows.
 */
#include "popover/PopoverView.h"

#include "popover/Accessibility.h"
#include "popover/AppActions.h"
#include "popover/SyncStatusText.h"
#include "popover/screens/BankErrorCard.h"
#include "popover/widgets/ChevronButton.h"
#include "popover/screens/DoneCard.h"
#include "popover/FooterRow.h"
#include "popover/HeaderRow.h"
#include "popover/history/HistoryList.h"
#include "popover/history/HistoryScreen.h"
#include "popover/screens/LookBackScreen.h"
#include "popover/widgets/PlainButton.h"
#include "popover/SubjectsDialog.h"
#include "popover/NoticeArea.h"
#include "popover/widgets/Palette.h"
#include "popover/history/ProgressMarks.h"
#include "popover/screens/QuestionScreen.h"
#include "popover/ReminderRow.h"
#include "popover/screens/ScreenStack.h"
#include "popover/widgets/ShadowCaster.h"
#include "popover/Shortcuts.h"
#include "popover/screens/VerdictChoice.h"
#include "engine/handoff/HandOffController.h"
#include "engine/history/History.h"
#include "engine/grader/Grader.h"
#include "popover/GradeText.h"
#include "popover/widgets/Typography.h"
#include "engine/Session.h"
#include "engine/bank/QuestionSource.h"
#include "engine/day/DaySession.h"
#include "engine/day/Draft.h"
#include "engine/persist/AnswerDraft.h"
#include "engine/login/LoginItem.h"
#include "engine/persist/StatePersistence.h"
#include "engine/persist/AnswerDraft.h"
#include "engine/sync/SyncController.h"

#include <QEvent>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int framePadding = 16;
constexpr int frameSpacing = 12;

// Layouts cache their items' heights and learn of a change one level at a time, later; the
// refresh measures at once, so every container on screen drops its cached sizes first.
void invalidateLayouts(QWidget *widget)
{
    // Works from the innermost layouts outwards, so that no container measures itself from a
    // child's stale size. Hidden children are skipped, as they take no part in the height. The
    // widget passed in must have a layout; the recursion checks this for each child before going
    // down.
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden() && child->layout()) {
            invalidateLayouts(child);
            child->updateGeometry();
        }
    }
    widget->layout()->invalidate();
}

}

// The session's parts are used in place, not copied, so the session must outlive the panel. The
// order inside matters: the widgets are built before the first refresh, which uses nearly all of
// them.
PopoverView::PopoverView(Session &session, AppActions &actions, UrlOpener &opener, QWidget *parent)
    : QWidget(parent)
    , m_day(session.day())
    , m_draft(session.draft())
    , m_history(session.history())
    , m_questions(session.questions())
    , m_persistence(session.persistence())
    , m_sync(session.sync())
    , m_loginItem(session.loginItem())
    , m_actions(actions)
    , m_handOff(new HandOffController(opener, this))
    , m_exportNoteTimer(new QTimer(this))
    , m_refreshTimer(new QTimer(this))
    , m_verdictPrompt(session.history())
{
    m_exportNoteTimer->setObjectName(QStringLiteral("exportNoteTimer"));
    m_exportNoteTimer->setSingleShot(true);
    m_exportNoteTimer->setInterval(exportNoteMs);
    connect(m_exportNoteTimer, &QTimer::timeout, this, [this] { showExported(QString()); });
    setObjectName(QStringLiteral("panel"));
    Accessibility::installRoles();
    // Tells Qt not to clear the background before painting, which obliges paintEvent to fill the
    // whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Holds the focus while the editor is away, so that it does not land on a footer control,
    // but never takes it on a click: a click on a button around the editor (their focus is
    // Tab's only) would otherwise carry the focus out of it, and the next keys would go nowhere.
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(panelWidth());
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Wrapped text makes the height depend on the width, so a surrounding layout has to ask
    // heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(framePadding, framePadding, framePadding, framePadding);
    frame->setSpacing(frameSpacing);

    // Each of these appends to the frame, so the order of the calls is the order on screen: header
    // and tray hint, verdict prompt, screens, notices, footer. setReminder relies on the footer
    // being there when it looks up its place.
    buildHeader();
    buildVerdictPrompt();
    buildScreens();
    buildNotices();
    buildFooter();

    // With an interval of zero the refresh runs once control is back in the event loop. By then a
    // change announced by aboutToChange has been made, and the several signals of one action end
    // in a single refresh.
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(0);
    connect(m_refreshTimer, &QTimer::timeout, this, &PopoverView::refresh);

    // The announcement before each change is enough to know that a refresh is due; the
    // NOTIFY signals are listened to as well so that nothing depends on which one is sent.
    connect(&m_day, &DaySession::aboutToChange, this, &PopoverView::scheduleRefresh);
    connect(&m_questions, &QuestionSource::aboutToChange, this, &PopoverView::scheduleRefresh);
    connect(&m_loginItem, &LoginItem::aboutToChange, this, &PopoverView::scheduleRefresh);
    connect(&m_history, &History::aboutToChange, this, &PopoverView::scheduleRefresh);
    connect(&m_day, &DaySession::todayChanged, this, &PopoverView::scheduleRefresh);
    connect(&m_day, &DaySession::answeredTodayChanged, this, &PopoverView::scheduleRefresh);
    connect(&m_loginItem, &LoginItem::enabledChanged, this, &PopoverView::scheduleRefresh);
    connect(&m_history, &History::appended, this, &PopoverView::scheduleRefresh);
    connect(&m_history, &History::changed, this, &PopoverView::scheduleRefresh);
    connect(&m_history, &History::reset, this, &PopoverView::scheduleRefresh);
    connect(&m_day, &DaySession::remainingChanged, this, &PopoverView::scheduleRefresh);
    connect(&m_day, &DaySession::currentChanged, this, &PopoverView::scheduleRefresh);
    connect(&m_persistence, &StatePersistence::statusChanged, this, &PopoverView::scheduleRefresh);
    connect(&m_persistence.draftFile(), &AnswerDraft::statusChanged, this, &PopoverView::scheduleRefresh);
    connect(&m_questions, &QuestionSource::bankChanged, this, &PopoverView::scheduleRefresh);
    connect(&m_sync, &SyncController::statusChanged, this, &PopoverView::scheduleRefresh);
    // Which subjects are on decides whether a revisit is offered.
    connect(&m_questions, &QuestionSource::subjectsChanged, this, &PopoverView::scheduleRefresh);
    connect(m_handOff, &HandOffController::noticeChanged, this, &PopoverView::scheduleRefresh);

    // What was typed before the last quit, when its question is still today's.
    m_answer = m_draft.text();

    // The first picture is there before the panel is ever shown, so its size is right at once.
    refresh();
}

PopoverView::~PopoverView() = default;

// Creates the style and measures a few fonts ahead of time. The heights are thrown away; the gain
// is that Qt has loaded these fonts before the first text needs them. A QApplication must already
// exist.
void PopoverView::prepareLook()
{
    QApplication::style();
    const Typography::Weight semibold = Typography::Weight::Semibold;
    for (const QFont &font : {Typography::plain(11, semibold), Typography::rounded(16, semibold), Typography::rounded(13),
                              Typography::caption()})
        QFontMetricsF(font).height();
}

void PopoverView::buildHeader()
{
    m_header = new HeaderRow(this);
    m_header->setObjectName(QStringLiteral("header"));
    m_header->mark()->setObjectName(QStringLiteral("mark"));
    m_header->progress()->setObjectName(QStringLiteral("progressMarks"));
    LookBackControls *controls = m_header->lookBack();
    controls->setObjectName(QStringLiteral("lookBackControls"));

    ChevronButton *backButton = controls->backButton();
    backButton->setObjectName(QStringLiteral("backButton"));
    backButton->setToolTip(tr("Previous question and your answer (%1)").arg(Shortcuts::nativeText(Shortcuts::back())));
    backButton->setAccessibleName(tr("Previous question and your answer"));
    // Back means older, so the count goes up. setBack limits the value, which is why neither
    // chevron checks for the end of the history.
    connect(backButton, &QAbstractButton::clicked, this, [this] { setBack(m_back + 1); });
    Shortcuts::pressOn(backButton, {Shortcuts::back()});

    ChevronButton *forwardButton = controls->forwardButton();
    forwardButton->setObjectName(QStringLiteral("forwardButton"));
    forwardButton->setToolTip(tr("Forward (%1)").arg(Shortcuts::nativeText(Shortcuts::forward())));
    forwardButton->setAccessibleName(tr("Forward"));
    connect(forwardButton, &QAbstractButton::clicked, this, [this] { setBack(m_back - 1); });
    Shortcuts::pressOn(forwardButton, {Shortcuts::forward()});

    layout()->addWidget(m_header);

    m_trayHint = new QLabel(this);
    m_trayHint->setObjectName(QStringLiteral("trayHint"));
    m_trayHint->setTextFormat(Qt::PlainText);
    m_trayHint->setWordWrap(true);
    m_trayHint->setFont(Typography::caption());
    QPalette hintPalette = m_trayHint->palette();
    hintPalette.setColor(QPalette::WindowText, Palette::cocoaSoft());
    m_trayHint->setPalette(hintPalette);
    m_trayHint->hide();
    layout()->addWidget(m_trayHint);
}

// Records the wish alone. The refresh shows the line only while the history is also empty, so it
// goes away with the first answer.
void PopoverView::setTrayHint(bool shown)
{
    if (shown == m_trayHintWanted)
        return;
    m_trayHintWanted = shown;
    scheduleRefresh();
}

void PopoverView::buildScreens()
{
    m_screens = new ScreenStack(this);
    m_screens->setObjectName(QStringLiteral("screens"));

    m_questionScreen = new QuestionScreen;
    connect(m_questionScreen, &QuestionScreen::answerEdited, this, &PopoverView::setAnswer);
    connect(m_questionScreen, &QuestionScreen::editorFocusChanged, this, &PopoverView::setEditorFocused);
    connect(m_questionScreen, &QuestionScreen::skipRequested, this, &PopoverView::skip);
    connect(m_questionScreen, &QuestionScreen::submitRequested, this, &PopoverView::submit);

    m_lookBackScreen = new LookBackScreen;
    // The same link has two destinations: the history list when the record was opened from there,
    // today's screen when the chevrons led here.
    connect(m_lookBackScreen, &LookBackScreen::backToTodayRequested, this, [this] {
        if (m_lookBackFromHistory)
            returnToHistory();
        else
            setBack(0);
    });
    // lookBackRecord is asked first because it checks that m_back is in range. The index counts
    // from the oldest record: with 10 records and m_back at 3, the verdict goes to index 7.
    connect(m_lookBackScreen, &LookBackScreen::verdictChosen, this, [this](Verdict verdict) {
        if (lookBackRecord())
            m_history.setVerdict(m_history.size() - m_back, verdict);
        // The history may have kept the old value; the buttons show whatever it holds.
        scheduleRefresh();
    });
    // The record is looked up at the moment of the click, so the hand-off uses what the history
    // holds now, and nothing happens if the record is no longer available.
    connect(m_lookBackScreen, &LookBackScreen::discussAgainRequested, this, [this] {
        if (const std::optional<AnswerRecord> record = lookBackRecord())
            m_handOff->handOff(m_day.handOffFor(*record), m_day.chatUrl());
    });
    connect(m_lookBackScreen, &LookBackScreen::copyPromptRequested, this, [this] {
        if (const std::optional<AnswerRecord> record = lookBackRecord())
            m_handOff->copy(m_day.handOffFor(*record).prompt);
    });

    m_doneCard = new DoneCard;
    connect(m_doneCard, &DoneCard::askAnotherRequested, this, [this] { m_day.askAnother(); });
    connect(m_doneCard, &DoneCard::revisitRequested, this, [this] { m_day.revisitOne(); });

    m_bankErrorCard = new BankErrorCard;

    for (QWidget *screen : {static_cast<QWidget *>(m_questionScreen), static_cast<QWidget *>(m_lookBackScreen),
                            static_cast<QWidget *>(m_doneCard), static_cast<QWidget *>(m_bankErrorCard)})
        m_screens->addScreen(screen);
    layout()->addWidget(m_screens);
}

// The dialog is created once, with the panel as its parent, and shown again on later calls.
// Callers must not delete the pointer they get.
SubjectsDialog *PopoverView::openSubjects()
{
    if (!m_subjectsDialog) {
        m_subjectsDialog = new SubjectsDialog(m_questions, this);
        m_subjectsDialog->setWindowFlag(Qt::Window);
    }
    m_subjectsDialog->show();
    m_subjectsDialog->raise();
    m_subjectsDialog->activateWindow();
    return m_subjectsDialog;
}

// Gives an invalid date when the day's key is not an ISO date; whoever calculates with it has to
// check first, as the refresh does.
QDate PopoverView::sessionDay() const
{
    return QDate::fromString(m_day.dayKey(), Qt::ISODate);
}

HistoryScreen *PopoverView::historyPage()
{
    // Built on first need, not with the panel: the first screen is up sooner.
    if (!m_historyPage) {
        // Runs once, so the connections are made once. Code that may come before the first need
        // has to go through historyPage() or test m_historyPage for null, as openRecord does.
        m_historyPage = new HistoryScreen;
        connect(m_historyPage, &HistoryScreen::exportRequested, this, [this] { m_actions.exportHistory(); });
        connect(m_historyPage, &HistoryScreen::subjectsRequested, this, &PopoverView::openSubjects);
        connect(m_historyPage, &HistoryScreen::recordsWanted, this, &PopoverView::scheduleRefresh);
        connect(m_historyPage, &HistoryScreen::recordOpened, this, &PopoverView::openRecord);
        connect(m_historyPage, &HistoryScreen::syncFolderRequested, this, [this] { m_actions.chooseSyncFolder(); });
        // An empty folder is how syncing is turned off; the refresh likewise reads an empty folder
        // as not syncing.
        connect(m_historyPage, &HistoryScreen::stopSyncingRequested, this, [this] { m_sync.setFolder(QString()); });
        m_screens->addScreen(m_historyPage);
    }
    return m_historyPage;
}

void PopoverView::buildNotices()
{
    m_notices = new NoticeArea(this);
    connect(m_notices, &NoticeArea::copyAgainRequested, m_handOff, &HandOffController::copyAgain);
    connect(m_notices, &NoticeArea::handOffDismissRequested, m_handOff, &HandOffController::dismiss);
    connect(m_notices, &NoticeArea::saveRetryRequested, this, [this] { m_persistence.saves().retryNow(); });
    connect(m_notices, &NoticeArea::quarantineDismissed, this, &PopoverView::scheduleRefresh);
    connect(m_notices, &NoticeArea::exportDismissRequested, this, [this] { showExported(QString()); });
    // The grader is optional and setGrader may take it away again, so both handlers look at the
    // pointer when the button is pressed, not when the connection is made.
    connect(m_notices, &NoticeArea::gradeCancelRequested, this, [this] {
        if (m_grader)
            m_grader->cancel();
    });
    connect(m_notices, &NoticeArea::gradeDismissRequested, this, [this] {
        if (m_grader)
            m_grader->dismissFailure();
    });
    layout()->addWidget(m_notices);
}

void PopoverView::buildFooter()
{
    m_footer = new FooterRow(this);
    m_footer->setUpdatesFromFeed(m_actions.updatesFromFeed());
    connect(m_footer, &FooterRow::launchAtLoginToggled, this, &PopoverView::toggleLaunchAtLogin);
    connect(m_footer, &FooterRow::historyToggled, this, &PopoverView::toggleHistory);
    connect(m_footer, &FooterRow::updateCheckRequested, this, [this] { m_actions.requestUpdateCheck(); });
    connect(m_footer, &FooterRow::quitRequested, this, [this] { m_actions.quitApplication(); });
    // The reminder row exists only after setReminder was given a reminder. Showing or hiding it
    // changes the panel's height, which the refresh measures anew.
    connect(m_footer, &FooterRow::reminderToggled, this, [this] {
        if (m_reminderRow) {
            m_reminderRow->setVisible(m_reminderRow->isHidden());
            scheduleRefresh();
        }
    });
    layout()->addWidget(m_footer);
}

void PopoverView::buildVerdictPrompt()
{
    m_verdictRow = new VerdictPromptRow(this);
    m_verdictRow->hide();
    connect(m_verdictRow, &VerdictPromptRow::verdictChosen, this, [this](Verdict verdict) {
        m_verdictPrompt.choose(verdict);
        scheduleRefresh();
    });
    connect(m_verdictRow, &VerdictPromptRow::dismissed, this, [this] {
        m_verdictPrompt.dismiss();
        scheduleRefresh();
    });
    layout()->addWidget(m_verdictRow);
}

void PopoverView::setClipboard(Clipboard *clipboard)
{
    m_handOff->setClipboard(clipboard);
}

HandOff::Notice PopoverView::handOffNotice() const
{
    return m_handOff->notice();
}

// An empty path takes the note away. The timer is handled before the comparison, so a second
// export to the same path gives the note its full time again although the text, and so the panel,
// stays as it is.
void PopoverView::showExported(const QString &path)
{
    if (path.isEmpty())
        m_exportNoteTimer->stop();
    else
        m_exportNoteTimer->start();
    if (path == m_exportedPath)
        return;
    m_exportedPath = path;
    scheduleRefresh();
}

int PopoverView::panelWidth()
{
    return Typography::scaled(380);
}

std::optional<AnswerRecord> PopoverView::lookBackRecord() const
{
    const History &history = m_history;
    // 1 is the newest record and size() the oldest; 0 means today. The upper bound also covers a
    // history that has become shorter since m_back was set.
    if (m_back <= 0 || m_back > history.size())
        return std::nullopt;
    // The newest is known from the start; the older ones once the history is complete, which
    // refreshes the panel.
    if (m_back == 1) {
        const std::optional<StoredRecord> last = history.last();
        return last ? std::optional(last->toRecord()) : std::nullopt;
    }
    if (!history.isComplete())
        return std::nullopt;
    // With 5 records and m_back at 2 this is index 3, the second newest.
    return history.at(history.size() - m_back).toRecord();
}

PopoverView::Screen PopoverView::chooseScreen() const
{
    // The order is the precedence: the history list covers a look back, and a look back covers the
    // open question. A look back whose record can't be had yet falls through to today's screen.
    if (m_showHistory)
        return Screen::History;
    if (lookBackRecord())
        return Screen::LookingBack;
    if (m_day.current())
        return Screen::Question;
    return m_questions.bankEmpty() ? Screen::NoQuestions : Screen::DoneForToday;
}

void PopoverView::scheduleRefresh()
{
    // A request made while one is waiting joins it.
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
}

// Brings everything on screen up to date from the current state, and is written to be run at any
// time. The order counts: the screen is chosen and fed first, then the rows around it are shown or
// hidden, then the focus is placed, and the height is measured last, when nothing that affects it
// can change any more.
void PopoverView::refresh()
{
    // A direct call also covers a refresh that was waiting, so that one need not run.
    m_refreshTimer->stop();
    // Kept before m_screen is overwritten: the export note, the history page and the editor's
    // focus all depend on whether the screen has just changed.
    const Screen previous = m_screen;
    const bool first = !m_refreshed;
    const History &history = m_history;
    const int records = int(history.size());
    const std::optional<Question> current = m_day.current();
    const std::optional<AnswerRecord> lookingAt = lookBackRecord();
    m_screen = chooseScreen();
    // The export's note belongs to the screen it was made on.
    if (!first && m_screen != previous && !m_exportedPath.isEmpty()) {
        // Cleared directly and not through showExported, which would schedule another refresh;
        // refreshNotices below passes the empty path on in this one.
        m_exportedPath.clear();
        m_exportNoteTimer->stop();
    }

    // The mark says what the tray icon says.
    m_header->setState(records >= 1 && !m_showHistory, m_back < records, lookingAt.has_value(),
                       int(std::min<qsizetype>(m_day.answeredToday().size(), ProgressMarks::markCount)),
                       m_day.statusText());

    const bool question = m_screen == Screen::Question;
    // Off the editor before it hides, so that the focus does not land on a footer control.
    if (!question && m_questionScreen->editorHasFocus())
        setFocus(Qt::OtherFocusReason);

    switch (m_screen) {
    case Screen::Question:
        // The question can be read without a check, since this screen is chosen only while the day
        // has a current one.
        m_questionScreen->setState(*current, m_answer, history.firstAnswered(*current));
        m_screens->setCurrent(m_questionScreen);
        break;
    case Screen::LookingBack:
    {
        // records - m_back is the index of the record being shown. The result is itself an index,
        // or nothing when there is no earlier record to set beside it.
        const std::optional<qsizetype> earlier = history.earlierRecord(records - m_back);
        const QDate due = history.dueDay(Question{lookingAt->id, lookingAt->subject, lookingAt->question});
        const QDate today = sessionDay();
        // The last value is the number of days from the session's day to the due day: due on the
        // 4th, seen on the 1st, gives 3, and a due day already past gives a negative number. If
        // either date is invalid, no number is passed.
        m_lookBackScreen->setState(*lookingAt, current.has_value(),
                                   earlier ? std::optional(history.at(*earlier).toRecord()) : std::nullopt,
                                   m_lookBackFromHistory,
                                   due.isValid() && today.isValid() ? std::optional(int(today.daysTo(due))) : std::nullopt);
    }
        m_screens->setCurrent(m_lookBackScreen);
        break;
    case Screen::DoneForToday:
        m_doneCard->setState(records, m_day.dueRevisit().has_value());
        m_screens->setCurrent(m_doneCard);
        break;
    case Screen::History:
        // The second argument is true on arrival at the page, but not when coming back from a
        // record that was opened from it. historyPage() also builds the page here if need be, so
        // the lines below can use m_historyPage directly.
        historyPage()->setState(history.records(), (first || previous != Screen::History) && !m_historyReturn,
                                history.revision(), sessionDay(), m_questions.subjects());
        // Used up at once, so that the next ordinary arrival at the page counts as one again.
        m_historyReturn = false;
        m_historyPage->setSyncState(SyncStatusText::text(m_sync), !m_sync.folder().isEmpty());
        m_screens->setCurrent(m_historyPage);
        break;
    case Screen::NoQuestions:
        m_bankErrorCard->setState(m_questions.bankFolders());
        m_screens->setCurrent(m_bankErrorCard);
        break;
    }
    refreshNotices();

    // The icon is the tray's text: the line names it as it looks now.
    const bool trayHint = m_trayHintWanted && records == 0;
    if (trayHint)
        m_trayHint->setText(tr("Pondly lives in your tray: click %1 there any time").arg(m_day.statusText()));
    m_trayHint->setVisible(trayHint);

    m_footer->setState(m_loginItem.enabled(), m_showHistory, records);

    // The prompt is asked on today's two screens only. While the user reads the history or looks
    // back, the row is hidden.
    const std::optional<AnswerRecord> asked =
        m_verdictPrompt.asked(m_screen == Screen::Question || m_screen == Screen::DoneForToday);
    if (asked) {
        m_verdictRow->setQuestion(asked->question);
        m_verdictRow->setGrade(asked->grade);
    }
    m_verdictRow->setVisible(asked.has_value());

    // The editor is focused whenever its screen comes into view, and whenever the focus was
    // parked on the panel meanwhile; answering or skipping keeps the screen and the focus.
    if (question && !first && (previous != Screen::Question || QApplication::focusWidget() == this))
        focusEditor();
    // Done after the screen has been switched, because the link or the list has to be in view to
    // take the focus. Only a move made from the keyboard, or with the focus already there, leaves
    // such a wish behind.
    if (m_focusDue == FocusDue::LinkBack && m_screen == Screen::LookingBack)
        m_lookBackScreen->linkBack()->setFocus(Qt::TabFocusReason);
    else if (m_focusDue == FocusDue::HistoryList && m_screen == Screen::History)
        m_historyPage->list()->view()->setFocus(Qt::TabFocusReason);
    // Dropped even if the expected screen did not come up, so that it can't pull the focus away at
    // some later refresh.
    m_focusDue = FocusDue::None;

    // Must come after the last change of text or visibility above and before the measuring;
    // otherwise the height could be worked out from cached sizes of the previous content.
    invalidateLayouts(this);
    const int height = heightForWidth(panelWidth());
    // From here on a change of screen counts as one. During the first refresh it does not, so the
    // editor is not given the focus while the panel is still being constructed.
    m_refreshed = true;
    // The width is fixed, so the height alone decides. As a window the panel resizes itself;
    // inside another layout, updateGeometry asks that layout to do it. The signal follows the
    // resize, so listeners find the new size in place.
    if (height != m_preferredHeight) {
        m_preferredHeight = height;
        updateGeometry();
        if (isWindow())
            resize(panelWidth(), height);
        Q_EMIT contentSizeChanged();
    }
    update();
    Q_EMIT refreshed();
}

void PopoverView::focusEditor()
{
    if (m_screen == Screen::Question)
        m_questionScreen->focusEditor();
}

void PopoverView::setAnswer(const QString &answer)
{
    // The same text coming back from the editor ends here, without writing the draft or scheduling
    // a refresh.
    if (answer == m_answer)
        return;
    m_answer = answer;
    m_draft.keep(answer);
    scheduleRefresh();
}

// Limits the position to the history: with 5 records, 6 becomes 5 and -1 becomes 0. The origin
// flag is cleared before the test for no change, so a return to today drops it even when the
// position was 0 already.
void PopoverView::setBack(int back)
{
    back = std::clamp(back, 0, int(m_history.size()));
    if (back == 0)
        m_lookBackFromHistory = false;
    if (back == m_back)
        return;
    m_back = back;
    scheduleRefresh();
}

void PopoverView::setShowHistory(bool show)
{
    if (show == m_showHistory)
        return;
    m_showHistory = show;
    scheduleRefresh();
}

void PopoverView::setEditorFocused(bool focused)
{
    if (focused == m_editorFocused)
        return;
    m_editorFocused = focused;
    scheduleRefresh();
}

// What was typed belonged to the skipped question, so it is emptied in the kept draft as well as
// on screen.
void PopoverView::skip()
{
    m_day.skipQuestion();
    setAnswer(QString());
}

void PopoverView::submit()
{
    const HandOff::Submission submission = m_day.recordAnswer(m_answer);
    // Nothing recorded: the typed text stays, so nothing is lost.
    if (!submission.recorded)
        return;
    // The typed text can go now, because the hand-off below works from the submission and no
    // longer from m_answer.
    setAnswer(QString());
    // With a model grading, the chat is the user's choice; its hand-off is the same as ever.
    if (m_grader && m_grader->enabled() && !m_grader->settings().handOffToo)
        return;
    m_handOff->handOff(submission, m_day.chatUrl());
}

// Null takes the grader away. The old one is disconnected first, so its changes no longer refresh
// the panel, and it is not deleted here. The tick timer is made once and kept for later graders;
// it is not started here but in refreshNotices, while a request is running.
void PopoverView::setGrader(Grader *grader)
{
    if (m_grader)
        disconnect(m_grader, nullptr, this, nullptr);
    m_grader = grader;
    if (!m_gradeTick) {
        m_gradeTick = new QTimer(this);
        m_gradeTick->setInterval(1000);
        connect(m_gradeTick, &QTimer::timeout, this, &PopoverView::scheduleRefresh);
    }
    if (m_grader)
        connect(m_grader, &Grader::changed, this, &PopoverView::scheduleRefresh);
    scheduleRefresh();
}

// Collects one complete State from the controllers for the notice area. Fields left at their
// defaults mean there is nothing to tell, so each call starts from a fresh State and a notice
// disappears once its cause has gone.
void PopoverView::refreshNotices()
{
    NoticeArea::State state;
    state.handOff = m_handOff->notice();
    state.savesFailing = m_persistence.saves().failing();
    state.quarantinedPath = m_persistence.saves().quarantinedPath();
    state.savesSlow = m_persistence.saves().slow();
    if (state.savesFailing) {
        state.stateFolder = m_persistence.stateFolder();
        state.saveFailureReason = m_persistence.saves().failureReason();
        state.saveFailureNumber = m_persistence.saves().failureNumber();
    }
    state.draftFailure = m_persistence.draftFile().failureReason();
    state.exportedPath = m_exportedPath;
    state.clipboardKeptAfterQuit = m_handOff->copyKeptAfterQuit();
    // A running request takes precedence over an earlier failure: the two share one row, and the
    // row's button depends on which of them it shows.
    const bool asking = m_grader && m_grader->asking();
    if (asking) {
        // The limit at zero keeps the count from going negative if the clock is set back during
        // the request. Whole seconds are shown, rounded down: 3700 ms reads as 3.
        const qint64 ms = std::max<qint64>(0, m_day.nowMSecsSinceEpoch() - m_grader->askingSinceMs());
        state.grade = GradeText::asking(m_grader->askingModel(), ms / 1000);
        state.gradeAsking = true;
    } else if (m_grader && m_grader->failure() != Grader::Failure::None) {
        state.grade = GradeText::failure(m_grader->failure(), m_grader->failureStatus(), m_grader->settings().server,
                                         m_grader->settings().model);
    }
    // The seconds count only while they are seen: no wake-up otherwise.
    if (m_gradeTick) {
        // Starting a running timer restarts it, so the next tick comes a second after this
        // refresh. Once the panel is hidden the next refresh stops it, and showing the panel
        // schedules one that sets it going again.
        if (asking && isVisible())
            m_gradeTick->start();
        else
            m_gradeTick->stop();
    }
    m_notices->setState(state);
}

// On a record opened from the list, the button leads back to the list as the link does. Otherwise
// it switches between the list and today, and a look back made with the chevrons is given up on
// the way.
void PopoverView::toggleHistory()
{
    if (!m_showHistory && m_lookBackFromHistory) {
        returnToHistory();
        return;
    }
    setShowHistory(!m_showHistory);
    setBack(0);
}

// The focus is checked now, while the link is still on screen; by the time of the refresh its
// screen is on its way out. setBack(0) also clears the origin flag, so leaving the list later
// leads to today.
void PopoverView::returnToHistory()
{
    if (m_lookBackScreen->linkBack()->hasFocus())
        m_focusDue = FocusDue::HistoryList;
    m_historyReturn = true;
    setShowHistory(true);
    setBack(0);
}

// Turns an index counted from the oldest into a position counted from the newest: with 10 records,
// index 7 becomes 3. The last index, 9, becomes 1, so a valid index never gives 0, which would
// mean today. An index outside the history is ignored.
void PopoverView::openRecord(int recordIndex)
{
    const qsizetype records = m_history.size();
    if (recordIndex < 0 || recordIndex >= records)
        return;
    // From the keyboard (the list, or Return in the search field).
    if (m_historyPage && m_historyPage->isAncestorOf(QApplication::focusWidget()))
        m_focusDue = FocusDue::LinkBack;
    setShowHistory(false);
    setBack(int(records - recordIndex));
    m_lookBackFromHistory = true;
}

// Unlike toggleHistory, leaves the list open if it is open already.
void PopoverView::openHistory()
{
    setShowHistory(true);
    setBack(0);
}

void PopoverView::buildHistoryScreen()
{
    historyPage();
}

// Hands the page its data ahead of time without showing it; the refresh passes the records again
// when the page comes up.
void PopoverView::prepareHistory()
{
    historyPage()->prepare(m_history.records(), m_history.revision(), sessionDay(),
                           m_questions.subjects());
}

// Draws the done card once into a picture nobody sees, so that the work a first drawing needs is
// over before the card is really shown.
void PopoverView::prepareScreens()
{
    // A card already on screen must keep its real state; the expected numbers set below would
    // replace it.
    if (m_screens->current() == m_doneCard)
        return;
    // As it will be once today's questions are answered; the refresh that shows it sets it again.
    m_doneCard->setState(int(m_history.size() + m_day.remaining().size()), false);
    // Before the first layout the stack may have no width yet; then it is the panel's width less
    // the frame's padding of 16 on either side.
    const int width = m_screens->width() > 0 ? m_screens->width() : panelWidth() - 2 * framePadding;
    // At least 1 high, since heightForWidth may answer with -1 and an empty picture can't be
    // painted on.
    m_doneCard->resize(width, std::max(1, m_doneCard->heightForWidth(width)));
    const qreal dpr = devicePixelRatioF();
    // The picture is sized in device pixels: a card of 300 × 200 at a ratio of 2 needs 600 × 400.
    // With the ratio set on it as well, the card is drawn at the scale it will have on screen.
    QPixmap scratch(m_doneCard->size() * dpr);
    scratch.setDevicePixelRatio(dpr);
    scratch.fill(Qt::transparent);
    m_doneCard->render(&scratch);
}

void PopoverView::toggleLaunchAtLogin()
{
    m_loginItem.toggle();
    // The login item may have put the value back; the checkbox shows whatever it holds now.
    scheduleRefresh();
}

// Replaces the reminder row, or removes it when given null. Deleting the old row also takes it out
// of the layout. The new one starts hidden and is shown through the footer or
// showReminderSettings.
void PopoverView::setReminder(Reminder *reminder)
{
    delete m_reminderRow;
    m_reminderRow = nullptr;
    m_footer->setReminderOffered(reminder != nullptr);
    if (reminder) {
        m_reminderRow = new ReminderRow(*reminder, this);
        m_reminderRow->hide();
        // Just above the footer.
        auto *frame = static_cast<QVBoxLayout *>(layout());
        frame->insertWidget(frame->indexOf(m_footer), m_reminderRow);
    }
    scheduleRefresh();
}

void PopoverView::addMenuAction(QAction *action)
{
    m_footer->addMenuAction(action);
}

bool PopoverView::reminderSettingsShown() const
{
    return m_reminderRow && !m_reminderRow->isHidden();
}

void PopoverView::showReminderSettings()
{
    // Does nothing without a reminder or when the row is shown already, so it can be called
    // repeatedly without closing the row or causing a needless refresh.
    if (!m_reminderRow || !m_reminderRow->isHidden())
        return;
    m_reminderRow->show();
    scheduleRefresh();
}

QSize PopoverView::sizeHint() const
{
    // The width is the same whatever the content; the height comes from the layout's current
    // content.
    return {panelWidth(), heightForWidth(panelWidth())};
}

QSize PopoverView::minimumSizeHint() const
{
    return sizeHint();
}

int PopoverView::heightForWidth(int width) const
{
    // What a layout around the panel asks too: it goes to the panel's layout directly.
    return layout()->totalHeightForWidth(width);
}

void PopoverView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Covers the whole panel, as the opaque paint attribute set in the constructor demands.
    p.fillRect(rect(), Palette::cream());
    // Shadows reach past their widgets, so they are drawn here, under them.
    const qreal dpr = devicePixelRatioF();
    // Both screens are asked, whichever is showing; the loop leaves out the widgets that are
    // hidden.
    const QList<QWidget *> casters = m_questionScreen->shadowCasters() + m_lookBackScreen->shadowCasters();
    for (QWidget *w : casters) {
        // Visible as seen from the panel: true for a widget not hidden inside it, even while the
        // panel itself is not on screen, so a panel drawn into a picture has its shadows too.
        if (!w->isVisibleTo(this))
            continue;
        // The list holds plain widgets, so the cast finds out which of them can cast a shadow; one
        // that can may still have none at the moment.
        const auto *caster = dynamic_cast<const ShadowCaster *>(w);
        std::optional<SoftShadow::Spec> spec = caster ? caster->castShadow() : std::nullopt;
        if (!spec)
            continue;
        // The shape is given in the widget's own coordinates and has to be moved to where the
        // widget sits in the panel, as the painter works in the panel's.
        spec->shape.translate(w->mapTo(this, QPoint(0, 0)));
        SoftShadow::paint(p, *spec, dpr);
    }
}

// A show made by the program counts as opening the panel for the verdict prompt; one sent by the
// window system does not, so one opening is not counted twice. The editor gets the focus either
// way, if the question is on screen.
void PopoverView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window system's own show follows a show() later, while the panel is already open.
    if (!event->spontaneous()) {
        m_verdictPrompt.panelOpened();
        scheduleRefresh();
    }
    focusEditor();
}
