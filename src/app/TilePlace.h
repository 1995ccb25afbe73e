#pragma once
// The pieces of a poster rendered in tiles (app/TileMerge.h): `--tile I/N` is band I of N
// horizontal bands of whole rows, `--tile I/RxC` tile I of a grid of R rows and C columns
// (numbered row by row from the top left); each tile's image carries its place in the whole
// poster as text.
#include <QString>
#include <optional>

// The key of the image text that holds a tile's place.
inline const QString TileTextKey = QStringLiteral("QuorbitTuile");

struct TTilePart {
    int Index = 0;          // 1..Rows * Cols; 0: no tile (the whole image)
    int Rows = 0, Cols = 0; // the grid; bands are Rows x 1
    bool Active() const { return Index > 0; }
    int Count() const { return Rows * Cols; }
    bool operator==(const TTilePart&) const = default;
};

// "I/N" (bands) or "I/RxC" (grid); nullopt when malformed or I is out of 1..count.
std::optional<TTilePart> ParseTilePart(const QString& text);
// "I/N" for bands, "I/RxC" for a grid.
QString TilePartText(const TTilePart& part);

// The tile's pixels in a width x height image: columns X..X+Width-1, rows Y..Y+Height-1.
struct TTileRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool operator==(const TTileRect&) const = default;
};
TTileRect TileRect(const TTilePart& part, int width, int height);

// What a tile image carries besides its view.
struct TTilePlace {
    TTilePart Part;
    int PosterWidth = 0, PosterHeight = 0;
    TTileRect Rect;
    QString Computation; // how it was computed (arithmetic, supersampling): the same for all tiles
};
QString TilePlaceText(const TTilePlace& place);
std::optional<TTilePlace> ParseTilePlaceText(const QString& text);
