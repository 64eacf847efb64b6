#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;

// In place of the done card while the bank has no questions: says so, and where it looked.
class BankErrorCard : public QWidget
{
    Q_OBJECT

public:
    explicit BankErrorCard(QWidget *parent = nullptr);

    void setState(const QStringList &foldersLookedIn);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_lookedIn;
    QLabel *m_folders;
};
