#pragma once
// The arithmetic of a document's view that needs no window: the zoom band mapped to a plane
// window, the sizes that "Zoom 1:1" and "Sans déformation" give the window, and the
// centre/magnification form of a plane window used by the calculation parameters dialog.
#include "document/IntRect.h"
#include "engine/PlaneMapping.h"

#include <QString>
#include <Qt>
#include <optional>

// Only the left button starts a zoom band.
constexpr bool StartsZoomBand(Qt::MouseButton button)
{
    return button == Qt::LeftButton;
}

// A band corner held inside a box of width x height pixels (columns 0..width-1, rows
// 0..height-1).
int ClampToBox(int value, int size);

// Orders the corners: Left <= Right and Top <= Bottom.
void NormalizeRect(TIntRect& r);

// The plane window a band of the paint box shows, through the box's mapping: the band's
// corners (in either order) become Left, Top, Right, Bottom. A band without width or height
// has no window (nullopt).
std::optional<TPlaneWindow> ZoomWindow(const TPlaneMapping& mapping, TIntRect band);

// A change of a window's outer size.
struct TSizeDelta {
    int DW = 0, DH = 0;
    bool operator==(const TSizeDelta&) const = default;
};

// "Zoom 1:1": the paint box shows the image stretched over the whole box, so the box gets the
// image's pixel size.
TSizeDelta OneToOneDelta(int imageWidth, int imageHeight, int boxWidth, int boxHeight);

// "Sans déformation": with r = (image width + 1) / (image height + 1) (imageRect's Right and
// Bottom are the image's width and height), a box wider than the image gets the width
// box height x r, otherwise the height box width / r; rounded halves to even. A rectangle
// without area changes nothing.
TSizeDelta NotSqueezedDelta(const TIntRect& imageRect, int boxWidth, int boxHeight);

// True when a window can be mapped onto a width x height grid: finite bounds with extent on
// both axes and finite, non-zero scales.
bool IsUsableView(const TPlaneWindow& window, int width, int height);

// A window as its centre and its magnifications (pixels per plane unit, as the mapping's
// scales: MagnY is negative for the usual orientation).
struct TCenterMagnification {
    Extended CenterX = 0, CenterY = 0, MagnX = 0, MagnY = 0;
};

// Centre of mapping.FWindow and the mapping's two scales.
TCenterMagnification WindowToCenterMagnification(const TPlaneMapping& mapping);

// The window around the centre whose half-extents are width / (MagnX x 2) and
// height / (MagnY x 2) (the whole width and height in pixels); nullopt for a magnification
// of 0 or a result that is not a usable window.
std::optional<TPlaneWindow> CenterMagnificationToWindow(const TCenterMagnification& view, int width,
                                                        int height);

// The message that refuses a window without extent.
QString WindowWithoutExtentMessage();
// The message that refuses a magnification of 0.
QString ZeroMagnificationMessage();
