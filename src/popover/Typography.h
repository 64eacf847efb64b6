#pragma once

#include <QFont>
#include <QList>

// The panel's rounded face. Sizes are device-independent pixels.
namespace Typography {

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
