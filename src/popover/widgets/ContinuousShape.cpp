#include "popover/widgets/ContinuousShape.h"

#include <algorithm>

namespace ContinuousShape {

namespace {

// Three cubic segments per corner, in units of the radius, measured from the corner point
// along the first edge (a) and the second edge (b).
constexpr qreal reach = 1.52866483;

struct CornerFrame
{
    QPointF corner;
    QPointF alongA; // unit vector from the corner back along the edge we arrive on
    QPointF alongB; // unit vector from the corner along the edge we leave on
    qreal r;

    QPointF at(qreal a, qreal b) const { return corner + alongA * (a * r) + alongB * (b * r); }
};

void addCorner(QPainterPath &path, const CornerFrame &f)
{
    path.lineTo(f.at(reach, 0));
    path.cubicTo(f.at(1.08849323, 0), f.at(0.86840689, 0), f.at(0.63149399, 0.07491100));
    path.cubicTo(f.at(0.37282392, 0.16905899), f.at(0.16906013, 0.37282401), f.at(0.07491100, 0.63149399));
    path.cubicTo(f.at(0, 0.86840701), f.at(0, 1.08849299), f.at(0, reach));
}

}

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    const qreal halfShort = std::min(rect.width(), rect.height()) / 2;
    if (radius <= 0) {
        path.addRect(rect);
        return path;
    }
    if (radius * reach > halfShort) {
        const qreal r = std::min(radius, halfShort);
        path.addRoundedRect(rect, r, r);
        return path;
    }
    const QPointF right(1, 0), left(-1, 0), down(0, 1), up(0, -1);
    path.moveTo(rect.left() + radius * reach, rect.top());
    addCorner(path, {rect.topRight(), left, down, radius});
    addCorner(path, {rect.bottomRight(), up, left, radius});
    addCorner(path, {rect.bottomLeft(), right, up, radius});
    addCorner(path, {rect.topLeft(), down, right, radius});
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF &rect)
{
    QPainterPath path;
    const qreal r = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, r, r);
    return path;
}

}
