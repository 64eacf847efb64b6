/*
 * Swaps a button's text and puts it back when a single-shot timer fires; the running timer is the
 * only record that the swap is on.
 */
#include "popover/widgets/CopyConfirmation.h"

#include "popover/widgets/PlainButton.h"

#include <QTimer>

CopyConfirmation::CopyConfirmation(PlainButton *button)
    : QObject(button)
    , m_button(button)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(shownMs);
    connect(m_timer, &QTimer::timeout, this, &CopyConfirmation::restore);
}

void CopyConfirmation::confirm()
{
    // Saving the label again during the swap would store "Copied" as the button's own text.
    if (!isShown()) {
        m_label = m_button->text();
        // Measured before the text changes, while the hint still belongs to the old label.
        m_button->setMinimumWidth(m_button->sizeHint().width());
        m_button->setText(tr("Copied"));
    }
    // Another click meanwhile shows it a moment longer.
    m_timer->start();
}

bool CopyConfirmation::isShown() const
{
    return m_timer->isActive();
}

void CopyConfirmation::restore()
{
    m_button->setText(m_label);
    m_button->setMinimumWidth(0);
}
