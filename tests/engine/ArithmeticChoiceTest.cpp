/*
 * Checks how the scales of a view decide the arithmetic used to calculate it, first as a pure
 * decision, then as a dialogue with the user. The first test runs CheckArithmetic over a table and
 * compares the advice, the arithmetic, the question and the text kept for a refusal. The second
 * calls ApplyArithmeticCheck, which turns such advice into messages, and reads them back from the
 * test message service. That service and PrefAutoArithmetic keep their state between calls, so an
 * answer must be given before the call that asks, and the recorded messages cleared before they
 * are counted again.
 */
#include "engine/ArithmeticChoice.h"

#include "base/MessageService.h"
#include "base/Prefs.h"
#include "common/TestEnvironment.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {
// These texts are compared whole with the engine's, so spelling, accents and \r breaks must agree
// character for character.
const QString ToFixed32 =
    QString::fromUtf8("Pour accelerer les calculs, vous pouvez passer en mode virgule fixe 32 bits.\r\r"
                      "Voulez vous faire ce changement ?");
// Expected when the current arithmetic is too coarse for the scale, as fixed 32 or float 32 at
// 2^40.
const QString NeedFloat64 =
    QString::fromUtf8("Le mode de calcul n'est pas assez précis pour ce grossissement.\r\r"
                      "Voulez vous passez en mode virgule flottante 64 bits ?");
// Same target as NeedFloat64, but reached from 80 bits: the reason given is speed, not precision.
const QString ToFloat64 =
    QString::fromUtf8("Pour accélérer les calcul, vous pouvez passer en mode virgule flottante 64 bits\r\r"
                      "Voulez vous passez en mode virgule flottante 64 bits ?");
const QString NeedFloat80 =
    QString::fromUtf8("Le mode de calcul n'est pas assez précis pour ce grossissement.\r\r"
                      "Voulez vous passez en mode virgule flottante 80 bits ?");
const QString NeedPerturbation =
    QString::fromUtf8("Le mode de calcul n'est pas assez précis pour ce grossissement.\r\r"
                      "Voulez vous passez en mode Perturbation ?");
// Not a question: it is carried in OnNo and shown after the user refuses Perturbation.
const QString Limit80 =
    QString::fromUtf8("Vous avez atteint les limites de l'arithmétique 80 bits de votre coprocesseur.\r"
                      "Les images calculées ne sont plus valides (effet de pixelisation).");

// Works in Extended because the table goes up to 2^3000, while a double overflows at 2^1024.
Extended Pow2(int n)
{
    return std::pow(2.0L, Extended(n));
}
// The next representable value, to test the far side of a limit that itself belongs to the lower
// range. With a 64-bit mantissa, Above(Pow2(63)) is 2^63 + 1.
Extended Above(Extended v)
{
    return std::nextafter(v, std::numeric_limits<Extended>::infinity());
}
} // namespace

TEST(ArithmeticChoiceTest, RangesArithmeticsAndTheAutomaticChoice)
{
    // 480 pixels have 479 steps between the first and the last, so the scale is about 159.67, far
    // below 2^28. The cases pass it negated for Y, which must not change the range.
    const Extended s160 = 479.0L / 3.0L; // 3 plane units on a 480-pixel-wide image
    // The first four fields are the input, the last three the expected outcome. For a question,
    // Result is the arithmetic proposed, not the one in use; Message is empty whenever no question
    // is due.
    struct Case {
        Extended XScale, YScale;
        TArithmetic Current;
        bool Automatic;
        TArithmeticAdvice Advice;
        TArithmetic Result;
        QString Message;
    } cases[] = {
        // Asked: up to 2^28 the fixed-point arithmetic is proposed to the floating ones.
        {s160, -s160, arFloat80, false, aaQuestion, arFixed32, ToFixed32},
        {s160, -s160, arFloat64, false, aaQuestion, arFixed32, ToFixed32},
        {s160, -s160, arFloat32, false, aaQuestion, arFixed32, ToFixed32},
        {s160, -s160, arFixed32, false, aaNone, arFixed32, {}},
        {s160, -s160, arFixed16, false, aaNone, arFixed16, {}},
        {Pow2(28), 1, arFloat80, false, aaQuestion, arFixed32, ToFixed32}, // equal: lower range
        // Up to 2^49: 64-bit floating point.
        {Above(Pow2(28)), 1, arFixed32, false, aaQuestion, arFloat64, NeedFloat64},
        {Pow2(40), 1, arFloat32, false, aaQuestion, arFloat64, NeedFloat64},
        {Pow2(40), 1, arFixed16, false, aaQuestion, arFloat64, NeedFloat64},
        {Pow2(40), 1, arFloat80, false, aaQuestion, arFloat64, ToFloat64},
        {Pow2(40), 1, arFloat64, false, aaNone, arFloat64, {}},
        {100, -Pow2(40), arFixed32, false, aaQuestion, arFloat64, NeedFloat64}, // the larger |scale|
        {Pow2(49), 1, arFixed32, false, aaQuestion, arFloat64, NeedFloat64},
        {Pow2(49), 1, arFloat64, false, aaNone, arFloat64, {}},
        // Up to 2^63: 80-bit floating point.
        {Above(Pow2(49)), 1, arFloat64, false, aaQuestion, arFloat80, NeedFloat80},
        {Pow2(55), 1, arFixed32, false, aaQuestion, arFloat80, NeedFloat80},
        {Pow2(63), 1, arFloat64, false, aaQuestion, arFloat80, NeedFloat80},
        {Pow2(63), 1, arFloat80, false, aaNone, arFloat80, {}},
        // Beyond: Perturbation is proposed, whatever the arithmetic (kept when in use).
        {Above(Pow2(63)), 1, arFloat80, false, aaQuestion, arPerturbation, NeedPerturbation},
        {Pow2(64), 1, arFixed32, false, aaQuestion, arPerturbation, NeedPerturbation},
        {Pow2(64), 1, arPerturbation, false, aaNone, arPerturbation, {}},
        // A Perturbation the user chose stays at any magnification.
        {s160, -s160, arPerturbation, false, aaNone, arPerturbation, {}},
        {Pow2(40), 1, arPerturbation, false, aaNone, arPerturbation, {}},
        {Pow2(63), 1, arPerturbation, false, aaNone, arPerturbation, {}},
        // Automatic: no question; fixed 32, float 64 or float 80 by range.
        {s160, -s160, arFloat80, true, aaNone, arFixed32, {}},
        {s160, -s160, arFixed16, true, aaNone, arFixed32, {}},
        {Pow2(28), 1, arFloat64, true, aaNone, arFixed32, {}},
        {Above(Pow2(28)), 1, arFixed32, true, aaNone, arFloat64, {}},
        {Pow2(49), 1, arFloat80, true, aaNone, arFloat64, {}},
        {Above(Pow2(49)), 1, arFixed32, true, aaNone, arFloat80, {}},
        {Pow2(63), 1, arFloat32, true, aaNone, arFloat80, {}},
        // Beyond 2^63 Perturbation, silently; below, never.
        {Pow2(64), 1, arFixed16, true, aaNone, arPerturbation, {}},
        {Pow2(3000), 1, arFloat80, true, aaNone, arPerturbation, {}},
        {Pow2(63), 1, arPerturbation, true, aaNone, arFloat80, {}},
        {s160, -s160, arPerturbation, true, aaNone, arFixed32, {}},
    };
    for (const Case& c : cases) {
        // The scales are narrowed to double for this label only: 2^28 and the value just above it
        // print alike, so the row's other fields help tell them apart.
        SCOPED_TRACE(testing::Message()
                     << "scale " << double(c.XScale) << "/" << double(c.YScale) << " arithmetic "
                     << int(c.Current) << (c.Automatic ? " automatic" : ""));
        const TArithmeticCheck check = CheckArithmetic(c.XScale, c.YScale, c.Current, c.Automatic);
        EXPECT_EQ(check.Advice, c.Advice);
        EXPECT_EQ(check.Arithmetic, c.Result);
        EXPECT_EQ(check.Message, c.Message);
        // Only the question that proposes Perturbation has a follow-up text. A Perturbation
        // already in use, or chosen automatically, must leave OnNo empty.
        EXPECT_EQ(check.OnNo,
                  check.Arithmetic == arPerturbation && c.Advice == aaQuestion ? Limit80 : QString());
    }
}

TEST(ArithmeticChoiceTest, ApplyAsksConfirmsOrWarns)
{
    auto& messages = testenv::Messages();

    // The answer is set before the call because ApplyArithmeticCheck asks and returns in one go. A
    // scale of 160 lies below 2^28, so Yes to the question gives fixed 32.
    messages.Answer(mrYes);
    EXPECT_EQ(ApplyArithmeticCheck(160, -160, arFloat80, false), arFixed32);
    // An assertion that stops the test, since the lines below index the first message.
    ASSERT_EQ(messages.Messages.size(), 1u);
    EXPECT_EQ(messages.Messages[0].Text, ToFixed32);
    EXPECT_EQ(messages.Messages[0].Type, mtConfirmation);
    EXPECT_EQ(messages.Messages[0].Buttons, mbYes | mbNo);
    EXPECT_EQ(messages.Messages[0].HelpContext, 0);

    // No leaves the arithmetic; the question comes again next time.
    messages.Clear();
    // One answer for each of the two calls, as each puts its own question.
    messages.Answer(mrNo);
    messages.Answer(mrNo);
    EXPECT_EQ(ApplyArithmeticCheck(160, -160, arFloat80, false), arFloat80);
    EXPECT_EQ(ApplyArithmeticCheck(160, -160, arFloat80, false), arFloat80);
    EXPECT_EQ(messages.Messages.size(), 2u);

    // Past 2^63: Yes switches to Perturbation; No keeps the arithmetic and tells, as
    // information only, that the images are no longer valid.
    messages.Clear();
    messages.Answer(mrYes);
    EXPECT_EQ(ApplyArithmeticCheck(Pow2(64), 1, arFloat80, false), arPerturbation);
    ASSERT_EQ(messages.Messages.size(), 1u);
    EXPECT_EQ(messages.Messages[0].Text, NeedPerturbation);
    EXPECT_EQ(messages.Messages[0].Type, mtConfirmation);
    messages.Clear();
    // One answer although two messages follow: the question takes it, and the warning after it
    // offers only OK.
    messages.Answer(mrNo);
    EXPECT_EQ(ApplyArithmeticCheck(Pow2(64), 1, arFloat80, false), arFloat80);
    ASSERT_EQ(messages.Messages.size(), 2u);
    EXPECT_EQ(messages.Messages[1].Text, Limit80);
    EXPECT_EQ(messages.Messages[1].Type, mtInformation);
    EXPECT_EQ(messages.Messages[1].Buttons, int(mbOK));
    // With the automatic choice, no message at all.
    messages.Clear();
    EXPECT_EQ(ApplyArithmeticCheck(Pow2(64), 1, arFloat80, true), arPerturbation);
    EXPECT_TRUE(messages.Messages.empty());

    // The automatic choice is silent, and follows the zoom both ways.
    messages.Clear();
    // The calls below leave out the fourth argument, so the automatic choice comes from this
    // preference. 2^40 lies between 2^28 and 2^49 and gives float 64; back at 100, fixed 32
    // returns.
    PrefAutoArithmetic = true;
    EXPECT_EQ(ApplyArithmeticCheck(Pow2(40), 1, arFixed32), arFloat64);
    EXPECT_EQ(ApplyArithmeticCheck(100, -100, arFloat64), arFixed32);
    EXPECT_TRUE(messages.Messages.empty());
    // Switching it off brings the question back at the same scale, and leaves the shared
    // preference off for tests that run later.
    PrefAutoArithmetic = false;
    messages.Answer(mrNo);
    EXPECT_EQ(ApplyArithmeticCheck(Pow2(40), 1, arFixed32), arFixed32);
    // A single message: refusing float 64 has no follow-up warning, unlike refusing Perturbation.
    EXPECT_EQ(messages.Messages.size(), 1u);
}
