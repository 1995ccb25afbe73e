#pragma once
// The pictures of the frame's toolbar buttons, drawn with QPainter at run time.
#include <QIcon>
#include <QPixmap>

enum class TGlyph {
    NewFractal, // a small Mandelbrot silhouette with a star
    Open,       // an opening folder
    SaveImage,  // a disk with a landscape
    SaveParams, // a disk with text lines
    Back,       // an arrow to the left
    Forward,    // an arrow to the right
    LedOn,      // the calculation button while a computation runs
    LedOff,     // the calculation button while idle
    ViewList,   // a stack of thumbnails
    Palette,    // a painter's palette
    Options,    // sliders
    Preferences // a gear wheel
};

// Every glyph is GlyphSize x GlyphSize. The two LED pictures are strips of 32 x 16: the lit or
// dark LED on the left, its greyed form for a disabled button on the right.
constexpr int GlyphSize = 16;
constexpr int LedStripWidth = 32;
constexpr int LedStripHeight = 16;

// The device pixel ratios an icon carries a picture for. A screen at another ratio gets the
// nearest one scaled by QIcon.
constexpr qreal GlyphRatios[] = {1.0, 2.0};

// Draws the glyph on a transparent pixmap (for LedOn and LedOff: the 32 x 16 strip), in
// device-independent pixels: at a ratio above 1 the pixmap has ratio times as many pixels each
// way and that device pixel ratio, so the picture stays sharp on a high-density screen.
QPixmap MakeGlyph(TGlyph glyph, qreal ratio = 1.0);
// The icon of a button, with a picture for each of GlyphRatios: the glyph, and for the LEDs the
// two halves of the strip as the normal and the disabled picture.
QIcon MakeGlyphIcon(TGlyph glyph);
