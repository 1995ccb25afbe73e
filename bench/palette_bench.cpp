// Cost of rebuilding a colour map (done whenever a palette changes) and of a palette file
// round trip.
#include "palette/ColorBars.h"
#include "palette/PaletteFile.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Cursor i sits at maxIter * i / (cursors - 1), rounded down, so the first is at 0 and the last at
// maxIter: with 10 cursors and 65535, cursor 1 is at 7281. It needs at least two cursors, as one
// would divide by zero.
TColorBarsData SpreadPalette(int cursors, int maxIter)
{
    TColorBarsData data;
    ResetColorBarsData(data);
    for (int i = 0; i < cursors; ++i)
        data.Bars[i] = {int(std::int64_t(maxIter) * i / (cursors - 1)),
                        RGBColor(std::uint8_t(i * 37), std::uint8_t(i * 91), std::uint8_t(i * 13))};
    data.MaxIter = maxIter;
    return data;
}

void BM_BuildColorMap(benchmark::State& state)
{
    const TColorBarsData data = SpreadPalette(int(state.range(0)), 65535);
    TColorMap map;
    for (auto _ : state) {
        BuildColorMap(data, map);
        // Letting the pointer escape, then clobbering memory, keeps the compiler from dropping the
        // writes to the map as unread.
        benchmark::DoNotOptimize(map.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ColorMapSize);
}
BENCHMARK(BM_BuildColorMap)->Arg(2)->Arg(10)->Arg(100);

void BM_PaletteFileRoundTrip(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/bench.pal";
    const TColorBarsData data = SpreadPalette(100, 1000);
    for (auto _ : state) {
        // The write comes first because the directory starts empty; later passes reuse the same
        // path.
        benchmark::DoNotOptimize(WritePaletteFile(path, "bench", data, 1000));
        benchmark::DoNotOptimize(ReadPaletteFile(path));
    }
}
BENCHMARK(BM_PaletteFileRoundTrip);

} // namespace

BENCHMARK_MAIN();
