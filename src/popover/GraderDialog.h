#pragma once

#include "engine/grader/Grader.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Verdict from a model…": whether a model grades each answer, which server (Ollama's or
// llama-server's address on this machine, or another) and which of its models, whether the
// answer still goes to the chat too, and "Test". A server off this machine needs https and the
// user's one-time confirmation naming its host before anything is sent there.
class GraderDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GraderDialog(Grader &grader, QWidget *parent = nullptr);

    // Asks whether answers may go to the host; a message box unless a test says otherwise.
    void setConfirmer(std::function<bool(const QString &host)> confirm) { m_confirm = std::move(confirm); }
    // The settings as the dialog shows them now, not yet kept.
    Grader::Settings shownSettings() const;
    // Keeps what the dialog shows, after the checks; false (the dialog says why) when it may not.
    bool apply();
    // One small request with what the dialog shows; the outcome shows under the button.
    void test();
    // The model list of the server shown.
    void listModels();

    static QString confirmationText(const QString &host);

private:
    // Whether the settings may be used as they are, asking to confirm a new host if need be.
    bool checkReach(Grader::Settings &settings);
    void serverChosen();

    Grader &m_grader;
    std::function<bool(const QString &)> m_confirm;
    QCheckBox *m_enabled;
    QComboBox *m_server;
    QLineEdit *m_address;
    QComboBox *m_model;
    QLabel *m_modelState;
    QLineEdit *m_key;
    QPushButton *m_forgetKey;
    QCheckBox *m_handOff;
    QPushButton *m_test;
    QLabel *m_outcome;
    QString m_confirmedHost;
    bool m_keyStored = false;
    quint64 m_listing = 0;
};
