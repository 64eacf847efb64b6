#pragma once

#include "engine/handoff/HandOff.h"
#include "model/AnswerRecord.h"
#include "popover/VerdictPrompt.h"

#include <QWidget>
#include <optional>

class AppActions;
class QAction;
class QLabel;
class BankErrorCard;
class Clipboard;
class DoneCard;
class FooterRow;
class Grader;
class HandOffController;
class HeaderRow;
class HistoryScreen;
class HistoryList;
class LookBackScreen;
class SubjectsDialog;
class NoticeArea;
class QTimer;
class QuestionScreen;
class Reminder;
class ReminderRow;
class ScreenStack;
class Session;
class DaySession;
class Draft;
class History;
class LoginItem;
class QuestionSource;
class StatePersistence;
class SyncController;
class UrlOpener;
class VerdictPromptRow;

// The whole panel: header, one screen in the middle, notices, footer. Everything shown is set
// by one refresh from the session's parts' values and the view's own state: it chooses the screen and
// hands each part the values it shows; what the parts do with the user's clicks lives in them
// (the hand-off in HandOffController, the verdict row's rules in VerdictPrompt, the export in
// the shell's AppActions). Any number of changes in one turn of the event loop cause one
// refresh. 380 points wide (more with larger desktop text) and as tall as its content.
class PopoverView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(Screen screen READ screen NOTIFY refreshed)
    Q_PROPERTY(int back READ back NOTIFY refreshed)
    Q_PROPERTY(bool showHistory READ showHistory NOTIFY refreshed)
    Q_PROPERTY(QString answer READ answer NOTIFY refreshed)
    Q_PROPERTY(bool editorFocused READ editorFocused NOTIFY refreshed)

public:
    enum class Screen { Question, LookingBack, DoneForToday, History, NoQuestions };
    Q_ENUM(Screen)

    // 380 at the desktop's default text size, in proportion to it otherwise.
    static int panelWidth();
    // Brings up the style and the panel's faces, which their first use does otherwise: a
    // start calls it while it still waits for something else.
    static void prepareLook();

    PopoverView(Session &session, AppActions &actions, UrlOpener &opener, QWidget *parent = nullptr);
    ~PopoverView() override;

    // View state.
    Screen screen() const { return m_screen; }
    int back() const { return m_back; }
    bool showHistory() const { return m_showHistory; }
    QString answer() const { return m_answer; }
    bool editorFocused() const { return m_editorFocused; }

    // Shows the history screen, as the footer's history button does when it is closed.
    void openHistory();
    // Opens a history record as looking back does, from the history, which its link returns to.
    void openRecord(int recordIndex);
    // Looking back at a record that a history card opened.
    bool lookingBackFromHistory() const { return m_lookBackFromHistory; }
    // Builds the history screen, without its records, while nothing else is waiting.
    void buildHistoryScreen();
    // Works out ahead what the history screen opens with (building it first if need be).
    void prepareHistory();
    // Shows "Subjects…", made on first need and kept.
    SubjectsDialog *openSubjects();
    // Lays out and draws, off screen, the card the first answer of a day leads to, so that
    // its first showing finds its text shaped and its glyphs drawn.
    void prepareScreens();

    // The record `back` steps to, newest first; nothing when back is 0 or past the oldest.
    std::optional<AnswerRecord> lookBackRecord() const;

    // The model that grades answers, when there is one: the panel shows it at work, and an
    // answer given while it is on goes to the chat only when the user wants that too.
    void setGrader(Grader *grader);
    Grader *grader() const { return m_grader; }

    // The daily reminder to offer in the footer's menu; without one the menu has no "Reminder…".
    void setReminder(Reminder *reminder);
    // An item of the footer's "⋯" menu, shown above "Check for updates…" in the order added.
    // The caller keeps the action (parent it to the panel or to itself) and connects it.
    void addMenuAction(QAction *action);
    bool reminderSettingsShown() const;
    // Where the prompt goes when the browser cannot take it; none until the application sets it.
    void setClipboard(Clipboard *clipboard);
    // What the hand-off notice says now.
    HandOff::Notice handOffNotice() const;
    // The first start's line under the header that says where Pondly lives (while there is a
    // tray to live in); it goes with the first answer.
    void setTrayHint(bool shown);
    // Says where the history was exported to: a note that goes by itself after a few seconds,
    // at the next screen, or when waved away.
    void showExported(const QString &path);
    static constexpr int exportNoteMs = 6000;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

public Q_SLOTS:
    // Opens the reminder's setting above the footer (the tray menu's "Remind me at…").
    void showReminderSettings();

Q_SIGNALS:
    // After every refresh; the refresh count is what the tests watch.
    void refreshed();
    // After a refresh that changed the preferred height: the window around should resize.
    void contentSizeChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildHeader();
    void buildScreens();
    HistoryScreen *historyPage();
    // The session's day, which the history's progress is counted up to.
    QDate sessionDay() const;
    void buildNotices();
    void buildFooter();
    void buildVerdictPrompt();

    void scheduleRefresh();
    void refresh();
    Screen chooseScreen() const;
    void focusEditor();

    void setAnswer(const QString &answer);
    void setBack(int back);
    void setShowHistory(bool show);
    void setEditorFocused(bool focused);

    void skip();
    void submit();
    void toggleHistory();
    // Back to the history from a card it opened, where the user left it.
    void returnToHistory();
    void toggleLaunchAtLogin();
    void refreshNotices();

    DaySession &m_day;
    Draft &m_draft;
    History &m_history;
    QuestionSource &m_questions;
    StatePersistence &m_persistence;
    SyncController &m_sync;
    LoginItem &m_loginItem;
    AppActions &m_actions;
    HandOffController *m_handOff;
    Grader *m_grader = nullptr;
    // Counts the seconds of "Asking …" while the panel shows it.
    QTimer *m_gradeTick = nullptr;

    // View state; never saved.
    QString m_answer;
    bool m_showHistory = false;
    int m_back = 0;
    bool m_editorFocused = false;
    // Looking back at a card the history opened: the way back leads to the history.
    bool m_lookBackFromHistory = false;
    // The history shows again after a card: where it was, not afresh.
    bool m_historyReturn = false;
    // A card opened from the keyboard: the focus goes to the way back, and from there back to
    // the list, once the refresh has shown the screen.
    enum class FocusDue { None, LinkBack, HistoryList };
    FocusDue m_focusDue = FocusDue::None;
    QString m_exportedPath; // empty: no export to tell of
    QTimer *m_exportNoteTimer;

    Screen m_screen = Screen::Question;
    bool m_refreshed = false; // the first refresh has run
    int m_preferredHeight = -1;
    QTimer *m_refreshTimer;

    // Which answer the verdict row asks about, and which one was waved away.
    VerdictPrompt m_verdictPrompt;

    HeaderRow *m_header = nullptr;
    QLabel *m_trayHint = nullptr;
    bool m_trayHintWanted = false;
    VerdictPromptRow *m_verdictRow = nullptr;
    ScreenStack *m_screens = nullptr;
    QuestionScreen *m_questionScreen = nullptr;
    LookBackScreen *m_lookBackScreen = nullptr;
    DoneCard *m_doneCard = nullptr;
    HistoryScreen *m_historyPage = nullptr; // see historyPage()
    SubjectsDialog *m_subjectsDialog = nullptr;
    FooterRow *m_footer = nullptr;
    ReminderRow *m_reminderRow = nullptr;

    BankErrorCard *m_bankErrorCard = nullptr;
    NoticeArea *m_notices = nullptr;
};
