#pragma once
// The check run before every computation: is the arithmetic in use precise enough for the
// magnification, or is a faster one precise enough? Either asks the user, switches silently
// (automatic choice) or warns that the 80-bit limit has been passed.
#include "engine/EngineTypes.h"

#include <QString>

// Magnification thresholds, in pixels per plane unit; a magnification equal to a threshold
// belongs to the lower range.
inline const Extended Fixed32Limit = 268435456.0L;           // 2^28
inline const Extended Float64Limit = 562949953421312.0L;     // 2^49
inline const Extended Float80Limit = 9223372036854775808.0L; // 2^63

enum TArithmeticAdvice : std::uint8_t {
    aaNone,     // nothing to ask or tell; Arithmetic is the one to use
    aaQuestion, // ask Message (Yes/No); on Yes use Arithmetic, on No keep the current one
    aaWarning,  // tell Message (information, OK); Arithmetic is the current one, unchanged
};

struct TArithmeticCheck {
    TArithmeticAdvice Advice = aaNone;
    QString Message;
    TArithmetic Arithmetic = arFloat80; // what to set (for aaQuestion: on Yes)
    // For aaQuestion: the information shown after a No (empty: none).
    QString OnNo;
};

// The larger of |xScale| and |yScale|.
Extended Magnification(Extended xScale, Extended yScale);

// Pure: what to ask or tell and what to set, from the image's two scales, the arithmetic in
// use and the automatic-choice preference.
TArithmeticCheck CheckArithmetic(Extended xScale, Extended yScale, TArithmetic current, bool automatic);

// The check with its message box (MessageDlg: the question as mtConfirmation with Yes and No,
// help context 0; the warning as mtInformation with OK). Returns the arithmetic to use.
TArithmetic ApplyArithmeticCheck(Extended xScale, Extended yScale, TArithmetic current, bool automatic);
// The same for a check already made.
TArithmetic ApplyArithmeticCheck(const TArithmeticCheck& check, TArithmetic current);
// The same with the PrefAutoArithmetic preference.
TArithmetic ApplyArithmeticCheck(Extended xScale, Extended yScale, TArithmetic current);
