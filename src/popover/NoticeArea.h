#pragma once

#include "engine/handoff/HandOff.h"

#include <QString>
#include <QWidget>

class NoticeRow;

// The panel's notices above the footer, each in its own row: the hand-off that did not reach
// the browser, the saves that fail, the half-typed answer that cannot be kept, the state file
// kept aside, the model grading an answer. Hidden while none has anything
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
        QString draftFailure; // while the half-typed answer cannot be written: its path and the reason
        QString grade;           // the model at work ("Asking …") or what failed; empty: nothing
        bool gradeAsking = false; // at work: the row offers Cancel, else it can be waved away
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
    NoticeRow *draftRow() const { return m_draftRow; }
    NoticeRow *gradeRow() const { return m_gradeRow; }

Q_SIGNALS:
    void copyAgainRequested();
    void handOffDismissRequested();
    // The failing save's "Try again now".
    void saveRetryRequested();
    void exportDismissRequested();
    void gradeCancelRequested();
    void gradeDismissRequested();
    // The kept file's notice was waved away; the next setState hides it, for the session.
    void quarantineDismissed();

private:
    NoticeRow *m_handOffRow;
    NoticeRow *m_saveRow;
    NoticeRow *m_quarantineRow;
    NoticeRow *m_slowSaveRow;
    NoticeRow *m_exportRow;
    NoticeRow *m_draftRow;
    NoticeRow *m_gradeRow;
    bool m_quarantineDismissed = false;
};
