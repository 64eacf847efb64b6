#pragma once

#include "popover/widgets/PlainButton.h"
#include "popover/widgets/ShadowCaster.h"

// The main action: a white label on a capsule, either the coral-to-gold gradient with a coral
// shadow (filled) or a faint cocoa capsule without one.
class CapsuleButton : public PlainButton, public ShadowCaster
{
    Q_OBJECT
    Q_PROPERTY(bool filled READ isFilled NOTIFY filledChanged)

public:
    explicit CapsuleButton(const QString &text = {}, QWidget *parent = nullptr);

    void setFilled(bool filled);
    bool isFilled() const { return m_filled; }

    std::optional<SoftShadow::Spec> castShadow() const override;

Q_SIGNALS:
    void filledChanged();

protected:
    QSize labelSize() const override;
    void paintLabel(QPainter &painter, const QRect &rect) override;

private:
    bool m_filled = false;
};
