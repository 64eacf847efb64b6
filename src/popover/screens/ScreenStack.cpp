#include "popover/screens/ScreenStack.h"

#include <QVBoxLayout>

ScreenStack::ScreenStack(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

void ScreenStack::addScreen(QWidget *screen)
{
    screen->setParent(this);
    screen->hide();
    layout()->addWidget(screen);
}

void ScreenStack::setCurrent(QWidget *screen)
{
    if (screen == m_current)
        return;
    // Shown before the old one hides, so the focus never falls through to the footer.
    screen->show();
    if (m_current)
        m_current->hide();
    m_current = screen;
}
