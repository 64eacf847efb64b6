#pragma once

#include <QWidget>

// The panel's middle region: one screen at a time. Unlike QStackedWidget it is as tall as the
// current screen alone (the panel follows its content), and the hidden screens are left out
// of the layout entirely.
class ScreenStack : public QWidget
{
    Q_OBJECT

public:
    explicit ScreenStack(QWidget *parent = nullptr);

    void addScreen(QWidget *screen);
    void setCurrent(QWidget *screen);
    QWidget *current() const { return m_current; }

private:
    QWidget *m_current = nullptr;
};
