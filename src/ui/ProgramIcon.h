#pragma once
// The program's own icon, drawn in code: the Mandelbrot set in black, its outside in blues
// brightening towards the edge of the set, on a rounded square. Every window of the program
// (frame, dialogs, message boxes, help) shows it.
#include <QIcon>
#include <QImage>

// The icon as a size x size picture with a transparent outside (size at least 1).
QImage ProgramIconImage(int size);

// The icon at 16, 22, 24, 32, 48, 64, 128 and 256 pixels.
QIcon ProgramIcon();

// The sizes ProgramIcon() holds, smallest first.
inline constexpr int ProgramIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
