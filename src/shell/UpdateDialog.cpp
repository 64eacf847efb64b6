/*
 * Presents one update check through two labels and two buttons. The constructor leaves the dialog
 * in the checking state, and showResult later rewrites the same widgets for the outcome it is
 * given. Both states begin without a page address and with the open button hidden, so only a newer
 * release brings these back. The address goes to the UrlOpener on a click, not when the result
 * arrives.
 */
#include "UpdateDialog.h"

#include "engine/handoff/UrlOpener.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

UpdateDialog::UpdateDialog(UrlOpener &opener, QWidget *parent)
    : QDialog(parent)
    , m_opener(opener)
    , m_headline(new QLabel(this))
    , m_detail(new QLabel(this))
{
    setObjectName(QStringLiteral("updateDialog"));
    setWindowTitle(tr("Pondly Updates"));
    m_headline->setObjectName(QStringLiteral("updateHeadline"));
    m_detail->setObjectName(QStringLiteral("updateDetail"));
    QFont bold = m_headline->font();
    bold.setBold(true);
    m_headline->setFont(bold);
    // Feed text is shown as text, never as markup.
    m_headline->setTextFormat(Qt::PlainText);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setWordWrap(true);
    m_detail->setMinimumWidth(320);

    auto *buttons = new QDialogButtonBox(this);
    m_open = buttons->addButton(tr("Open Download Page"), QDialogButtonBox::AcceptRole);
    m_open->setObjectName(QStringLiteral("openUpdatePage"));
    m_close = buttons->addButton(QDialogButtonBox::Close);
    m_close->setObjectName(QStringLiteral("closeUpdateDialog"));
    // An empty QUrl is not valid, so without a page nothing is opened, but the dialog still
    // closes. The button box's own signals are not connected; each button needs its own
    // connection.
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_page.isValid())
            m_opener.openUrl(m_page);
        accept();
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_headline);
    layout->addWidget(m_detail);
    layout->addWidget(buttons);
    // Has to come after the buttons are made: it hides m_open, which has no value before
    // addButton.
    showChecking();
}

void UpdateDialog::showChecking()
{
    m_page = QUrl();
    m_headline->setText(tr("Checking for updates…"));
    m_detail->clear();
    m_open->hide();
}

void UpdateDialog::showResult(const UpdateCheckResult &result, const QString &currentVersion)
{
    // Clears what an earlier result left, so that a failed check after a newer release cannot keep
    // the old page.
    m_page = QUrl();
    m_open->hide();
    switch (result.outcome) {
    case UpdateCheckResult::Outcome::Newer: {
        m_page = result.release.url;
        m_headline->setText(tr("Pondly %1 is available").arg(result.release.version));
        QString detail = tr("You have version %1.").arg(currentVersion);
        // Notes are added after arg() has run, so a "%1" inside them stays literal. Empty notes
        // leave no blank lines behind.
        if (!result.release.notes.isEmpty())
            detail += QStringLiteral("\n\n") + result.release.notes;
        m_detail->setText(detail);
        m_open->show();
        m_open->setDefault(true);
        break;
    }
    case UpdateCheckResult::Outcome::UpToDate:
        m_headline->setText(tr("You're up to date"));
        m_detail->setText(tr("Pondly %1 is the newest version.").arg(currentVersion));
        break;
    case UpdateCheckResult::Outcome::Failed:
        m_headline->setText(tr("Couldn't check for updates"));
        m_detail->setText(result.error);
        break;
    case UpdateCheckResult::Outcome::NotConfigured:
        m_headline->setText(tr("Updates come from your package manager"));
        m_detail->setText(tr("Pondly %1 is updated with the rest of your system, "
                                 "for example with apt or your software centre.")
                              .arg(currentVersion));
        break;
    }
    adjustSize();
}
