/*
 * Owns one MPFR number per object: the constructors initialise it, the destructor clears it, and
 * moves swap numbers so that both objects stay valid. Text comes in through Parse, which checks
 * the grammar itself before MPFR converts the digits. It goes out through Scientific and Fixed,
 * whose shared helper frees MPFR's buffer.
 */
#include "engine/PreciseReal.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

TPreciseReal::TPreciseReal(mpfr_prec_t bits)
{
    mpfr_init2(FValue, std::max(bits, MinBits));
    // mpfr_init2 leaves the number as NaN, so zero has to be set.
    mpfr_set_zero(FValue, 1);
}

TPreciseReal::TPreciseReal(Extended value, mpfr_prec_t bits)
{
    mpfr_init2(FValue, std::max(bits, MinBits));
    mpfr_set_ld(FValue, value, MPFR_RNDN);
}

TPreciseReal::TPreciseReal(const TPreciseReal& other)
{
    mpfr_init2(FValue, other.Bits());
    mpfr_set(FValue, other.FValue, MPFR_RNDN);
}

TPreciseReal::TPreciseReal(TPreciseReal&& other) noexcept
{
    // The swap needs an initialised number here; the source is left with this NaN of MinBits bits,
    // which can still be assigned or destroyed.
    mpfr_init2(FValue, MinBits);
    mpfr_swap(FValue, other.FValue);
}

TPreciseReal& TPreciseReal::operator=(const TPreciseReal& other)
{
    // mpfr_set_prec discards the value, so assigning an object to itself would lose its number.
    if (this != &other) {
        mpfr_set_prec(FValue, other.Bits());
        mpfr_set(FValue, other.FValue, MPFR_RNDN);
    }
    return *this;
}

TPreciseReal& TPreciseReal::operator=(TPreciseReal&& other) noexcept
{
    mpfr_swap(FValue, other.FValue);
    return *this;
}

TPreciseReal::~TPreciseReal()
{
    mpfr_clear(FValue);
}

void TPreciseReal::SetBits(mpfr_prec_t bits)
{
    mpfr_prec_round(FValue, std::max(bits, MinBits), MPFR_RNDN);
}

bool TPreciseReal::Parse(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    // The grammar is checked here, and the number handed to MPFR as digits and a decimal
    // exponent only: mpfr_strtofr would also take hexadecimal, "inf" or "nan", and it reads
    // the decimal point of the locale.
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    QByteArray normal;
    if (p < end && (*p == '+' || *p == '-'))
        normal += *p++;
    int digits = 0;
    // The decimal exponent that goes with the digits once the point is dropped: "-12.5e3" gives -1
    // + 3 = 2, and MPFR reads "-125e2".
    long long shift = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digits)
        normal += *p;
    if (p < end && *p == '.') {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++digits, --shift)
            normal += *p;
    }
    if (digits == 0)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        long long exponent = 0;
        int exponentDigits = 0;
        // The cap at each step keeps an exponent of any length from overflowing.
        for (; p < end && *p >= '0' && *p <= '9'; ++p, ++exponentDigits)
            exponent = std::min(exponent * 10 + (*p - '0'), 1000000000LL);
        if (exponentDigits == 0)
            return false;
        shift += negative ? -exponent : exponent;
    }
    if (p != end)
        return false;
    normal += 'e';
    normal += QByteArray::number(shift);
    // Converted into a temporary of the same precision, so that a failure leaves FValue unchanged.
    mpfr_t value;
    mpfr_init2(value, Bits());
    char* stop = nullptr;
    mpfr_strtofr(value, normal.constData(), &stop, 10, MPFR_RNDN);
    const bool ok = stop == normal.constData() + normal.size() && mpfr_number_p(value);
    if (ok)
        mpfr_swap(value, FValue);
    mpfr_clear(value);
    return ok;
}

namespace {
// MPFR writes the decimal point of the locale; the program's texts always use ".".
QString PrintedNumber(char* text)
{
    QString s = QString::fromLatin1(text);
    mpfr_free_str(text);
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}
} // namespace

QString TPreciseReal::Scientific(int digits) const
{
    digits = std::max(digits, 1);
    char* text = nullptr;
    if (mpfr_asprintf(&text, "%.*Re", digits - 1, FValue) < 0 || !text)
        return QString();
    QString s = PrintedNumber(text);
    // "1.5e-07" -> "1.5e-7", "1e+00" -> "1e+0".
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // Skips the "e" and its sign; the loop stops before the last character so that one
        // exponent digit remains.
        qsizetype i = e + 2;
        while (i < s.size() - 1 && s[i] == QLatin1Char('0'))
            s.remove(i, 1);
    }
    return s;
}

QString TPreciseReal::Fixed(int decimals) const
{
    char* text = nullptr;
    if (mpfr_asprintf(&text, "%.*Rf", std::max(decimals, 0), FValue) < 0 || !text)
        return QString();
    return PrintedNumber(text);
}

int DecimalDigitsFor(mpfr_prec_t bits)
{
    // The factor is log10(2): 64 bits give 19.27, rounded up to 20, plus 1 = 21 digits.
    return int(std::ceil(double(bits) * 0.30102999566398120)) + 1;
}
