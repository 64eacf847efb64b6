#pragma once

// Fakes and a panel on a real Session in a temporary folder, for the panel's tests.

#include "support/StoreHistory.h"
#include "support/TestSupport.h"
#include "engine/Environment.h"
#include "support/SessionParts.h"
#include "model/StateFile.h"
#include "popover/AppActions.h"
#include "popover/PopoverView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLayout>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include <ctime>

// The zone and the language the expected dates and words of these tests are written in.
inline void useUtcAndUsEnglish()
{
    qputenv("TZ", "UTC");
    tzset();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

class RecordingActions final : public AppActions
{
public:
    void requestUpdateCheck() override { ++updateChecks; }
    void quitApplication() override { ++quits; }
    void exportHistory() override { ++exports; }
    void chooseSyncFolder() override { ++syncFolderChoices; }
    int updateChecks = 0;
    int syncFolderChoices = 0;
    int quits = 0;
    int exports = 0;
};

// Records what it is asked to open; reports success or failure as told, a turn of the event
// loop later, as a real opener does.
class RecordingOpener final : public UrlOpener
{
public:
    void openUrl(const QUrl &url) override { opened.append(url); }
    void openChecked(const QUrl &url, Opened done) override
    {
        openUrl(url);
        QTimer::singleShot(0, [done = std::move(done), ok = succeeds] {
            if (done)
                done(ok);
        });
    }
    QList<QUrl> opened;
    bool succeeds = true;
};

class RecordingClipboard final : public Clipboard
{
public:
    void setText(const QString &value) override
    {
        text = value;
        ++copies;
    }
    bool keptAfterQuit() const override { return managerRuns; }
    QString text;
    int copies = 0;
    bool managerRuns = true; // a clipboard manager takes the text over at quit
};

// The Session's fixture (its random source takes the first candidate, so the day's choice
// follows the bank's order) plus the panel around it.
struct PanelFixture : StoreFixture
{
    RecordingActions actions;
    RecordingOpener opener;
    RecordingClipboard clipboard;
    std::unique_ptr<Session> store;
    // Like the shell's panel window: a fixed-size layout around the view.
    std::unique_ptr<QWidget> window;
    PopoverView *view = nullptr;

    PanelFixture() { clock->now = march7Noon; }

    // Three subjects with two questions each, so a skip has somewhere to go.
    void writeSmallBank() const
    {
        writeBank(QStringLiteral("biology"), {QStringLiteral("What do mitochondria do?"), QStringLiteral("What is a gene?")});
        writeBank(QStringLiteral("history"), {QStringLiteral("When did Rome fall?"), QStringLiteral("Who was Hammurabi?")});
        writeBank(QStringLiteral("philosophy"), {QStringLiteral("What is the trolley problem?"), QStringLiteral("Who was Hypatia?")});
    }

    // A state file of an earlier day with these records: the Session keeps the history and
    // picks today's questions anew.
    void writeState(const QList<AnswerRecord> &history) const
    {
        State state;
        state.day = dayKeyFor(clock->now - oneDay);
        state.history = history;
        StateFile(dataFolder()).write(state);
    }

    bool start()
    {
        store = std::make_unique<Session>(environment());
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->setSizeConstraint(QLayout::SetFixedSize);
        view = new PopoverView(*store, actions, opener, window.get());
        view->setClipboard(&clipboard);
        column->addWidget(view);
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    template<typename T = QWidget>
    T *find(const char *name) const
    {
        return view->findChild<T *>(QLatin1String(name));
    }

    // The footer's "⋯" menu item of that name.
    QAction *menuItem(const char *name) const
    {
        for (QAction *action : view->findChild<QMenu *>(QStringLiteral("footerMenu"))->actions()) {
            if (action->objectName() == QLatin1String(name))
                return action;
        }
        return nullptr;
    }

    // Opens the footer's "⋯" menu and clicks the item, as a user does; false when the item
    // is not there to click.
    bool chooseMenuItem(const char *name) const
    {
        auto *menu = view->findChild<QMenu *>(QStringLiteral("footerMenu"));
        QAction *action = menuItem(name);
        if (!menu || !action)
            return false;
        QTest::mouseClick(find("moreButton"), Qt::LeftButton);
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
            return false;
        const QRect item = menu->actionGeometry(action);
        if (!action->isVisible() || !action->isEnabled() || item.isEmpty()) {
            menu->close();
            return false;
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, item.center());
        const bool closed = QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000);
        settle();
        return closed;
    }

    // Lets the pending refresh run and the window take its new size.
    void settle() const
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QTRY_COMPARE_WITH_TIMEOUT(window->height(), view->sizeHint().height(), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(view->height(), view->sizeHint().height(), 2000);
    }
};

inline AnswerRecord record(const QString &id, const QString &question, const QString &answer, qint64 unixMs)
{
    return AnswerRecord{id, id.section(QLatin1Char(':'), 0, 0), question, answer, ReferenceDate::fromUnixMSecs(unixMs)};
}
