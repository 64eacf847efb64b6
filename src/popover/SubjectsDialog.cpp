#include "popover/SubjectsDialog.h"

#include "engine/bank/QuestionSource.h"
#include "model/QuestionBank.h"
#include "popover/SubjectNames.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

SubjectsDialog::SubjectsDialog(QuestionSource &questions, QWidget *parent)
    : QDialog(parent)
    , m_questions(questions)
    , m_boxes(new QVBoxLayout)
    , m_lastOn(new QLabel(this))
    , m_passedOver(new QLabel(this))
    , m_outcome(new QLabel(this))
    , m_add(new QPushButton(tr("Add questions…"), this))
{
    setObjectName(QStringLiteral("subjectsDialog"));
    setWindowTitle(tr("Subjects"));
    m_chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, tr("Add your own questions"),
                                            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                            tr("Questions (*.json *.txt);;All files (*)"));
    };
    m_confirm = [this](const QString &question, const QString &detail, const QString &action) {
        QMessageBox box(QMessageBox::Question, windowTitle(), question, QMessageBox::Cancel, this);
        box.setInformativeText(detail);
        QPushButton *go = box.addButton(action, QMessageBox::DestructiveRole);
        box.setDefaultButton(QMessageBox::Cancel);
        box.exec();
        return box.clickedButton() == go;
    };

    auto *intro = new QLabel(tr("The day's questions come from the subjects you tick. A change applies from the next question picked."), this);
    intro->setWordWrap(true);

    auto *boxes = new QWidget;
    boxes->setLayout(m_boxes);
    m_boxes->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(boxes);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    m_lastOn->setObjectName(QStringLiteral("lastSubjectOnLabel"));
    m_lastOn->setText(tr("At least one subject stays on, so there is always something to ask."));
    m_lastOn->setWordWrap(true);
    m_passedOver->setObjectName(QStringLiteral("ownFilesPassedOverLabel"));
    m_passedOver->setWordWrap(true);
    m_passedOver->setTextFormat(Qt::PlainText);
    m_outcome->setObjectName(QStringLiteral("importOutcomeLabel"));
    m_outcome->setWordWrap(true);
    m_outcome->setTextFormat(Qt::PlainText);
    m_outcome->hide();
    auto *format = new QLabel(tr("Your own questions come from a file you add: plain text with one question "
                                 "on each line and no blank lines between them, or a JSON array of strings "
                                 "such as [\"What is a cell?\", \"Why do leaves fall?\"]. The file's name "
                                 "is the subject's: word-roots.txt adds “word roots”."), this);
    format->setObjectName(QStringLiteral("questionsFormatLabel"));
    format->setWordWrap(true);
    format->setTextFormat(Qt::PlainText);

    m_add->setObjectName(QStringLiteral("addQuestionsButton"));
    m_add->setToolTip(format->text());
    connect(m_add, &QPushButton::clicked, this, &SubjectsDialog::addQuestions);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(m_add, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *column = new QVBoxLayout(this);
    column->addWidget(intro);
    column->addWidget(scroll, 1);
    column->addWidget(m_lastOn);
    column->addWidget(m_passedOver);
    column->addWidget(format);
    column->addWidget(m_outcome);
    column->addWidget(buttons);

    connect(&m_questions, &QuestionSource::subjectsChanged, this, &SubjectsDialog::refresh);
    refresh();
    resize(400, 680);
}

void SubjectsDialog::refresh()
{
    const QStringList subjects = m_questions.subjects();
    while (m_rows.size() > subjects.size())
        delete m_rows.takeLast().row;
    while (m_rows.size() < subjects.size()) {
        Row row{new QWidget, new QCheckBox, new QPushButton(tr("Remove…"))};
        auto *line = new QHBoxLayout(row.row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(row.check, 1);
        line->addWidget(row.remove);
        m_boxes->insertWidget(int(m_rows.size()), row.row);
        connect(row.check, &QCheckBox::toggled, this, [this, check = row.check](bool on) {
            if (!m_questions.setSubjectOn(check->property("subject").toString(), on))
                refresh();
        });
        connect(row.remove, &QPushButton::clicked, this, [this, remove = row.remove] {
            // Later: the row may go with the subject.
            const QString subject = remove->property("subject").toString();
            QMetaObject::invokeMethod(this, [this, subject] { removeSubject(subject); }, Qt::QueuedConnection);
        });
        m_rows.append(row);
    }
    if (m_boxes->count() == m_rows.size())
        m_boxes->addStretch(1);

    bool anyHeld = false;
    const QStringList own = subjects.mid(QuestionBank::subjects().size());
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        QCheckBox *check = m_rows.at(i).check;
        const QString &subject = subjects.at(i);
        const bool isOn = m_questions.isSubjectOn(subject);
        const bool isOwn = own.contains(subject);
        QPushButton *remove = m_rows.at(i).remove;
        remove->setVisible(isOwn);
        remove->setProperty("subject", subject);
        remove->setObjectName(QStringLiteral("remove_") + subject);
        remove->setAccessibleName(tr("Remove %1").arg(SubjectNames::displayName(subject)));
        const QSignalBlocker quiet(check);
        check->setProperty("subject", subject);
        check->setObjectName(QStringLiteral("subject_") + subject);
        check->setText(isOwn ? tr("%1 (your questions)").arg(SubjectNames::displayName(subject))
                             : SubjectNames::displayName(subject));
        check->setChecked(isOn);
        // The last one on with questions stays on, and says why.
        const bool held = isOn && !m_questions.canTurnOff(subject);
        anyHeld = anyHeld || held;
        check->setEnabled(!held);
        check->setToolTip(held ? m_lastOn->text() : QString());
    }
    m_lastOn->setVisible(anyHeld);

    QStringList passedOver;
    for (const QString &name : m_questions.refusedOwnFiles())
        passedOver.append(tr("%1: a subject's file name takes letters, digits, - and _ only, and no shipped subject's name").arg(name));
    for (const QString &name : m_questions.sameNameOwnFiles())
        passedOver.append(tr("%1: another subject has this name in other capitals").arg(name));
    for (const QString &path : m_questions.malformedOwnFiles())
        passedOver.append(tr("%1: not a JSON array of strings").arg(QFileInfo(path).fileName()));
    for (const QString &path : m_questions.tooBigOwnFiles())
        passedOver.append(tr("%1: too big for a list of questions").arg(QFileInfo(path).fileName()));
    m_passedOver->setText(passedOver.isEmpty() ? QString()
                                               : tr("Passed over in %1:\n%2").arg(m_questions.ownQuestionsFolder(), passedOver.join(QLatin1Char('\n'))));
    m_passedOver->setVisible(!passedOver.isEmpty());
}

void SubjectsDialog::addQuestions()
{
    const QString path = m_chooseFile ? m_chooseFile() : QString();
    if (path.isEmpty())
        return;
    const QString name = OwnQuestions::nameOf(path);
    if (m_questions.subjects().mid(QuestionBank::subjects().size()).contains(name)) {
        const int count = int(m_questions.questionCount(name));
        if (!m_confirm(tr("Replace the %n questions of %1?", nullptr, count).arg(SubjectNames::displayName(name)),
                       tr("The questions of %1 take their place. Your answers stay in the history.").arg(QFileInfo(path).fileName()),
                       tr("Replace")))
            return;
    }
    const std::variant<QString, OwnQuestions::Problem> imported = m_questions.importQuestions(path);
    if (const QString *added = std::get_if<QString>(&imported)) {
        showOutcome(tr("Added “%1” with your questions. It is on from the next question picked.").arg(SubjectNames::displayName(*added)));
    } else {
        showOutcome(tr("Nothing was added from %1: %2").arg(QFileInfo(path).fileName(), problemText(std::get<OwnQuestions::Problem>(imported))));
    }
}

void SubjectsDialog::removeSubject(const QString &subject)
{
    if (!m_questions.subjects().mid(QuestionBank::subjects().size()).contains(subject))
        return;
    const QString shown = SubjectNames::displayName(subject);
    if (!m_confirm(tr("Remove “%1”?").arg(shown),
                   tr("Its file is deleted from %1. Your answers to its questions stay in the history.").arg(m_questions.ownQuestionsFolder()),
                   tr("Remove")))
        return;
    QString reason;
    if (m_questions.removeOwnSubject(subject, &reason))
        showOutcome(tr("Removed “%1”. Your answers to its questions stay in the history.").arg(shown));
    else
        showOutcome(tr("“%1” could not be removed: %2").arg(shown, reason));
}

void SubjectsDialog::showOutcome(const QString &text)
{
    m_outcome->setText(text);
    m_outcome->show();
}

QString SubjectsDialog::problemText(const OwnQuestions::Problem &problem)
{
    using P = OwnQuestions::Problem;
    switch (problem.kind) {
    case P::Unreadable:
        return tr("it could not be read (%1).").arg(problem.detail);
    case P::TooBig:
        return tr("it is too big for a list of questions.");
    case P::NotUtf8:
        return tr("line %1 is not UTF-8 text.").arg(problem.line);
    case P::NotJson:
        return tr("line %1: it starts like JSON but is not a valid JSON array.").arg(problem.line);
    case P::NotStrings:
        return tr("item %1 (line %2): every item of the array must be a question in quotes.").arg(problem.item).arg(problem.line);
    case P::BadEscape:
        return tr("item %1 (line %2): the question holds an escape such as \\ud800 that is only half of a character.").arg(problem.item).arg(problem.line);
    case P::Empty:
        return problem.item > 0 ? tr("item %1 (line %2) is empty: every item must be a question.").arg(problem.item).arg(problem.line)
                                : tr("line %1 is blank: every line must be a question.").arg(problem.line);
    case P::TooLong:
        return problem.item > 0
            ? tr("item %1 (line %2): the question is longer than %3 characters.").arg(problem.item).arg(problem.line).arg(OwnQuestions::longestQuestion)
            : tr("line %1: the question is longer than %2 characters.").arg(problem.line).arg(OwnQuestions::longestQuestion);
    case P::Duplicate:
        return problem.item > 0 ? tr("item %1 (line %2) repeats item %3 (line %4).").arg(problem.item).arg(problem.line).arg(problem.otherItem).arg(problem.otherLine)
                                : tr("line %1 repeats the question on line %2.").arg(problem.line).arg(problem.otherLine);
    case P::NoQuestions:
        return tr("it holds no questions.");
    case P::Exported:
        return tr("it is an export of answers (%1), not a file of questions.").arg(problem.detail);
    case P::Columns:
        return tr("line %1 has columns separated by tabs, like an export of answers: a file of questions has one question on each line and nothing else.").arg(problem.line);
    case P::BadName:
        return tr("a subject's name is its file's name, which may hold letters, digits, - and _ only and must not be a shipped subject's: rename the file.");
    case P::SameName:
        return tr("there is a subject %1 already, its name in other capitals: rename the file to %1 to replace it, or give it a name of its own.").arg(problem.detail);
    case P::Unwritable:
        return tr("the questions could not be saved (%1).").arg(problem.detail);
    }
    return {};
}
