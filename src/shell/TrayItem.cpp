#include "TrayItem.h"

#include "StatusIcon.h"
#include "XEmbedTrayIcon.h"
#include "engine/Session.h"
#include "engine/bank/QuestionSource.h"
#include "engine/day/DaySession.h"
#include "engine/login/LoginItem.h"
#include "engine/persist/StatePersistence.h"
#include "engine/reminder/Reminder.h"
#include "engine/sync/SyncController.h"
#include "popover/DateText.h"
#include "popover/SyncStatusText.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

// Keeps references into the session, which must outlive this object. buildMenu() has to run before
// the first refresh(), which writes to the actions it creates.
TrayItem::TrayItem(Session &session, QObject *parent)
    : QObject(parent)
    , m_day(session.day())
    , m_questions(session.questions())
    , m_persistence(session.persistence())
    , m_sync(session.sync())
    , m_loginItem(session.loginItem())
    , m_tray(new QSystemTrayIcon(this))
    , m_menu(std::make_unique<QMenu>())
{
    // Fires once control is back in the event loop. A slot run straight from an aboutToChange
    // signal could still read the values from before the change.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &TrayItem::refresh);
    connect(&m_day, &DaySession::aboutToChange, this, &TrayItem::scheduleRefresh);
    connect(&m_questions, &QuestionSource::aboutToChange, this, &TrayItem::scheduleRefresh);
    connect(&m_loginItem, &LoginItem::aboutToChange, this, &TrayItem::scheduleRefresh);
    connect(&m_day, &DaySession::remainingChanged, this, &TrayItem::scheduleRefresh);
    connect(&m_persistence, &StatePersistence::statusChanged, this, &TrayItem::scheduleRefresh);
    connect(&m_questions, &QuestionSource::bankChanged, this, &TrayItem::scheduleRefresh);
    connect(&m_loginItem, &LoginItem::enabledChanged, this, &TrayItem::scheduleRefresh);
    connect(&m_sync, &SyncController::statusChanged, this, &TrayItem::scheduleRefresh);

    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Trigger is the plain click. Other reasons, such as a middle click or a request for the
        // context menu, emit nothing here.
        if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT clicked();
    });
    connect(m_tray, &QSystemTrayIcon::messageClicked, this, &TrayItem::messageClicked);
    buildMenu();
    refresh();
}

TrayItem::~TrayItem() = default;

void TrayItem::buildMenu()
{
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    // Recorded as the menu opens, before the pointer moves on to an entry.
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] { m_menuPointer = QCursor::pos(); });
    QAction *open = m_menu->addAction(tr("Open Pondly"));
    open->setObjectName(QStringLiteral("openAction"));
    connect(open, &QAction::triggered, this, &TrayItem::openRequested);

    QAction *history = m_menu->addAction(tr("History", "the list of your answers"));
    history->setObjectName(QStringLiteral("historyAction"));
    connect(history, &QAction::triggered, this, &TrayItem::historyRequested);

    QAction *subjects = m_menu->addAction(tr("Subjects…"));
    subjects->setObjectName(QStringLiteral("subjectsAction"));
    connect(subjects, &QAction::triggered, this, &TrayItem::subjectsRequested);

    m_launchAtLogin = m_menu->addAction(tr("Start at login"));
    m_launchAtLogin->setObjectName(QStringLiteral("launchAtLoginAction"));
    m_launchAtLogin->setCheckable(true);
    // Qt has already flipped the check mark when triggered arrives, so it is set again from the
    // login item. setChecked() does not emit triggered, so this cannot call itself.
    connect(m_launchAtLogin, &QAction::triggered, this, [this] {
        // The footer's switch: the system may refuse, and the item then shows what it holds.
        m_loginItem.toggle();
        m_launchAtLogin->setChecked(m_loginItem.enabled());
    });

    m_reminderItem = m_menu->addAction(tr("Remind me at…"));
    m_reminderItem->setObjectName(QStringLiteral("reminderAction"));
    connect(m_reminderItem, &QAction::triggered, this, &TrayItem::reminderSettingsRequested);

    QAction *grader = m_menu->addAction(tr("Verdict from a model…"));
    grader->setObjectName(QStringLiteral("graderAction"));
    connect(grader, &QAction::triggered, this, &TrayItem::graderSettingsRequested);

    QAction *syncFolder = m_menu->addAction(tr("Sync folder…"));
    syncFolder->setObjectName(QStringLiteral("syncFolderAction"));
    connect(syncFolder, &QAction::triggered, this, &TrayItem::syncFolderRequested);

    m_stopSyncing = m_menu->addAction(tr("Stop syncing"));
    m_stopSyncing->setObjectName(QStringLiteral("stopSyncingAction"));
    // An empty path stands for no sync folder; refresh() hides this entry when folder() is empty.
    connect(m_stopSyncing, &QAction::triggered, this, [this] { m_sync.setFolder(QString()); });

    QAction *updates = m_menu->addAction(tr("Check for updates…"));
    updates->setObjectName(QStringLiteral("updatesAction"));
    connect(updates, &QAction::triggered, this, &TrayItem::updateCheckRequested);

    m_menu->addSeparator();
    QAction *quit = m_menu->addAction(tr("Quit"));
    quit->setObjectName(QStringLiteral("quitAction"));
    connect(quit, &QAction::triggered, this, &TrayItem::quitRequested);

    m_tray->setContextMenu(m_menu.get());
}

QString TrayItem::toolTip() const
{
    return m_tray->toolTip();
}

QRect TrayItem::geometry() const
{
    return m_standIn ? m_standIn->globalGeometry() : m_tray->geometry();
}

void TrayItem::show()
{
    m_shown = true;
    m_tray->show();
    if (m_standIn)
        m_standIn->show();
}

void TrayItem::setXEmbedStandIn(bool on)
{
    if (on == bool(m_standIn))
        return;
    if (!on) {
        m_standIn.reset();
        return;
    }
    m_standIn = std::make_unique<XEmbedTrayIcon>(m_menu.get());
    m_standIn->setIcon(m_tray->icon());
    m_standIn->setToolTip(m_tray->toolTip());
    connect(m_standIn.get(), &XEmbedTrayIcon::triggered, this, &TrayItem::clicked);
    if (m_shown)
        m_standIn->show();
}

QWidget *TrayItem::xembedStandIn() const
{
    return m_standIn.get();
}

void TrayItem::setReminder(Reminder *reminder)
{
    // Without this, changes in the previous reminder would go on scheduling refreshes. Passing
    // null detaches it, and the next refresh puts back the menu text without a time.
    if (m_reminder)
        disconnect(m_reminder, nullptr, this, nullptr);
    m_reminder = reminder;
    if (reminder)
        connect(reminder, &Reminder::timeChanged, this, &TrayItem::scheduleRefresh);
    scheduleRefresh();
}

void TrayItem::showMessage(const QString &title, const QString &message)
{
    m_tray->showMessage(title, message, m_tray->icon());
}

TrayTooltip::Status TrayItem::tooltipStatus() const
{
    // A snapshot taken anew for each refresh; the wording is left to TrayTooltip::text().
    TrayTooltip::Status status;
    status.questionsLeft = int(m_day.remaining().size());
    status.savesFailing = m_persistence.saves().failing();
    status.savesSlow = m_persistence.saves().slow();
    status.noQuestions = m_questions.bankEmpty();
    status.sync = SyncStatusText::text(m_sync);
    return status;
}

void TrayItem::scheduleRefresh()
{
    // Starting a timer that is already pending restarts it, so five signals in a row still end in
    // one refresh.
    m_refresh.start();
}

void TrayItem::refresh()
{
    m_launchAtLogin->setChecked(m_loginItem.enabled());
    m_stopSyncing->setVisible(!m_sync.folder().isEmpty());
    // No reminder object and a reminder without a time both give nullopt, and so the same plain
    // menu text.
    const std::optional<QTime> remindAt = m_reminder ? m_reminder->time() : std::nullopt;
    const QLocale locale;
    //: The tray menu's item while a daily reminder is set: "Remind me at 18:30…".
    m_reminderItem->setText(remindAt ? tr("Remind me at %1…").arg(locale.toString(*remindAt, DateText::shortTimeFormat(locale)))
                                     : tr("Remind me at…"));
    const QString toolTip = TrayTooltip::text(tooltipStatus());
    if (toolTip != m_tray->toolTip())
        m_tray->setToolTip(toolTip);
    if (m_standIn && m_standIn->toolTip() != toolTip)
        m_standIn->setToolTip(toolTip);
    const QString text = m_day.statusText();
    const bool warning = m_persistence.saves().failing();
    // Drawing the icon renders every size again, so it is skipped when neither input changed. The
    // null test covers the first call: an empty status text without a warning could match the
    // initial members, and the tray would then get no icon.
    if (text == m_text && warning == m_warning && !m_tray->icon().isNull())
        return;
    m_text = text;
    m_warning = warning;
    m_tray->setIcon(StatusIcon::icon(text, warning));
    // Reuses the icon just set on the Qt item, so both show the same picture without a second
    // rendering.
    if (m_standIn)
        m_standIn->setIcon(m_tray->icon());
}
