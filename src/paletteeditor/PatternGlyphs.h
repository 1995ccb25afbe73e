#pragma once
// The small pictures of the palette editor's speed buttons, drawn by the program.
#include <QIcon>

enum class TPatternGlyph { Undo, Eraser, ColorShift, Normal, ClearAll, Surprise, Store };

QIcon MakePatternGlyph(TPatternGlyph glyph);
