/*
 * Keeps a view's 80-bit window and the deep window held beside it in step. Reads go through
 * PreciseFor, which decides whether the deep window still goes with the 80-bit one, so a setter
 * may change the window alone. Equalising and mapping use the deep form while it goes with the
 * window and fall back on the 80-bit bounds.
 */
#include "document/DocumentView.h"

#include "document/DeepView.h"

TEqualizedView EqualizeView(const TPlaneWindow& window, const std::shared_ptr<const TPreciseWindow>& precise,
                            int width, int height)
{
    TEqualizedView v{window, nullptr};
    if (const TPreciseWindowPtr p = PreciseFor(window, precise)) {
        // The held window is shared and const, so a copy is equalised and its other holders see no
        // change.
        v.Precise = std::make_shared<TPreciseWindow>(*p);
        v.Precise->Equalize(width, height);
        v.Window = v.Precise->Nearest();
    } else {
        TPlaneMapping::EqualizeScales(v.Window, width, height);
    }
    return v;
}

std::shared_ptr<const TPreciseWindow> TDocumentView::Precise() const
{
    return PreciseFor(FWindow, FPrecise);
}

void TDocumentView::SetPrecise(const std::shared_ptr<const TPreciseWindow>& precise)
{
    if (!precise)
        return;
    FPrecise = precise;
    FWindow = precise->Nearest();
}

void TDocumentView::Assign(const TPlaneWindow& window, const std::shared_ptr<const TPreciseWindow>& precise)
{
    FWindow = window;
    FPrecise = precise;
}

void TDocumentView::SetOrdinaryWindow(const TPlaneWindow& window)
{
    FWindow = window;
    FPrecise.reset();
}

TPlaneMapping TDocumentView::Mapping(int width, int height) const
{
    // Factors from every digit: the 80-bit bounds of a deep view may coincide.
    if (const TPreciseWindowPtr precise = Precise())
        return precise->Mapping(width, height);
    TPlaneMapping m;
    m.SetWindow(FWindow.Left, FWindow.Top, FWindow.Right, FWindow.Bottom, width, height);
    return m;
}

void TDocumentView::Equalize(int width, int height)
{
    TEqualizedView v = EqualizeView(FWindow, FPrecise, width, height);
    // When the deep form was used this is its nearest window, so the pair still goes together.
    FWindow = v.Window;
    if (v.Precise)
        FPrecise = std::move(v.Precise);
}

std::optional<TPlaneMapping> TDocumentView::MotionMapping(int width, int height) const
{
    // The window is compared as it stands: a motion left from an earlier window is passed over
    // without having been reset.
    if (FMotion && FMotion->Mapping.FWindow == FWindow && FMotion->Width == width &&
        FMotion->Height == height)
        return FMotion->Mapping;
    return std::nullopt;
}
