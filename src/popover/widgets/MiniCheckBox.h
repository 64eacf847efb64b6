#pragma once

#include <QCheckBox>
#include <QColor>

// A small checkbox with its label beside it, drawn in the panel's colours. A click does not
// flip it by itself: whoever owns the value sets the check state, so it never shows a value
// that was refused.
class MiniCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit MiniCheckBox(const QString &text = {}, QWidget *parent = nullptr);

    // What the owner of the value shows. Any other change of the check state (a screen
    // reader's Toggle, toggle(), setChecked()) is taken back and asks like a click does.
    void setValue(bool checked);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QRectF boxRect() const;

    void checkStateSet() override;
    void keyPressEvent(QKeyEvent *event) override;

    bool m_keyboardFocus = false;
    bool m_settingValue = false;
    bool m_value = false;
};
