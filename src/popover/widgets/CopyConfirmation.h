#pragma once

#include <QObject>
#include <QString>

class PlainButton;
class QTimer;

// "Copied" in place of a copy button's label for a moment after a click, so that a copy that
// changes nothing visible is seen to have happened. The button keeps its width meanwhile.
class CopyConfirmation : public QObject
{
    Q_OBJECT

public:
    static constexpr int shownMs = 1500;

    // Belongs to the button.
    explicit CopyConfirmation(PlainButton *button);

    void confirm();
    bool isShown() const;

private:
    void restore();

    PlainButton *m_button;
    QTimer *m_timer;
    QString m_label; // the button's own label while "Copied" shows
};
