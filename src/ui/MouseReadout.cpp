/*
 * Splits a readout into its x and y numbers, shortens each on its own and joins them again. A
 * check that fails hands its text back whole, so a readout of another form or a number such as
 * "1.5e-10" passes through untouched.
 */
#include "ui/MouseReadout.h"

namespace MouseReadout {

namespace {

QString AbbreviatedNumber(const QString& number, int maxChars)
{
    if (number.size() <= maxChars)
        return number;
    qsizetype i = number.startsWith(QLatin1Char('-')) ? 1 : 0;
    while (i < number.size() && number[i].isDigit())
        ++i;
    // The decimal separator: "." or "," as the readout was written.
    if (i >= number.size() || (number[i] != QLatin1Char('.') && number[i] != QLatin1Char(',')))
        return number;
    // Only decimals follow, more than the 18 of an ordinary readout.
    for (qsizetype k = i + 1; k < number.size(); ++k)
        if (!number[k].isDigit())
            return number;
    if (number.size() - (i + 1) <= 20)
        return number;
    // For "-0.…" the separator is at i = 2, so head is 2 + 1 + 4 = 7 characters: "-0.1234".
    const qsizetype head = i + 1 + HeadDecimals;
    // Cut only when the result is shorter: 21 decimals become 4 + 1 + 13 = 18 characters.
    if (head + 1 + TailDigits >= number.size())
        return number;
    return number.left(head) + QChar(0x2026) + number.right(TailDigits);
}

} // namespace

QString Abbreviated(const QString& readout, int maxChars)
{
    const QString x = QStringLiteral("x="), y = QStringLiteral("  y=");
    const qsizetype at = readout.indexOf(y);
    if (!readout.startsWith(x) || at < 0)
        return readout;
    return x + AbbreviatedNumber(readout.mid(x.size(), at - x.size()), maxChars) + y +
           AbbreviatedNumber(readout.mid(at + y.size()), maxChars);
}

} // namespace MouseReadout
