// The calculation parameters dialog on a deep view: its bounds, or its centre, shown and typed
// with every digit the view needs.
#include "document/DeepView.h"
#include "document/ParamDialog2.h"
#include "ui/DoubleEdit.h"
#include "ui/PaintBoxRanged.h"

#include <algorithm>

// Relies on the paint box already holding the window to show. PreciseFor pairs that window with
// FPrecise, and a view that is not deep clears FShownPrecise, so TypedPrecise cannot later match
// texts of an earlier deep view.
void TParamDialog2::ShowPreciseTexts()
{
    const std::shared_ptr<const TPreciseWindow> p =
        FPaintBox ? PreciseFor(FPaintBox->Window(), FPrecise) : nullptr;
    FShownPrecise = p && p->IsDeep() ? p : nullptr;
    if (!FShownPrecise)
        return;
    // The 80-bit bounds of a deep view may coincide: the mapping from every digit.
    FPaintBox->Mapping() = p->Mapping(FPaintBox->width(), FPaintBox->height());
    if (ShowsMagnPanel()) {
        MagnXEdit->SetValue(FPaintBox->Mapping().FXScale); // MagnYEdit follows...
        MagnYEdit->SetValue(FPaintBox->Mapping().FYScale); // ...and gets its own scale
        TPreciseReal cx(p->Bits()), cy(p->Bits());
        // The centre is half the sum of two opposite edges, worked at the window's own precision.
        // Dividing by a power of two only lowers the exponent, so the halving adds no rounding.
        mpfr_add(cx.Get(), p->Left.Get(), p->Right.Get(), MPFR_RNDN);
        mpfr_div_2ui(cx.Get(), cx.Get(), 1, MPFR_RNDN);
        mpfr_add(cy.Get(), p->Top.Get(), p->Bottom.Get(), MPFR_RNDN);
        mpfr_div_2ui(cy.Get(), cy.Get(), 1, MPFR_RNDN);
        const int digits = DeepBoundDigits(*p);
        CenterXEdit->setText(cx.Scientific(digits));
        CenterYEdit->setText(cy.Scientific(digits));
        // The texts are read back from the boxes and not kept from the strings passed in, so the
        // later comparison is with what the boxes really hold.
        FPreciseCentre[0] = CenterXEdit->text();
        FPreciseCentre[1] = CenterYEdit->text();
        FPreciseCentre[2] = MagnXEdit->text();
    } else {
        WritePreciseEdges(p);
    }
}

void TParamDialog2::WritePreciseEdges(const std::shared_ptr<const TPreciseWindow>& window)
{
    // Must come first: it puts rounded texts into the same four edits, and the loop below then
    // replaces them with the full digits.
    SetEdgeWindow(window->Nearest());
    FShownPrecise = window;
    TDoubleEdit* edits[] = {LeftEdit, TopEdit, RightEdit, BottomEdit};
    const TPreciseReal* bounds[] = {&window->Left, &window->Top, &window->Right, &window->Bottom};
    for (int i = 0; i < 4; ++i) {
        edits[i]->setText(DeepBoundText(*bounds[i], *window));
        FPreciseEdges[i] = edits[i]->text();
    }
}

std::shared_ptr<const TPreciseWindow> TParamDialog2::TypedPrecise() const
{
    if (!FPaintBox)
        return nullptr;
    std::optional<TPreciseWindow> typed;
    if (ShowsMagnPanel()) {
        const QString texts[] = {CenterXEdit->text(), CenterYEdit->text(), MagnXEdit->text()};
        // Untouched texts give back the very window shown, without a loss from its digits being
        // written and parsed again.
        if (FShownPrecise && std::equal(texts, texts + 3, FPreciseCentre))
            return FShownPrecise;
        const std::optional<TPreciseReal> cx = ParsePreciseReal(texts[0]), cy = ParsePreciseReal(texts[1]),
                                          magnX = ParsePreciseReal(texts[2]),
                                          magnY = ParsePreciseReal(MagnYEdit->text());
        // Zero is refused before the exponent is read and the division made; neither has a
        // meaningful result for it.
        if (!cx || !cy || !magnX || !magnY || magnX->IsZero() || magnY->IsZero())
            return nullptr;
        // Half extents (pixels / 2) / magnification about the centre, at the bits the centre's
        // digits and the magnification need.
        const mpfr_prec_t bits = std::max(
            {cx->Bits(), cy->Bits(), mpfr_prec_t(std::max(0L, long(mpfr_get_exp(magnX->Get())))) + 128});
        // The centre again at those bits: its digits hold beyond the pixels.
        TPreciseReal centreX(bits), centreY(bits);
        // A magnification of 2 to the power 200 has the MPFR exponent 201, so the centre is parsed
        // with at least 329 bits. A magnification below 1 adds nothing to the base of 128.
        centreX.Parse(texts[0]);
        centreY.Parse(texts[1]);
        TPreciseWindow w(TPlaneWindow{}, bits);
        TPreciseReal half(bits);
        // With 640 pixels, a magnification of 320 and a centre of -0.5, the extent is 2, half of
        // it is 1, and the edges are -1.5 and 0.5. The absolute value drops the magnification's
        // sign, so low cannot end above high.
        auto axis = [&](const TPreciseReal& centre, const TPreciseReal& magn, int pixels, TPreciseReal& low,
                        TPreciseReal& high) {
            mpfr_si_div(half.Get(), pixels, magn.Get(), MPFR_RNDN);
            mpfr_abs(half.Get(), half.Get(), MPFR_RNDN);
            mpfr_div_2ui(half.Get(), half.Get(), 1, MPFR_RNDN);
            mpfr_sub(low.Get(), centre.Get(), half.Get(), MPFR_RNDN);
            mpfr_add(high.Get(), centre.Get(), half.Get(), MPFR_RNDN);
        };
        axis(centreX, *magnX, FPaintBox->width(), w.Left, w.Right);
        axis(centreY, *magnY, FPaintBox->height(), w.Bottom, w.Top);
        // An ordinary window returns null, which leaves MagnToEdges to use its 80-bit result.
        if (!w.IsDeep())
            return nullptr;
        typed = std::move(w);
    } else {
        const QString texts[] = {LeftEdit->text(), TopEdit->text(), RightEdit->text(), BottomEdit->text()};
        if (FShownPrecise && std::equal(texts, texts + 4, FPreciseEdges))
            return FShownPrecise;
        typed = ParseDeepWindow(texts[0], texts[1], texts[2], texts[3]);
    }
    // The edges are compared in their full digits, so only bounds that truly coincide are refused
    // here.
    if (!typed || typed->Left == typed->Right || typed->Top == typed->Bottom || BeyondDepthLimit(*typed))
        return nullptr;
    typed->FitBits(1 << 16);
    return std::make_shared<const TPreciseWindow>(std::move(*typed));
}
