#include "document/DefaultView.h"

#include "engine/PlaneMapping.h"

TParamFileData BuiltInDefaultView()
{
    TParamFileData view;
    view.MaxIter = 256;
    view.Window = DefaultPlaneWindow;
    ResetColorBarsData(view.Palette);
    // Black at 0, then five colours every 16 iterations, over and over, up to the limit.
    const TColor band[] = {RGBColor(0, 0, 100), RGBColor(32, 107, 203), RGBColor(237, 255, 255),
                           RGBColor(255, 170, 0), RGBColor(100, 32, 0)};
    int slot = 0;
    view.Palette.Bars[slot++] = {0, RGBColor(0, 0, 0)};
    for (int position = 1, i = 0; position < view.MaxIter; position += 16, ++i)
        view.Palette.Bars[slot++] = {position, band[i % 5]};
    view.Palette.MaxIter = view.MaxIter;
    return view;
}
