#pragma once
// A document's view, apart from the widgets that show it: the plane window (with every digit
// for a deep view, and the exact image mapping of a view reached by moving the one before),
// the iteration limit, the arithmetic, the colouring and the palette. The document owns one;
// a zoom, a history step, a dialog or a file read change it, and its paint box is given the
// view's mapping on its grid to show it and to map the mouse.
//
// Equalising (both axes of the window at the same scale on a grid) follows one rule, here:
// EqualizeView serves the document and every computation built from a view.
#include "engine/ContinuousColor.h"
#include "engine/EngineTypes.h"
#include "engine/PlaneMapping.h"
#include "engine/PreciseWindow.h"
#include "palette/ColorBarsData.h"

#include <cstdint>
#include <memory>
#include <optional>

// A window equalised on a grid: a deep view's with every digit (Window is its nearest 80-bit
// form), or the 80-bit window itself (Precise null).
struct TEqualizedView {
    TPlaneWindow Window{};
    std::shared_ptr<TPreciseWindow> Precise;
};

// The window at equal scales on a width x height grid, its centre kept. `precise` is used
// while it goes with `window` (it is its precise form); the view is then equalised at its own
// precision.
TEqualizedView EqualizeView(const TPlaneWindow& window, const std::shared_ptr<const TPreciseWindow>& precise,
                            int width, int height);

class TDocumentView {
public:
    // A view reached by moving the one before (wheel, pan, keys): its image mapping, kept to
    // the last bit while the view's window is its window and the image has that size.
    struct TMotion {
        TPlaneMapping Mapping;
        int Width = 0, Height = 0;
    };

    // ---- The window ------------------------------------------------------------------------
    const TPlaneWindow& Window() const { return FWindow; }
    // The window; a deep window held keeps going with it while it is that window's precise form.
    void SetWindow(const TPlaneWindow& window) { FWindow = window; }
    // The window and, when there is one, its deep form with every digit (SetPrecise).
    void SetWindow(const TPlaneWindow& window, const std::shared_ptr<const TPreciseWindow>& precise)
    {
        FWindow = window;
        SetPrecise(precise);
    }
    // A deep window with every digit, while it goes with the window (else null).
    std::shared_ptr<const TPreciseWindow> Precise() const;
    // The deep window held, whether or not it goes with the window.
    const std::shared_ptr<const TPreciseWindow>& HeldPrecise() const { return FPrecise; }
    // Holds a deep window: the window becomes its nearest 80-bit form. Null changes nothing.
    void SetPrecise(const std::shared_ptr<const TPreciseWindow>& precise);
    // The window and the deep window held, as given (a view read from a file).
    void Assign(const TPlaneWindow& window, const std::shared_ptr<const TPreciseWindow>& precise);
    // A window of its own: no deep window is held any more.
    void SetOrdinaryWindow(const TPlaneWindow& window);

    // The view's mapping on a width x height grid: from every digit of a deep window, else from
    // the 80-bit bounds.
    TPlaneMapping Mapping(int width, int height) const;
    // The window equalised on a width x height grid (EqualizeView).
    void Equalize(int width, int height);

    // ---- A moved view ----------------------------------------------------------------------
    const std::optional<TMotion>& Motion() const { return FMotion; }
    void SetMotion(const TPlaneMapping& mapping, int width, int height)
    {
        FMotion = TMotion{mapping, width, height};
    }
    void ResetMotion() { FMotion.reset(); }
    // The moved view's mapping while it is this view's at width x height.
    std::optional<TPlaneMapping> MotionMapping(int width, int height) const;

    // ---- What is computed and how it is coloured -------------------------------------------
    std::uint16_t MaxIter = 100;
    TArithmetic Arithmetic = arFixed32;
    TColouring Colouring = coBands;
    TColorBarsData Palette;

private:
    TPlaneWindow FWindow = DefaultPlaneWindow;
    std::shared_ptr<const TPreciseWindow> FPrecise;
    std::optional<TMotion> FMotion;
};
