// The parameter-file reader on any bytes: no crash, no undefined behaviour, no hang; what it
// gives is in range; and what it gives, written into the same file and read again, comes back
// (the bounds to the precision of their written form).
#include "FuzzSupport.h"
#include "document/ParamFile.h"

#include <cmath>

namespace {

bool SameBound(Extended read, Extended written)
{
    if (!std::isfinite(written))
        return true; // such a window is never used (IsUsableWindow)
    // 18 significant digits, or 17 decimals below 10.
    const Extended tolerance = std::max<Extended>(1e-17L, std::fabs(written) * 1e-16L);
    return std::fabs(read - written) <= tolerance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = fuzz::Path("input");
    fuzz::WriteFile(input, data, size);
    QString reason;
    const TParamFileData read = ReadParamFile(input, &reason);
    fuzz::Check(reason.isEmpty(), "a small regular file is read");
    fuzz::Check(read.MaxIter >= 1, "the limit is at least 1");
    fuzz::Check(read.Palette.MaxIter == read.MaxIter, "the palette is laid out for the file's limit");
    const int cursors = ColorBarCount(read.Palette);
    fuzz::Check(cursors >= 0 && cursors <= MaxColorBars, "at most 100 cursors");
    (void)IsUsableWindow(read.Window);

    // Saved into (a copy of) the same file and read again.
    const QString copy = fuzz::Path("copy");
    fuzz::Copy(input, copy);
    fuzz::Check(WriteParamFile(copy, read.MaxIter, read.Window, read.Palette), "the file is written");
    if (!fuzz::IsAscii(data, size))
        return 0; // a rewrite may change how the other bytes decode, and so which section is found
    const TParamFileData back = ReadParamFile(copy, &reason);
    fuzz::Check(back.MaxIter == read.MaxIter, "the limit comes back");
    fuzz::Check(ColorBarCount(back.Palette) == cursors, "the cursors come back");
    for (int n = 0; n < cursors; ++n)
        fuzz::Check(back.Palette.Bars[n] == read.Palette.Bars[n], "each cursor comes back");
    fuzz::Check(SameBound(back.Window.Left, read.Window.Left) &&
                    SameBound(back.Window.Top, read.Window.Top) &&
                    SameBound(back.Window.Right, read.Window.Right) &&
                    SameBound(back.Window.Bottom, read.Window.Bottom),
                "the bounds come back");
    return 0;
}
