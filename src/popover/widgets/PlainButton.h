#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMargins>

// A button drawn only by its label: no chrome, the label in its own font and colour.
// Padding lies outside the label and is not clickable.
class PlainButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PlainButton(const QString &text = {}, QWidget *parent = nullptr);

    void setColour(const QColor &colour);
    QColor colour() const { return m_colour; }
    void setPadding(const QMargins &padding);
    // How the label sits when the button is wider than the label.
    void setLabelAlignment(Qt::Alignment alignment);
    // Opacity of the whole label while disabled.
    void setDisabledOpacity(qreal opacity);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The label's baseline from the top.
    int baseline() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // The label's rectangle (padding and alignment applied).
    QRect labelRect() const;
    virtual QSize labelSize() const;
    virtual void paintLabel(QPainter &painter, const QRect &rect);
    void paintFocusRing(QPainter &painter, const QRect &rect, qreal radius);

private:
    QColor m_colour;
    QMargins m_padding;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    qreal m_disabledOpacity = 1.0;
    bool m_keyboardFocus = false; // the ring shows only for focus that came from the keyboard
};
