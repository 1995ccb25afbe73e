#pragma once
// Views deeper than the 80-bit window holds. Such a view keeps, beside its 80-bit window (which
// every other arithmetic reads and which stays the nearest 80-bit form of it), its window with
// every digit (TPreciseWindow). The precise window goes with an 80-bit window only while it is
// that window's precise form: any change of the 80-bit window by a path that knows nothing of
// deep views leaves the precise one behind, and the view is an ordinary one again.
//
// Depth limit: a window whose smaller extent is below 1e-4000 is refused (the zoom stops there
// with DepthLimitMessage); the pixels' differences from the reference, 80-bit numbers, reach to
// about 1e-4930, and the reference orbit at that depth needs about 13 300 bits.
#include "document/IntRect.h"
#include "engine/PlaneMapping.h"
#include "engine/PreciseWindow.h"

#include <QString>
#include <memory>
#include <optional>

using TPreciseWindowPtr = std::shared_ptr<const TPreciseWindow>;

inline constexpr int DepthLimitExponent = 4000;

// p when it is the precise form of window (its nearest 80-bit window is window), else null.
TPreciseWindowPtr PreciseFor(const TPlaneWindow& window, const TPreciseWindowPtr& p);
// The precise form of window: *p when it goes with it, otherwise window's exact value.
TPreciseWindow PreciseOrExact(const TPlaneWindow& window, const TPreciseWindowPtr& p);

// A precise window past the depth limit.
bool BeyondDepthLimit(const TPreciseWindow& window);
QString DepthLimitMessage();

// The window a zoom band of a width x height paint box shows, at the precision it needs, from
// the box's window (precise or exact); nullopt for a band without width or height.
std::optional<TPreciseWindow> PreciseZoomWindow(const TPreciseWindow& current, int width, int height,
                                                TIntRect band);

// ---- Texts of deep bounds ---------------------------------------------------------------------

// Decimals a deep window's bounds are written with: 20 beyond the first decimal of its smaller
// extent (the pixels then sit on their bounds to about 1e-17 of a pixel).
int DeepBoundDecimals(const TPreciseWindow& window);
// A bound in fixed notation with DeepBoundDecimals(window) decimals, its trailing zeros dropped
// ("." always, whatever the locale).
QString DeepBoundText(const TPreciseReal& bound, const TPreciseWindow& window);
// A bound with every binary digit it holds (read back at its precision or more, the same
// number): fixed notation, at least DeepBoundDecimals(window) decimals, trailing zeros dropped.
QString ExactDeepBoundText(const TPreciseReal& bound, const TPreciseWindow& window);
// Significant digits that show a deep window's bound to 1e-6 of its smaller extent (at least 16).
int DeepBoundDigits(const TPreciseWindow& window);

// The mouse readout of pixel (x, y) of a width x height box: "x=... y=..." in fixed notation
// with two decimals beyond the pixel spacing's first one, the decimal separator given.
QString DeepMouseText(const TPreciseWindow& window, int x, int y, int width, int height, QChar separator);

// A real read with all its digits (at a precision that holds them); nullopt: not a real.
std::optional<TPreciseReal> ParsePreciseReal(const QString& text);
// The deep window of four bound texts (Left, Top, Right, Bottom) read with every digit, at the
// precision it needs; nullopt when a text is not a real, or the window is not deep.
std::optional<TPreciseWindow> ParseDeepWindow(const QString& left, const QString& top, const QString& right,
                                              const QString& bottom);
