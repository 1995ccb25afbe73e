#include "engine/ViewMotion.h"

#include <cmath>
#include <initializer_list>

Extended MappedX(const TPlaneMapping& mapping, Extended x)
{
    return (x - mapping.FXOffset) / mapping.FXScale;
}

Extended MappedY(const TPlaneMapping& mapping, Extended y)
{
    return (y - mapping.FYOffset) / mapping.FYScale;
}

void SetWindowFromFactors(TPlaneMapping& mapping, int width, int height)
{
    mapping.FWindow = {MappedX(mapping, 0), MappedY(mapping, 0), MappedX(mapping, Extended(width - 1)),
                       MappedY(mapping, Extended(height - 1))};
}

namespace {
// The scale and offset that map pixel p to the plane point q: scale as asked and p - q * scale,
// or when that maps p a last bit away from q, the nearest offsets and scales (a few last bits
// of the scale are nothing on the screen) until one gives q exactly; the closest is kept when
// none does.
void KeepPoint(Extended p, Extended q, Extended& scale, Extended& offset)
{
    const Extended asked = scale;
    Extended bestScale = scale, bestOffset = p - q * scale;
    Extended bestError = std::fabs((p - bestOffset) / scale - q);
    Extended up = asked, down = asked;
    for (int s = 0; s <= 32 && bestError != 0; ++s) {
        // The scales asked, one last bit above, one below, two above...
        const Extended tryScale = s == 0 ? asked
                                         : (s % 2 ? (up = std::nextafter(up, HUGE_VALL))
                                                  : (down = std::nextafter(down, -HUGE_VALL)));
        const Extended first = p - q * tryScale;
        for (int direction : {1, -1}) {
            Extended o = first;
            for (int step = 0; step < 64; ++step) {
                const Extended error = std::fabs((p - o) / tryScale - q);
                if (error < bestError) {
                    bestError = error;
                    bestScale = tryScale;
                    bestOffset = o;
                    if (error == 0)
                        break;
                }
                o = std::nextafter(o, direction > 0 ? HUGE_VALL : -HUGE_VALL);
            }
            if (bestError == 0)
                break;
        }
    }
    scale = bestScale;
    offset = bestOffset;
}
} // namespace

TPlaneMapping ZoomedAbout(const TPlaneMapping& mapping, int width, int height, Extended x, Extended y,
                          Extended factor)
{
    const Extended qx = MappedX(mapping, x), qy = MappedY(mapping, y);
    TPlaneMapping m;
    m.FXScale = mapping.FXScale * factor;
    m.FYScale = mapping.FYScale * factor;
    KeepPoint(x, qx, m.FXScale, m.FXOffset);
    KeepPoint(y, qy, m.FYScale, m.FYOffset);
    SetWindowFromFactors(m, width, height);
    return m;
}

TPlaneMapping PannedBy(const TPlaneMapping& mapping, int width, int height, int dx, int dy)
{
    TPlaneMapping m = mapping;
    m.FXOffset = mapping.FXOffset - dx;
    m.FYOffset = mapping.FYOffset - dy;
    SetWindowFromFactors(m, width, height);
    return m;
}

bool PanKeepsPoints(const TPlaneMapping& before, const TPlaneMapping& after, int width, int height, int dx,
                    int dy)
{
    if (before.FXScale != after.FXScale || before.FYScale != after.FYScale)
        return false;
    // The columns and rows the scans map: 0..Width and 0..Height (the border probe reaches one
    // beyond the last pixel).
    for (int x = 0; x <= width; ++x)
        if (x + dx >= 0 && x + dx <= width &&
            (x - after.FXOffset) / after.FXScale != (x + dx - before.FXOffset) / before.FXScale)
            return false;
    for (int y = 0; y <= height; ++y)
        if (y + dy >= 0 && y + dy <= height &&
            (y - after.FYOffset) / after.FYScale != (y + dy - before.FYOffset) / before.FYScale)
            return false;
    return true;
}
