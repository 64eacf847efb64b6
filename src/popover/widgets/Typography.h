#pragma once

#include <QFont>
#include <QList>

// The panel's rounded face. Sizes are device-independent pixels at the desktop's default text
// size; a desktop with larger or smaller text scales them (and the panel) in proportion.
namespace Typography {

// The desktop text size at which the sizes are taken as given: Qt's own default, what a
// desktop that says nothing gets.
constexpr qreal referencePointSize = 9.0;
// How far the desktop's size is followed, so that the panel stays usable and on screen.
constexpr qreal minimumScale = 0.8;
constexpr qreal maximumScale = 2.0;

// The desktop's default text size in points.
qreal desktopPointSize();
// Overrides the desktop's size (0 to follow the desktop again); for pictures and tests.
void setDesktopPointSize(qreal points);
// desktopPointSize() / referencePointSize, clamped to the range above.
qreal scale();
// A length that grows with the text.
int scaled(int length);

enum class Weight { Regular, Semibold, Bold, Heavy };

// The CSS weight of the request (400, 600, 700, 800).
int cssWeight(Weight weight);

// The available weight nearest to the wanted one; on a tie, the heavier for wants of 500 and
// more and the lighter below (the CSS rule). Returns wanted when none is available.
int nearestWeight(int wanted, const QList<int> &available);

// "Quicksand" when fontconfig has it, otherwise the default sans-serif face.
QString family();

QFont rounded(int pixelSize, Weight weight = Weight::Regular);
// The non-rounded face, for the look-back controls.
QFont plain(int pixelSize, Weight weight = Weight::Regular);

// Text styles of the panel.
inline QFont headline() { return rounded(13, Weight::Bold); }
inline QFont callout(Weight weight = Weight::Regular) { return rounded(12, weight); }
inline QFont caption(Weight weight = Weight::Regular) { return rounded(10, weight); }
inline QFont caption2() { return rounded(10); }

}
