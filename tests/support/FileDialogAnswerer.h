#pragma once

// Answers the file dialogs that come up modal, as a user at the screen meets them: each one is
// handed to the answer once.

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>

#include <functional>

class FileDialogAnswerer
{
public:
    explicit FileDialogAnswerer(std::function<void(QFileDialog *)> answer)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer = std::move(answer)] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog == m_answered)
                return;
            m_answered = dialog;
            ++shown;
            answer(dialog);
        });
        m_timer.start();
    }
    int shown = 0;

private:
    QTimer m_timer;
    QPointer<QFileDialog> m_answered;
};
