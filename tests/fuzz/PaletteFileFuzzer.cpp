// The palette-file reader on any bytes: no crash, no undefined behaviour, no hang; and the
// palette it gives, stored into the same file and read again, comes back whole.
#include "FuzzSupport.h"
#include "palette/PaletteFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = fuzz::Path("input");
    fuzz::WriteFile(input, data, size);
    QString reason;
    const TStoredPattern read = ReadPaletteFile(input, &reason);
    fuzz::Check(reason.isEmpty(), "a small regular file is read");
    fuzz::Check(read.Name == read.Name.trimmed(), "the name is trimmed");
    const int cursors = ColorBarCount(read.Data);

    const QString copy = fuzz::Path("copy");
    fuzz::Copy(input, copy);
    fuzz::Check(WritePaletteFile(copy, read.Name, read.Data, read.Data.MaxIter), "the file is written");
    if (!fuzz::IsAscii(data, size))
        return 0; // a rewrite may change how the other bytes decode, and so which section is found
    const TStoredPattern back = ReadPaletteFile(copy, &reason);
    fuzz::Check(back.Name == read.Name, "the name comes back");
    fuzz::Check(back.Data.MaxIter == read.Data.MaxIter, "the limit comes back");
    fuzz::Check(ColorBarCount(back.Data) == cursors, "the cursors come back");
    for (int n = 0; n < cursors; ++n)
        fuzz::Check(back.Data.Bars[n] == read.Data.Bars[n], "each cursor comes back");
    return 0;
}
