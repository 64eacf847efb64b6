#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

class QPainter;

// Soft drop shadows of rounded rectangles, blurred once per (radius, blur, colour, device pixel
// ratio) into a nine-patch pixmap and then only stretched and drawn. A shape too small for the
// nine-patch gets a whole pixmap of its own size, cached the same way.
namespace SoftShadow {

struct Spec
{
    QRectF shape;   // the casting shape, in the painter's coordinates
    qreal radius = 0;
    qreal blur = 0; // the Gaussian's standard deviation
    QColor colour;
    QPointF offset;
};

// How far beyond the shape the blurred shadow reaches.
qreal extent(qreal blur);

void paint(QPainter &painter, const Spec &spec, qreal devicePixelRatio);

// The blurred shadow of one shape, unsliced, sized shape + 2 × extent; what the nine-patch
// stands in for.
QPixmap render(QSizeF shape, qreal radius, qreal blur, const QColor &colour, qreal devicePixelRatio);

// Number of pixmaps made so far; each key is rendered once.
int cachedPixmapCount();
void clearCache();

}
