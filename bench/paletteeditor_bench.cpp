// Cost of what the palette editor does at every drag move of a cursor when "Rafraîchir en
// déplacement" is on: sort the cursors, rebuild the colour map and redraw the map strip (at the
// strip's width of the box and at one pixel per iteration for the highest limit); and of
// colouring a document's image again from its indices for the live preview.
#include "document/ColorPreview.h"
#include "paletteeditor/PatternForm.h"

#include <QApplication>
#include <QSpinBox>
#include <benchmark/benchmark.h>

namespace {

TColorBarsData SpreadPalette(int cursors, int maxIter)
{
    TColorBarsData data;
    ResetColorBarsData(data);
    for (int i = 0; i < cursors; ++i)
        data.Bars[i] = {int(std::int64_t(maxIter) * ((i * 37) % cursors) / (cursors - 1)),
                        RGBColor(std::uint8_t(i * 37), std::uint8_t(i * 91), std::uint8_t(i * 13))};
    data.MaxIter = maxIter;
    return data;
}

void BM_EditorDragRefresh(benchmark::State& state)
{
    TPatternForm form;
    form.SetColorBarsData(SpreadPalette(100, 65535));
    form.FormActivate();
    if (state.range(0))
        form.Scale1ButtonClick(); // one pixel per iteration: a strip about 65 000 pixels wide
    for (auto _ : state)
        form.Interpolate();
    state.counters["strip_px"] = form.MapBitmap().width();
}
BENCHMARK(BM_EditorDragRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ColorPreview(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    TIndexPlane indices(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            indices.Row(y)[x] = TColorIndex((x * 7 + y * 13) % 5000);
    const TColorMap map = BuildColorMap(SpreadPalette(100, 5000));
    const TColorSource source{true, 5000, 12};
    for (auto _ : state)
        benchmark::DoNotOptimize(ColorPreviewImage(indices, map, 100, source));
    state.SetItemsProcessed(state.iterations() * std::int64_t(w) * h);
}
BENCHMARK(BM_ColorPreview)->Args({480, 360})->Args({1920, 1280})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
