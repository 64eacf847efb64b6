#pragma once

#include <QPainterPath>
#include <QRectF>

namespace ContinuousShape {

// A rounded rectangle with continuous (curvature-smooth) corners. The corner curve reaches
// about 1.53 × radius along each edge; where the rectangle is too small for that, the corners
// become ordinary circular ones, clamped to half the shorter side (a capsule at the limit).
QPainterPath roundedRect(const QRectF &rect, qreal radius);

// Fully rounded ends along the shorter side.
QPainterPath capsule(const QRectF &rect);

}
