#pragma once

#include "model/OwnQuestions.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QuestionSource;

// "Subjects…": a box per subject, ticked when the day's choice may take from it, and the
// import of a file of the user's own questions. The last ticked box cannot be cleared, and
// says so. What the own-questions folder holds that did not load is named below the list.
class SubjectsDialog : public QDialog
{
    Q_OBJECT

public:
    // chooseFile: asks for the file to import; an empty path when the user gave up.
    explicit SubjectsDialog(QuestionSource &questions, QWidget *parent = nullptr);

    void setFileChooser(std::function<QString()> chooseFile) { m_chooseFile = std::move(chooseFile); }
    // What the user reads after an import, or about a problem of one.
    static QString problemText(const OwnQuestions::Problem &problem);

    // Asks for a file and imports it; what happened shows in the dialog.
    void addQuestions();

private:
    void refresh();

    QuestionSource &m_questions;
    std::function<QString()> m_chooseFile;
    QVBoxLayout *m_boxes;
    QList<QCheckBox *> m_checks;
    QLabel *m_lastOn;
    QLabel *m_passedOver;
    QLabel *m_outcome;
    QPushButton *m_add;
};
