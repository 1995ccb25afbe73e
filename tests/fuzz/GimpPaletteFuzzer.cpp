// The GIMP palette and gradient importers on any bytes: no crash, no undefined behaviour, no
// hang; what they import is 1 to 100 cursors in ascending order within the limit, and what they
// refuse comes with a reason and no cursor.
#include "FuzzSupport.h"
#include "palette/GimpPalette.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int gradient = 0; gradient < 2; ++gradient) {
        const int maxIter = 1 + int(size % 65535);
        const TGimpImport r = gradient ? ParseGimpGradient(bytes, maxIter) : ParseGimpPalette(bytes, maxIter);
        if (!r.Ok) {
            fuzz::Check(!r.Error.isEmpty() && r.Cursors.empty(), "a refusal says why and imports nothing");
            continue;
        }
        fuzz::Check(!r.Cursors.empty() && r.Cursors.size() <= std::size_t(MaxColorBars), "1 to 100 cursors");
        for (std::size_t k = 0; k < r.Cursors.size(); ++k) {
            fuzz::Check(r.Cursors[k].Position >= 0 && r.Cursors[k].Position <= maxIter, "within the limit");
            fuzz::Check(k == 0 || r.Cursors[k - 1].Position <= r.Cursors[k].Position, "in ascending order");
        }
    }
    return 0;
}
