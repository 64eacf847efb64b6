#pragma once

#include "UpdateController.h"

#include <QDialog>

class QLabel;
class QPushButton;
class UrlOpener;

// The outcome of a check the user asked for: a newer version with a button to its page,
// "You're up to date", why the check failed, or that the package manager brings updates.
class UpdateDialog : public QDialog
{
    Q_OBJECT

public:
    UpdateDialog(UrlOpener &opener, QWidget *parent = nullptr);

    void showChecking();
    void showResult(const UpdateCheckResult &result, const QString &currentVersion);

private:
    UrlOpener &m_opener;
    QLabel *m_headline;
    QLabel *m_detail;
    QPushButton *m_open;
    QPushButton *m_close;
    QUrl m_page;
};
