#include "PondlyApp.h"

#include "PanelWindow.h"
#include "TrayItem.h"
#include "UpdateDialog.h"
#include "engine/Store.h"

#include <QCursor>

#if __has_include("popover/PopoverView.h")
#include "popover/PopoverView.h"
#define PONDLY_HAVE_POPOVER_VIEW 1
#else
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#endif

namespace {

#ifndef PONDLY_HAVE_POPOVER_VIEW
// PLACEHOLDER for PopoverView until the popover library lands: same shape, 380 wide,
// the status text and the two shell actions.
class PanelPlaceholder : public QWidget
{
public:
    PanelPlaceholder(Store &store, AppActions &actions, QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("popoverView"));
        setFixedWidth(380);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor::fromRgbF(0.99f, 0.96f, 0.90f));
        pal.setColor(QPalette::WindowText, QColor::fromRgbF(0.32f, 0.22f, 0.16f));
        setPalette(pal);
        auto *status = new QLabel(store.statusText(), this);
        QObject::connect(&store, &Store::remainingChanged, status, [status, &store] {
            status->setText(store.statusText());
        });
        auto *updates = new QPushButton(QStringLiteral("Updates"), this);
        updates->setObjectName(QStringLiteral("updatesButton"));
        auto *quit = new QPushButton(QStringLiteral("Quit"), this);
        quit->setObjectName(QStringLiteral("quitButton"));
        QObject::connect(updates, &QPushButton::clicked, this, [&actions] { actions.requestUpdateCheck(); });
        QObject::connect(quit, &QPushButton::clicked, this, [&actions] { actions.quitApplication(); });
        auto *footer = new QHBoxLayout;
        footer->addStretch();
        footer->addWidget(updates);
        footer->addWidget(quit);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(status);
        layout->addSpacing(120);
        layout->addLayout(footer);
    }
};
#endif

}

PondlyApp::PondlyApp(Store &store, UpdateController &updates, Options options, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_updates(updates)
    , m_opener(options.opener ? std::move(options.opener) : std::make_unique<DesktopUrlOpener>())
    , m_actions(updates, std::move(options.quit))
{
#ifdef PONDLY_HAVE_POPOVER_VIEW
    auto *view = new PopoverView(m_store, m_actions, *m_opener);
#else
    auto *view = new PanelPlaceholder(m_store, m_actions);
#endif
    m_panel = std::make_unique<PanelWindow>(
        view, options.trayAvailable ? PanelWindow::Mode::Panel : PanelWindow::Mode::Window);
#ifdef PONDLY_HAVE_POPOVER_VIEW
    connect(view, &PopoverView::contentSizeChanged, m_panel.get(), &PanelWindow::fitContent);
#endif

    if (options.trayAvailable) {
        m_tray = new TrayItem(m_store, this);
        connect(m_tray, &TrayItem::clicked, this, &PondlyApp::togglePanel);
        connect(m_tray, &TrayItem::messageClicked, this, [this] {
            if (m_announcedPage.isValid())
                m_opener->openUrl(m_announcedPage);
        });
    }

    connect(&m_updates, &UpdateController::userCheckStarted, this, [this] {
        dialog()->showChecking();
        presentDialog();
    });
    connect(&m_updates, &UpdateController::userCheckFinished, this, &PondlyApp::showUpdateResult);
    connect(&m_updates, &UpdateController::newerVersionFound, this, &PondlyApp::announceRelease);
}

PondlyApp::~PondlyApp()
{
    delete m_dialog;
}

void PondlyApp::start()
{
    if (m_tray)
        m_tray->show();
    else
        m_panel->present();
}

void PondlyApp::showPanel()
{
    m_panel->present();
}

void PondlyApp::togglePanel()
{
    m_panel->toggleAt(m_tray ? m_tray->geometry() : QRect(), QCursor::pos());
}

UpdateDialog *PondlyApp::dialog()
{
    if (!m_dialog) {
        // Top level, so closing the panel leaves it open; above the panel, which stays on top.
        m_dialog = new UpdateDialog(*m_opener);
        m_dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    return m_dialog;
}

void PondlyApp::showUpdateResult(const UpdateCheckResult &result)
{
    dialog()->showResult(result, m_updates.currentVersion());
    presentDialog();
}

void PondlyApp::presentDialog()
{
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void PondlyApp::announceRelease(const UpdateFeed::Release &release)
{
    if (!m_tray)
        return;
    m_announcedPage = release.url;
    m_tray->showMessage(QStringLiteral("Pondly %1 is available").arg(release.version),
                        QStringLiteral("Click to open its page."));
}
