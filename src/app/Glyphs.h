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

// Draws the glyph on a transparent pixmap (for LedOn and LedOff: the 32 x 16 strip).
QPixmap MakeGlyph(TGlyph glyph);
// The icon of a button: the glyph, and for the LEDs the two halves of the strip as the normal
// and the disabled picture.
QIcon MakeGlyphIcon(TGlyph glyph);
