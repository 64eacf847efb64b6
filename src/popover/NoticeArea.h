#pragma once

#include "engine/handoff/HandOff.h"

#include <QString>
#include <QWidget>

class NoticeRow;

// The panel's notices above the footer, each in its own row: the hand-off that did not reach
// the browser, the saves that fail, the state file kept aside. Hidden while none has anything
// to say. Waving away the kept file is the area's own state; the hand-off's notice belongs to
// whoever made the hand-off, so the area only passes its buttons on.
class NoticeArea : public QWidget
{
    Q_OBJECT

public:
    struct State
    {
        HandOff::Notice handOff = HandOff::Notice::None;
        bool savesFailing = false;
        QString stateFolder;
        QString saveFailureReason;
        int saveFailureNumber = 0; // its errno; 0: none known
        QString quarantinedPath; // empty: nothing was kept aside
        bool savesSlow = false;  // a write has been on its way for seconds
        QString exportedPath;    // empty: no export to tell of
        bool clipboardKeptAfterQuit = true; // the hand-off's prompt outlives Pondly on the clipboard
    };

    explicit NoticeArea(QWidget *parent = nullptr);

    void setState(const State &state);

    // What a failed save means, in words, for its errno; the system's own reason on a second line.
    static QString saveFailureText(const QString &stateFolder, int errorNumber, const QString &reason);

    NoticeRow *handOffRow() const { return m_handOffRow; }
    NoticeRow *saveRow() const { return m_saveRow; }
    NoticeRow *quarantineRow() const { return m_quarantineRow; }
    NoticeRow *slowSaveRow() const { return m_slowSaveRow; }
    NoticeRow *exportRow() const { return m_exportRow; }

Q_SIGNALS:
    void copyAgainRequested();
    void handOffDismissRequested();
    // The failing save's "Try again now".
    void saveRetryRequested();
    void exportDismissRequested();
    // The kept file's notice was waved away; the next setState hides it, for the session.
    void quarantineDismissed();

private:
    NoticeRow *m_handOffRow;
    NoticeRow *m_saveRow;
    NoticeRow *m_quarantineRow;
    NoticeRow *m_slowSaveRow;
    NoticeRow *m_exportRow;
    bool m_quarantineDismissed = false;
};
