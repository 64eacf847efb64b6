#pragma once

#include "popover/widgets/PlainButton.h"

// A plain button whose label sits in a thin capsule outline of its own colour.
class OutlinedButton : public PlainButton
{
    Q_OBJECT

public:
    explicit OutlinedButton(const QString &text = {}, QWidget *parent = nullptr);

protected:
    QSize labelSize() const override;
    void paintLabel(QPainter &painter, const QRect &rect) override;
};
