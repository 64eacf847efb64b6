/*
 * Lets the user choose the server and model that grade answers, try them out and save the choice.
 * The widgets hold the unsaved edits; shownSettings() lays them over the grader's kept settings,
 * and listModels(), test() and apply() each work on such a copy. serverChosen() ends the
 * constructor and runs again on each change of server, setting which rows show and asking for the
 * models. Before a test, or a save with grading enabled, checkReach() settles whether answers may
 * go to that server. Cancel drops the edits, though a key already forgotten stays forgotten.
 */
#include "popover/GraderDialog.h"

#include "popover/GradeText.h"
#include "popover/screens/VerdictChoice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Indexes into the server box, in the order the constructor adds its items. Other is compared with
// currentIndex(), so a new preset needs its place in both.
enum ServerChoice { Ollama, LlamaServer, Other };
}

GraderDialog::GraderDialog(Grader &grader, QWidget *parent)
    : QDialog(parent)
    , m_grader(grader)
    , m_enabled(new QCheckBox(tr("Ask a model for a verdict on each answer"), this))
    , m_server(new QComboBox(this))
    , m_address(new QLineEdit(this))
    , m_model(new QComboBox(this))
    , m_modelState(new QLabel(this))
    , m_key(new QLineEdit(this))
    , m_forgetKey(new QPushButton(tr("Forget the key"), this))
    , m_handOff(new QCheckBox(tr("Hand off to the chat too"), this))
    , m_test(new QPushButton(tr("Test"), this))
    , m_outcome(new QLabel(this))
{
    setObjectName(QStringLiteral("graderDialog"));
    setWindowTitle(tr("Verdict from a model"));
    m_enabled->setObjectName(QStringLiteral("graderEnabled"));
    m_server->setObjectName(QStringLiteral("graderServer"));
    m_address->setObjectName(QStringLiteral("graderAddress"));
    m_model->setObjectName(QStringLiteral("graderModel"));
    m_modelState->setObjectName(QStringLiteral("graderModelState"));
    m_key->setObjectName(QStringLiteral("graderKey"));
    m_forgetKey->setObjectName(QStringLiteral("graderForgetKey"));
    m_handOff->setObjectName(QStringLiteral("graderHandOff"));
    m_test->setObjectName(QStringLiteral("graderTest"));
    m_outcome->setObjectName(QStringLiteral("graderOutcome"));

    m_server->addItem(tr("Ollama on this computer"), QString::fromLatin1(GradeExchange::ollamaServer));
    m_server->addItem(tr("llama-server on this computer"), QString::fromLatin1(GradeExchange::llamaServer));
    m_server->addItem(tr("Another server"), QString());
    m_address->setPlaceholderText(QStringLiteral("https://…/v1"));
    m_model->setEditable(true);
    m_model->setMinimumContentsLength(18);
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setPlaceholderText(tr("Kept in your desktop's secret store"));
    // Both labels can show model names and error texts that come from outside, so plain text keeps
    // any markup in them from being rendered.
    for (QLabel *label : {m_modelState, m_outcome}) {
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
    }

    auto *explain = new QLabel(tr("A model running on your computer reads the question, its subject and your answer, "
                                  "and suggests a verdict. Nothing else is sent."),
                               this);
    explain->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(tr("Server:"), m_server);
    form->addRow(QString(), m_address);
    form->addRow(tr("Model:"), m_model);
    form->addRow(QString(), m_modelState);
    form->addRow(tr("API key:"), m_key);
    form->addRow(QString(), m_forgetKey);

    auto *testRow = new QHBoxLayout;
    testRow->addWidget(m_test, 0, Qt::AlignTop);
    testRow->addWidget(m_outcome, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    // Closes only when apply() agrees; a refused server leaves the dialog open with the reason in
    // m_outcome and the edits intact.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (apply())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *column = new QVBoxLayout(this);
    column->addWidget(m_enabled);
    column->addWidget(explain);
    column->addLayout(form);
    column->addWidget(m_handOff);
    column->addLayout(testRow);
    column->addWidget(buttons);

    // As kept.
    const Grader::Settings &s = m_grader.settings();
    m_enabled->setChecked(s.enabled);
    m_handOff->setChecked(s.handOffToo);
    m_confirmedHost = s.confirmedHost;
    m_keyStored = s.keyStored;
    // findData() gives -1 for an address that is no preset's; it is then shown under Other, with
    // its text in the address field.
    const int known = m_server->findData(s.server);
    m_server->setCurrentIndex(known >= 0 ? known : Other);
    if (known < 0)
        m_address->setText(s.server);
    m_model->setCurrentText(s.model);

    // Connected after the fields are filled, so that restoring the kept server doesn't start a
    // listing of its own; the serverChosen() call below starts the one that is needed.
    connect(m_server, &QComboBox::currentIndexChanged, this, &GraderDialog::serverChosen);
    connect(m_address, &QLineEdit::editingFinished, this, &GraderDialog::listModels);
    connect(m_test, &QPushButton::clicked, this, &GraderDialog::test);
    connect(m_forgetKey, &QPushButton::clicked, this, [this] {
        m_grader.storeKey(shownSettings().server, QString(), this, [this](const QString &error) {
            if (error.isEmpty()) {
                m_keyStored = false;
                // Starts from the kept settings, not the shown ones: forgetting the key takes
                // effect at once and must not save the other edits along with it.
                Grader::Settings kept = m_grader.settings();
                kept.keyStored = false;
                m_grader.setSettings(kept);
            }
            m_forgetKey->setVisible(m_keyStored);
            m_outcome->setText(error.isEmpty() ? tr("The key is gone from the secret store.") : error);
        });
    });
    serverChosen();
}

void GraderDialog::serverChosen()
{
    const bool other = m_server->currentIndex() == Other;
    m_address->setVisible(other);
    m_key->setVisible(other);
    m_forgetKey->setVisible(other && m_keyStored);
    // Hiding a field leaves its label standing, so the form hides the whole row, "API key:"
    // included.
    if (QFormLayout *form = findChild<QFormLayout *>()) {
        form->setRowVisible(m_address, other);
        form->setRowVisible(m_key, other);
        form->setRowVisible(m_forgetKey, other && m_keyStored);
    }
    listModels();
}

Grader::Settings GraderDialog::shownSettings() const
{
    // Starting from the kept settings carries over any field this dialog has no widget for.
    Grader::Settings s = m_grader.settings();
    s.enabled = m_enabled->isChecked();
    s.handOffToo = m_handOff->isChecked();
    s.server = m_server->currentIndex() == Other ? m_address->text().trimmed() : m_server->currentData().toString();
    s.model = m_model->currentText().trimmed();
    s.confirmedHost = m_confirmedHost;
    s.keyStored = m_keyStored;
    return s;
}

QString GraderDialog::confirmationText(const QString &host)
{
    return tr("For every answer you give, Pondly will send the question, its subject and your answer to %1. "
              "Send your answers there?").arg(host);
}

// Says whether answers may go to the server in settings, asking the user when its host isn't
// confirmed yet. A yes is written into settings as well as the dialog, since the caller made its
// copy beforehand and goes on to use it. On a no, the reason is in m_outcome.
bool GraderDialog::checkReach(Grader::Settings &settings)
{
    switch (m_grader.reach(settings.server, settings.confirmedHost)) {
    case Grader::Reach::Local:
    case Grader::Reach::Confirmed:
        return true;
    case Grader::Reach::NeedsHttps:
        m_outcome->setText(GradeText::failure(Grader::Failure::NeedsHttps, 0, settings.server, settings.model));
        return false;
    case Grader::Reach::BadAddress:
        m_outcome->setText(GradeText::failure(Grader::Failure::BadAddress, 0, settings.server, settings.model));
        return false;
    case Grader::Reach::NeedsConfirmation:
        break;
    }
    const QString host = QUrl(settings.server).host();
    // m_confirm, when set, answers in place of the message box. In the box Cancel is the default
    // button, so pressing Enter doesn't agree to sending.
    const bool yes = m_confirm ? m_confirm(host)
                               : QMessageBox::question(this, tr("Send answers to %1?").arg(host), confirmationText(host),
                                                       QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel)
            == QMessageBox::Yes;
    if (!yes) {
        m_outcome->setText(GradeText::failure(Grader::Failure::NotConfirmed, 0, settings.server, settings.model));
        return false;
    }
    // Remembered in the dialog so that a Save after a Test doesn't ask again about the same host;
    // it reaches the kept settings only through apply().
    m_confirmedHost = host;
    settings.confirmedHost = host;
    return true;
}

bool GraderDialog::apply()
{
    Grader::Settings s = shownSettings();
    // Off asks nothing: nothing will be sent.
    if (s.enabled && !checkReach(s))
        return false;
    const QString key = m_key->text();
    // The key field shows only for Other, so a key typed before switching to a preset is not
    // stored for that preset. The callback hangs on the grader and captures no dialog, because the
    // dialog closes as soon as this method returns.
    if (m_key->isVisible() && !key.isEmpty()) {
        // Kept once the secret store has it; the settings say only that there is one.
        m_grader.storeKey(s.server, key, &m_grader, [&grader = m_grader, s](const QString &error) mutable {
            if (!error.isEmpty())
                return;
            s.keyStored = true;
            grader.setSettings(s);
        });
        m_key->clear();
    }
    m_grader.setSettings(s);
    return true;
}

void GraderDialog::listModels()
{
    Grader::Settings s = shownSettings();
    // Counted up before the reach check, so that even a change to a server that may not be asked
    // makes replies still under way stale.
    const quint64 listing = ++m_listing;
    // Only a server the user may send to is asked for its models.
    if (m_grader.reach(s.server, s.confirmedHost) != Grader::Reach::Local
        && m_grader.reach(s.server, s.confirmedHost) != Grader::Reach::Confirmed) {
        m_modelState->clear();
        return;
    }
    m_modelState->setText(tr("Looking for models…"));
    m_grader.listModels(s, this, [this, listing, s](const Grader::Probe &probe) {
        // A late reply from a server chosen earlier would otherwise fill the list with the wrong
        // models.
        if (listing != m_listing)
            return;
        if (probe.failure != Grader::Failure::None) {
            m_modelState->setText(probe.failure == Grader::Failure::TimedOut
                                      ? tr("The server didn't list its models in time.")
                                      : GradeText::failure(probe.failure, probe.httpStatus, s.server, s.model));
            return;
        }
        // clear() empties the edit field too, and addItems() then selects the first model, so the
        // user's text is put aside and set again. A typed name stays even when the server doesn't
        // list it; an empty field takes the first model listed.
        const QString typed = m_model->currentText();
        m_model->clear();
        m_model->addItems(probe.models);
        m_model->setCurrentText(typed.isEmpty() && !probe.models.isEmpty() ? probe.models.first() : typed);
        m_modelState->setText(probe.models.isEmpty() ? tr("The server has no models yet.")
                                                     : tr("%Ln models on the server", nullptr, int(probe.models.size())));
    });
}

void GraderDialog::test()
{
    Grader::Settings s = shownSettings();
    if (!checkReach(s))
        return;
    // Disabled until the reply comes, so that one test runs at a time; the callback enables it
    // before looking at the result, and a failed test can be repeated.
    m_test->setEnabled(false);
    m_outcome->setText(tr("Asking %1…").arg(s.model));
    m_grader.test(s, this, [this, s](const Grader::Probe &probe) {
        m_test->setEnabled(true);
        if (probe.failure != Grader::Failure::None) {
            m_outcome->setText(GradeText::failure(probe.failure, probe.httpStatus, s.server, s.model));
            return;
        }
        // Relies on the probe holding a grade whenever its failure is None. The time is shown to a
        // tenth of a second: 2340 ms reads as 2.3 in an English locale.
        m_outcome->setText(tr("%1 answered in %2 s (%3).")
                               .arg(s.model, QLocale().toString(double(probe.elapsedMs) / 1000.0, 'f', 1),
                                    VerdictButton::label(probe.grade->verdict)));
    });
}
