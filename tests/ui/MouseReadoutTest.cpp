// The frame's mouse readout: ordinary readouts as they are, a deep one abbreviated to the width
// of an ordinary one with its first and its last digits.
#include "ui/MouseReadout.h"

#include <gtest/gtest.h>

namespace {

TEST(MouseReadout, DeepReadoutsKeepTheirHeadAndTheDigitsThatTellPixelsApart)
{
    const QString tail = QStringLiteral("1234567890123");
    const QString deepX = QStringLiteral("-1.") + QString(80, QLatin1Char('9')) + QStringLiteral("7") + tail;
    const QString deepY = QStringLiteral("0,") + QString(80, QLatin1Char('0')) + QStringLiteral("5") + tail;
    const struct {
        QString In, Out;
    } cases[] = {
        // Ordinary readouts (18 decimals) and other texts: unchanged.
        {"x=-0.743643887037158704  y=0.131825904205311970",
         "x=-0.743643887037158704  y=0.131825904205311970"},
        {"Calcul en cours", "Calcul en cours"},
        {"x=-123.456789012345678900  y=1.23456789012345678E+20",
         "x=-123.456789012345678900  y=1.23456789012345678E+20"},
        {"x=" + deepX, "x=" + deepX},
        // Deep: sign, integer part, 4 decimals, "…", the last 14 digits; "," kept.
        {"x=" + deepX + "  y=" + deepY, "x=-1.9999…" + tail + "  y=0,0000…" + tail},
        // Only the long number is abbreviated.
        {"x=" + deepX + "  y=0.5", "x=-1.9999…" + tail + "  y=0.5"},
        // A long number without decimals (no separator) stays whole.
        {"x=" + QString(40, QLatin1Char('7')) + "  y=1", "x=" + QString(40, QLatin1Char('7')) + "  y=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.In.toStdString());
        const QString out = MouseReadout::Abbreviated(c.In);
        EXPECT_EQ(out, c.Out);
    }
    // As wide as an ordinary readout at most.
    EXPECT_LE(MouseReadout::Abbreviated("x=" + deepX + "  y=" + deepY).size(),
              QStringLiteral("x=-0.000000000000000000  y=-0.000000000000000000").size()); // the widest one
}

} // namespace
