#pragma once

#include "model/OwnQuestions.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QuestionSource;

// "Subjects…": a box per subject, ticked when the day's choice may take from it, the import of
// a file of the user's own questions and the removal of an own subject. The last ticked box
// cannot be cleared, and says so. What the own-questions folder holds that did not load is
// named below the list.
class SubjectsDialog : public QDialog
{
    Q_OBJECT

public:
    // chooseFile: asks for the file to import; an empty path when the user gave up.
    explicit SubjectsDialog(QuestionSource &questions, QWidget *parent = nullptr);

    void setFileChooser(std::function<QString()> chooseFile) { m_chooseFile = std::move(chooseFile); }
    // Asks before something goes: the question and the name of the action that goes on; true
    // to go on.
    using Confirm = std::function<bool(const QString &question, const QString &detail, const QString &action)>;
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    // What the user reads after an import, or about a problem of one.
    static QString problemText(const OwnQuestions::Problem &problem);

    // Asks for a file and imports it, asking first when it replaces an own subject; what
    // happened shows in the dialog.
    void addQuestions();
    // Asks, then takes the own subject's file away; its answers stay in the history.
    void removeSubject(const QString &subject);

private:
    void refresh();
    void showOutcome(const QString &text);

    QuestionSource &m_questions;
    std::function<QString()> m_chooseFile;
    Confirm m_confirm;
    QVBoxLayout *m_boxes;
    struct Row
    {
        QWidget *row;
        QCheckBox *check;
        QPushButton *remove;
    };
    QList<Row> m_rows;
    QLabel *m_lastOn;
    QLabel *m_passedOver;
    QLabel *m_outcome;
    QPushButton *m_add;
};
