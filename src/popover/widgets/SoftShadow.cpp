/*
 * Draws the soft shadow of a rounded rectangle from a pixmap blurred beforehand. paint() turns the
 * Spec into a key for one shared table and, on a miss, has blurredShape() draw the shape as a
 * mask, blur it and tint it. A shape with room for four full corners uses a small square pixmap
 * cut in nine, so its size stays out of the key; a smaller one gets a pixmap of its own size.
 * render() does the same drawing without the table.
 */
#include "popover/widgets/SoftShadow.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace SoftShadow {

namespace {

// Whatever changes the pixels has to be in here, or two different shadows would share a pixmap.
// The offset is left out because it only moves the target.
struct Key
{
    int radius; // all lengths in 1/64 px so that the key hashes exactly
    int blur;
    QRgb colour;
    int dpr;
    int width; // 0 for a nine-patch
    int height;

    friend bool operator==(const Key &, const Key &) = default;
};

size_t qHash(const Key &k, size_t seed = 0) noexcept
{
    return qHashMulti(seed, k.radius, k.blur, k.colour, k.dpr, k.width, k.height);
}

// Rounds to the nearest 1/64: 1.5 becomes 96.
int fixed(qreal v) { return int(std::lround(v * 64)); }

QHash<Key, QPixmap> &cache()
{
    static QHash<Key, QPixmap> pixmaps;
    return pixmaps;
}

// One horizontal box-blur pass of the alpha plane, window 2r+1, edges clamped to zero.
void boxBlurRows(std::vector<float> &src, std::vector<float> &dst, int w, int h, int r)
{
    // The sum slides along the row, so the cost per pixel does not grow with r. With r = 1 the row
    // 0, 3, 0 becomes 1, 1, 1.
    const float scale = 1.0f / float(2 * r + 1);
    for (int y = 0; y < h; ++y) {
        const float *in = &src[size_t(y) * size_t(w)];
        float *out = &dst[size_t(y) * size_t(w)];
        float sum = 0;
        for (int x = -r; x <= r; ++x)
            sum += (x >= 0 && x < w) ? in[x] : 0.0f;
        for (int x = 0; x < w; ++x) {
            out[x] = sum * scale;
            const int add = x + r + 1, drop = x - r;
            sum += (add < w ? in[add] : 0.0f) - (drop >= 0 ? in[drop] : 0.0f);
        }
    }
}

void transpose(const std::vector<float> &src, std::vector<float> &dst, int w, int h)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dst[size_t(x) * size_t(h) + size_t(y)] = src[size_t(y) * size_t(w) + size_t(x)];
}

// Three box passes per axis approximate a Gaussian of the given standard deviation.
void gaussianBlur(std::vector<float> &alpha, int w, int h, qreal sigma)
{
    if (sigma <= 0)
        return;
    // The box width that gives the wanted spread is seldom an odd whole number, so the passes mix
    // the odd widths around it. For sigma 4, ideal is 8.06, lower 7, upper 9 and m = round(1.5) =
    // 2, which makes the radii 3, 3 and 4.
    const qreal ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const qreal m = std::round((12.0 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0));
    int radii[3];
    for (int i = 0; i < 3; ++i)
        radii[i] = ((i < m ? lower : upper) - 1) / 2;

    std::vector<float> tmp(alpha.size());
    for (int r : radii) {
        boxBlurRows(alpha, tmp, w, h, r);
        alpha.swap(tmp);
    }
    // Turned on its side, the plane is h wide and w high, so the row pass blurs the columns; the
    // second transpose turns it back.
    transpose(alpha, tmp, w, h);
    alpha.swap(tmp);
    for (int r : radii) {
        boxBlurRows(alpha, tmp, h, w, r);
        alpha.swap(tmp);
    }
    transpose(alpha, tmp, h, w);
    alpha.swap(tmp);
}

// A blurred rounded rectangle of the given logical size, framed by the blur's extent.
QPixmap blurredShape(QSizeF shape, qreal radius, qreal blur, const QColor &colour, qreal dpr)
{
    const qreal margin = extent(blur);
    const int w = int(std::ceil((shape.width() + 2 * margin) * dpr));
    const int h = int(std::ceil((shape.height() + 2 * margin) * dpr));

    QImage mask(w, h, QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The scope ends the painter before the mask's pixels are read.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        const QRectF r(QPointF(margin, margin), shape);
        // At most half the shorter side: a radius of 20 on a 30 by 24 shape becomes 12.
        const qreal cr = std::min({radius, r.width() / 2, r.height() / 2});
        p.drawRoundedRect(r, cr, cr);
    }

    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        // Read row by row, since QImage pads its rows to multiples of four bytes.
        const uchar *line = mask.constScanLine(y);
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = line[x] / 255.0f;
    }
    // The mask is in device pixels, so the blur has to be too.
    gaussianBlur(alpha, w, h, blur * dpr);

    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const float a = float(colour.alphaF());
    const float red = float(colour.redF()), green = float(colour.greenF()), blue = float(colour.blueF());
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The format is premultiplied, so the colour channels carry the coverage as well and
            // stay at or below alpha.
            const float k = std::clamp(alpha[size_t(y) * size_t(w) + size_t(x)], 0.0f, 1.0f) * a;
            line[x] = qRgba(int(std::lround(red * k * 255)), int(std::lround(green * k * 255)),
                            int(std::lround(blue * k * 255)), int(std::lround(k * 255)));
        }
    }
    QPixmap pixmap = QPixmap::fromImage(out);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

// The corner tile reaches past the shape's corner curve by the blur's extent, so that the
// middle row and column see only straight edges.
qreal cornerSpan(qreal radius, qreal blur) { return 2 * extent(blur) + std::ceil(radius); }

}

qreal extent(qreal blur)
{
    // A blur of 4 reaches 12, a negative one 0.
    return std::ceil(3 * std::max<qreal>(blur, 0));
}

QPixmap render(QSizeF shape, qreal radius, qreal blur, const QColor &colour, qreal devicePixelRatio)
{
    return blurredShape(shape, radius, blur, colour, devicePixelRatio);
}

void paint(QPainter &painter, const Spec &spec, qreal dpr)
{
    if (spec.shape.isEmpty() || spec.colour.alpha() == 0)
        return;
    const qreal margin = extent(spec.blur);
    const QRectF target = spec.shape.translated(spec.offset).adjusted(-margin, -margin, margin, margin);
    const qreal span = cornerSpan(spec.radius, spec.blur);
    // With blur 4 and radius 10 the margin is 12 and the span 34, so the nine-patch needs a target
    // of 69, that is a shape of 45. The extra 1 leaves a middle strip to stretch.
    const bool fits = target.width() >= 2 * span + 1 && target.height() >= 2 * span + 1;

    const Key key{fixed(spec.radius), fixed(spec.blur), spec.colour.rgba(), fixed(dpr),
                  fits ? 0 : fixed(spec.shape.width()), fits ? 0 : fixed(spec.shape.height())};
    auto it = cache().find(key);
    if (it == cache().end()) {
        // The nine-patch source: a shape whose straight parts are one pixel longer than the corners need.
        const qreal side = 2 * (span - margin) + 1;
        const QSizeF shape = fits ? QSizeF(side, side) : spec.shape.size();
        it = cache().insert(key, blurredShape(shape, spec.radius, spec.blur, spec.colour, dpr));
    }
    const QPixmap &pm = *it;

    // Without smoothing, a stretched slice does not blend neighbouring pixels. Both ways out put
    // the caller's hint back.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!fits) {
        painter.drawPixmap(target, pm, QRectF(QPointF(0, 0), QSizeF(pm.size())));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        return;
    }

    // Source slices in device pixels, target slices in logical ones.
    const qreal s = span * dpr;
    // At a ratio of 2 the pixmap for blur 4 and radius 10 is 138 device pixels wide and cut at 0,
    // 68, 70 and 138. Corners keep their size, edges stretch along one axis and the centre along
    // both.
    const qreal pw = pm.width(), ph = pm.height();
    const qreal xs[4] = {0, s, pw - s, pw};
    const qreal ys[4] = {0, s, ph - s, ph};
    const qreal xt[4] = {target.left(), target.left() + span, target.right() - span, target.right()};
    const qreal yt[4] = {target.top(), target.top() + span, target.bottom() - span, target.bottom()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF from(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1]));
            const QRectF to(QPointF(xt[col], yt[row]), QPointF(xt[col + 1], yt[row + 1]));
            painter.drawPixmap(to, pm, from);
        }
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

// Counts what the table holds now: render() adds nothing, and clearCache() brings it to 0.
int cachedPixmapCount()
{
    return int(cache().size());
}

void clearCache()
{
    cache().clear();
}

}
