#pragma once

// A rectangle of integers with the classic Left, Top, Right, Bottom corners.
struct TIntRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TIntRect&) const = default;
};
