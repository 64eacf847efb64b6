#pragma once

#include "popover/widgets/SoftShadow.h"

#include <optional>

// A widget whose soft shadow reaches past its own rectangle; the panel paints it underneath.
class ShadowCaster
{
public:
    virtual ~ShadowCaster() = default;
    // In the widget's own coordinates; nothing when it casts none right now.
    virtual std::optional<SoftShadow::Spec> castShadow() const = 0;
};
