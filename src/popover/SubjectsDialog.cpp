/*
 * Lets the user tick the subjects the questions come from and import a file of their own. The
 * QuestionSource holds the state: a toggled box calls setSubjectOn, an import calls
 * importQuestions, and the source's subjectsChanged signal runs refresh, which rewrites the boxes
 * and the notes below them from the source. The result of an import is shown apart, in a label
 * that refresh does not touch.
 */
#include "popover/SubjectsDialog.h"

#include "engine/bank/QuestionSource.h"
#include "model/QuestionBank.h"
#include "popover/SubjectNames.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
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
    // Stands until setFileChooser replaces it. getOpenFileName returns an empty string on cancel,
    // which addQuestions takes as giving up.
    m_chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, tr("Add your own questions"),
                                            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                            tr("Questions (*.json *.txt);;All files (*)"));
    };

    auto *intro = new QLabel(tr("The day's questions come from the subjects you tick. A change applies from the next question picked."), this);
    intro->setWordWrap(true);

    // No parent is needed: setWidget hands this widget to the scroll area, and setLayout hands it
    // m_boxes.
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
    // File names appear here, and the default text format would render one that looks like rich
    // text instead of showing it as written.
    m_passedOver->setTextFormat(Qt::PlainText);
    m_outcome->setObjectName(QStringLiteral("importOutcomeLabel"));
    m_outcome->setWordWrap(true);
    m_outcome->setTextFormat(Qt::PlainText);
    m_outcome->hide();

    m_add->setObjectName(QStringLiteral("addQuestionsButton"));
    m_add->setToolTip(tr("Import a file of your own questions as a subject: a JSON array of strings, or plain text with one question per line"));
    connect(m_add, &QPushButton::clicked, this, &SubjectsDialog::addQuestions);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(m_add, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *column = new QVBoxLayout(this);
    column->addWidget(intro);
    column->addWidget(scroll, 1);
    column->addWidget(m_lastOn);
    column->addWidget(m_passedOver);
    column->addWidget(m_outcome);
    column->addWidget(buttons);

    connect(&m_questions, &QuestionSource::subjectsChanged, this, &SubjectsDialog::refresh);
    refresh();
    resize(360, 480);
}

// Boxes belong to positions, not to subjects: existing ones are reused and relabelled, and only
// the difference in number is created or deleted. Going from 10 subjects to 12 adds two boxes,
// then all 12 are written anew.
void SubjectsDialog::refresh()
{
    const QStringList subjects = m_questions.subjects();
    while (m_checks.size() > subjects.size())
        delete m_checks.takeLast();
    while (m_checks.size() < subjects.size()) {
        auto *check = new QCheckBox;
        // The index is the number of boxes so far, which puts the new one ahead of the trailing
        // stretch: with 3 boxes and the stretch at index 3, the new box takes 3 and the stretch
        // moves to 4.
        m_boxes->insertWidget(int(m_checks.size()), check);
        connect(check, &QCheckBox::toggled, this, [this, check](bool on) {
            // The subject is read at the time of the toggle, because a reused box may by then
            // stand for another one. When the source does not accept the change, refresh puts the
            // tick back.
            if (!m_questions.setSubjectOn(check->property("subject").toString(), on))
                refresh();
        });
        m_checks.append(check);
    }
    // Equal counts mean the stretch has not been added yet; from then on the layout holds one item
    // more than m_checks.
    if (m_boxes->count() == m_checks.size())
        m_boxes->addStretch(1);

    bool anyHeld = false;
    // Relies on subjects() listing the shipped subjects first: with 10 shipped and 12 in all,
    // mid(10) leaves the last two as the user's own.
    const QStringList own = subjects.mid(QuestionBank::subjects().size());
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        QCheckBox *check = m_checks.at(i);
        const QString &subject = subjects.at(i);
        const bool isOn = m_questions.isSubjectOn(subject);
        const bool isOwn = own.contains(subject);
        // Without the blocker setChecked would emit toggled and send the state just read back to
        // the source as if the user had clicked.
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
    for (const QString &path : m_questions.malformedOwnFiles())
        passedOver.append(tr("%1: not a JSON array of strings").arg(QFileInfo(path).fileName()));
    // Both values go into one arg call, so a %2 within the folder's path is not taken for the
    // place of the list.
    m_passedOver->setText(passedOver.isEmpty() ? QString()
                                               : tr("Passed over in %1:\n%2").arg(m_questions.ownQuestionsFolder(), passedOver.join(QLatin1Char('\n'))));
    m_passedOver->setVisible(!passedOver.isEmpty());
}

void SubjectsDialog::addQuestions()
{
    // An empty function counts as no choice; calling it would throw.
    const QString path = m_chooseFile ? m_chooseFile() : QString();
    if (path.isEmpty())
        return;
    // The variant holds the new subject's name or the reason for failure. The boxes are not
    // touched here: they follow when the source emits subjectsChanged.
    const std::variant<QString, OwnQuestions::Problem> imported = m_questions.importQuestions(path);
    if (const QString *name = std::get_if<QString>(&imported)) {
        m_outcome->setText(tr("Added “%1” with your questions. It is on from the next question picked.").arg(SubjectNames::displayName(*name)));
    } else {
        m_outcome->setText(tr("Nothing was added from %1: %2").arg(QFileInfo(path).fileName(), problemText(std::get<OwnQuestions::Problem>(imported))));
    }
    m_outcome->show();
}

QString SubjectsDialog::problemText(const OwnQuestions::Problem &problem)
{
    using P = OwnQuestions::Problem;
    // There is no default case, so that a compiler can warn when a new kind has no text.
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
        return tr("line %1: every item of the array must be a question in quotes.").arg(problem.line);
    case P::Empty:
        return tr("line %1: the question is empty.").arg(problem.line);
    case P::TooLong:
        return tr("line %1: the question is longer than %2 characters.").arg(problem.line).arg(OwnQuestions::longestQuestion);
    case P::Duplicate:
        return tr("line %1 repeats the question on line %2.").arg(problem.line).arg(problem.otherLine);
    case P::NoQuestions:
        return tr("it holds no questions.");
    case P::BadName:
        return tr("a subject's name is its file's name, which may hold letters, digits, - and _ only and must not be a shipped subject's: rename the file.");
    case P::Unwritable:
        return tr("the questions could not be saved (%1).").arg(problem.detail);
    }
    return {};
}
