/*
 * Chooses the arithmetic for a computation from the size of the image's scales. CheckArithmetic
 * decides without showing anything and returns a TArithmeticCheck built by Ask or Keep;
 * ApplyArithmeticCheck then shows its message, if it has one, and returns the arithmetic to use.
 * Nothing is stored here, so the caller has to keep the returned value.
 */
#include "engine/ArithmeticChoice.h"

#include "base/MessageService.h"
#include "base/Prefs.h"

#include <cmath>

namespace {
const char* const ProposeFixed32 =
    "Pour accelerer les calculs, vous pouvez passer en mode virgule fixe 32 bits.\r\r"
    "Voulez vous faire ce changement ?";
const char* const NeedFloat64 = "Le mode de calcul n'est pas assez précis pour ce grossissement.\r\r"
                                "Voulez vous passez en mode virgule flottante 64 bits ?";
const char* const ProposeFloat64 =
    "Pour accélérer les calcul, vous pouvez passer en mode virgule flottante 64 bits\r\r"
    "Voulez vous passez en mode virgule flottante 64 bits ?";
const char* const NeedFloat80 = "Le mode de calcul n'est pas assez précis pour ce grossissement.\r\r"
                                "Voulez vous passez en mode virgule flottante 80 bits ?";
const char* const NeedPerturbation = "Le mode de calcul n'est pas assez précis pour ce grossissement.\r\r"
                                     "Voulez vous passez en mode Perturbation ?";
const char* const Float80Exhausted =
    "Vous avez atteint les limites de l'arithmétique 80 bits de votre coprocesseur.\r"
    "Les images calculées ne sont plus valides (effet de pixelisation).";

TArithmeticCheck Ask(const char* text, TArithmetic proposed)
{
    return {aaQuestion, QString::fromUtf8(text), proposed, QString()};
}
TArithmeticCheck Keep(TArithmetic current)
{
    return {aaNone, QString(), current, QString()};
}
} // namespace

Extended Magnification(Extended xScale, Extended yScale)
{
    // The sign only gives the axis direction, and the axis with more pixels per unit needs the
    // finer numbers: 100 and -250 give 250.
    Extended s = std::fabs(xScale);
    if (std::fabs(yScale) > s)
        s = std::fabs(yScale);
    return s;
}

TArithmeticCheck CheckArithmetic(Extended xScale, Extended yScale, TArithmetic current, bool automatic)
{
    const Extended s = Magnification(xScale, yScale);
    // Past the 80-bit numbers: Perturbation, silently with the automatic choice; otherwise it
    // is proposed, and a No is told that the images are no longer valid.
    if (s > Float80Limit) {
        // Keep is given the new arithmetic here, not the current one: aaNone then makes the switch
        // without a question.
        if (automatic || current == arPerturbation)
            return Keep(arPerturbation);
        TArithmeticCheck check = Ask(NeedPerturbation, arPerturbation);
        check.OnNo = QString::fromUtf8(Float80Exhausted);
        return check;
    }
    // Below, a Perturbation the user chose stays.
    if (!automatic && current == arPerturbation)
        return Keep(current);

    // The current arithmetic plays no part, so zooming out also steps back down. 2^49 itself gives
    // arFloat64 and 2^28 itself arFixed32.
    if (automatic) {
        if (s > Float64Limit)
            return Keep(arFloat80);
        if (s > Fixed32Limit)
            return Keep(arFloat64);
        return Keep(arFixed32);
    }

    // A current arPerturbation has already returned, so only the other modes reach these
    // questions.
    if (s > Float64Limit)
        return current == arFloat80 ? Keep(current) : Ask(NeedFloat80, arFloat80);
    if (s > Fixed32Limit) {
        switch (current) {
        case arFloat64:
            return Keep(current);
        case arFloat80:
            return Ask(ProposeFloat64, arFloat64);
        // The fixed-point modes land here; they are too coarse above 2^28.
        default:
            return Ask(NeedFloat64, arFloat64);
        }
    }
    // arFixed16 stays too: no question moves the user from it to 32 bits in this range.
    if (current == arFixed32 || current == arFixed16)
        return Keep(current);
    return Ask(ProposeFixed32, arFixed32);
}

TArithmetic ApplyArithmeticCheck(Extended xScale, Extended yScale, TArithmetic current, bool automatic)
{
    return ApplyArithmeticCheck(CheckArithmetic(xScale, yScale, current, automatic), current);
}

TArithmetic ApplyArithmeticCheck(const TArithmeticCheck& check, TArithmetic current)
{
    switch (check.Advice) {
    case aaQuestion:
        // Closing the box without Yes counts as No. The refusal is not remembered, so the same
        // scales and arithmetic bring the same question next time.
        if (MessageDlg(check.Message, mtConfirmation, mbYes | mbNo, 0) == mrYes)
            return check.Arithmetic;
        if (!check.OnNo.isEmpty())
            MessageDlg(check.OnNo, mtInformation, mbOK, 0);
        return current;
    case aaWarning:
        MessageDlg(check.Message, mtInformation, mbOK, 0);
        return current;
    case aaNone:
        break;
    }
    return check.Arithmetic;
}

TArithmetic ApplyArithmeticCheck(Extended xScale, Extended yScale, TArithmetic current)
{
    // The preference is read at each call, so a change takes effect at the next check.
    return ApplyArithmeticCheck(xScale, yScale, current, PrefAutoArithmetic);
}
