#pragma once
// Posters in pieces: `--tile I/N` renders band I of N horizontal bands of whole rows, and
// `--tile I/RxC` tile I of a grid of R rows and C columns (numbered row by row from the top
// left), each as its own PNG image that carries its place in the whole poster as text;
// `--merge TILE... --output POSTER` puts them back together after checking that they belong
// to the same poster. Every pixel of a tile is computed as the whole image computes it, so the
// merged poster is the whole render, pixel for pixel.
#include "app/TilePlace.h"

#include <cstdio>

// The merge command: reads the tiles, checks them, writes the poster (format from its
// extension: .png, .bmp, .jpg). Returns an exit status of the render command, with one French
// message on err for a failure.
struct TRenderOptions;
int RunTileMerge(const TRenderOptions& options, std::FILE* err);
