#pragma once

#include "popover/widgets/PlainButton.h"

// A plain button whose label is a chevron sized by the button's font, like a symbol glyph.
class ChevronButton : public PlainButton
{
    Q_OBJECT

public:
    enum class Direction { Left, Right };

    explicit ChevronButton(Direction direction, QWidget *parent = nullptr);

protected:
    QSize labelSize() const override;
    void paintLabel(QPainter &painter, const QRect &rect) override;

private:
    Direction m_direction;
};
