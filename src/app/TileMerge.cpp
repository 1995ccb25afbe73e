/*
 * Joins tile images into one poster in two passes. The first reads just the headers and checks
 * that the tiles agree and that none is missing or doubled; the second decodes them one by one and
 * copies their rows into the poster, which is then written. Since ParseTilePlaceText has already
 * matched each rectangle to its grid, a full set of indices on one grid covers the poster exactly.
 * Errors travel as French text to RunTileMerge, which prints them and returns RenderFailed.
 */
#include "app/TileMerge.h"

#include "app/RenderImage.h"
#include "app/RenderView.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMap>
#include <QRegularExpression>
#include <cstring>

namespace {
// What the first pass keeps of each tile; the pixels are read again from Path in the second.
struct TTileFile {
    QString Path;
    TTilePlace Place;
    QString View; // the view's parameters carried by the image, as its header gives them
};

// The place and view of a tile, read from its header only.
bool ReadTileHeader(const QString& path, TTileFile* tile, QString* error)
{
    if (!QFileInfo(path).isFile()) {
        *error = QFileInfo::exists(path)
                     ? QStringLiteral("la tuile %1 n'est pas un fichier ordinaire").arg(path)
                     : QStringLiteral("tuile introuvable : %1").arg(path);
        return false;
    }
    QImageReader reader(path);
    if (!reader.canRead()) {
        *error = QStringLiteral("image illisible : %1").arg(path);
        return false;
    }
    // An image without the tile text gives an empty string here, which does not parse, so ordinary
    // images are refused at this point.
    const std::optional<TTilePlace> place = ParseTilePlaceText(reader.text(TileTextKey));
    if (!place) {
        *error = QStringLiteral("l'image %1 n'est pas une tuile de quorbit (--tile)").arg(path);
        return false;
    }
    tile->Path = path;
    tile->Place = *place;
    tile->View = reader.text(ImageParamKey);
    return true;
}

// Compares every tile with the first one, then looks for gaps in the numbering. The list must not
// be empty, as front() is taken at once.
bool CheckTogether(const QList<TTileFile>& tiles, QString* error)
{
    const TTileFile& first = tiles.front();
    const TTilePlace& a = first.Place;
    // Maps a tile's index to its path, so that a duplicate can be reported with both file names.
    QMap<int, QString> seen;
    for (const TTileFile& tile : tiles) {
        const TTilePlace& b = tile.Place;
        auto refuse = [&](const QString& what) {
            *error = QStringLiteral("les tuiles %1 et %2 ne sont pas de la même affiche : %3")
                         .arg(first.Path, tile.Path, what);
            return false;
        };
        if (b.PosterWidth != a.PosterWidth || b.PosterHeight != a.PosterHeight)
            return refuse(QStringLiteral("tailles d'affiche différentes (%1 x %2 et %3 x %4 pixels)")
                              .arg(a.PosterWidth)
                              .arg(a.PosterHeight)
                              .arg(b.PosterWidth)
                              .arg(b.PosterHeight));
        // Poster size and grid must both agree: equal indices on different grids stand for
        // different rectangles.
        if (b.Part.Rows != a.Part.Rows || b.Part.Cols != a.Part.Cols)
            return refuse(QStringLiteral("découpages différents (%1 et %2)")
                              .arg(TilePartText(a.Part).section(QLatin1Char('/'), 1),
                                   TilePartText(b.Part).section(QLatin1Char('/'), 1)));
        // Both texts come from headers, so they compare like with like.
        if (tile.View != first.View)
            return refuse(QStringLiteral("vue, nombre d'itérations ou palette différents"));
        if (b.Computation != a.Computation)
            return refuse(QStringLiteral("calculs différents (%1 et %2)").arg(a.Computation, b.Computation));
        if (seen.contains(b.Part.Index)) {
            *error = QStringLiteral("la tuile %1 est donnée deux fois : %2 et %3")
                         .arg(TilePartText(b.Part), seen.value(b.Part.Index), tile.Path);
            return false;
        }
        seen.insert(b.Part.Index, tile.Path);
    }
    // Indices run from 1 to Rows * Cols. On a 2x3 grid with tiles 1, 2, 3 and 5 given, "4/2x3" and
    // "6/2x3" are reported.
    QStringList missing;
    for (int i = 1; i <= a.Part.Count(); ++i)
        if (!seen.contains(i))
            missing << TilePartText({i, a.Part.Rows, a.Part.Cols});
    if (!missing.isEmpty()) {
        // Keeps the message readable: with 14 tiles missing, ten are named and "(et 4 autres)"
        // follows.
        constexpr int Shown = 10;
        QString list = QStringList(missing.mid(0, Shown)).join(QStringLiteral(", "));
        if (missing.size() > Shown)
            list += QStringLiteral(" (et %1 autres)").arg(missing.size() - Shown);
        *error = (missing.size() == 1 ? QStringLiteral("il manque la tuile %1")
                                      : QStringLiteral("il manque les tuiles %1"))
                     .arg(list);
        return false;
    }
    return true;
}
} // namespace

int RunTileMerge(const TRenderOptions& options, std::FILE* err)
{
    QString error;
    QList<TTileFile> tiles;
    for (const QString& path : options.MergeTiles) {
        TTileFile tile;
        if (!ReadTileHeader(path, &tile, &error)) {
            RenderComplain(err, error);
            return RenderFailed;
        }
        tiles << tile;
    }
    // The output is checked before any pixel is decoded, so a bad target fails early.
    if (!CheckTogether(tiles, &error) || !CheckRenderOutput(options.OutputFile, &error)) {
        RenderComplain(err, error);
        return RenderFailed;
    }

    const TTilePlace& place = tiles.front().Place;
    // QImage leaves these pixels uninitialised. That is enough because the checked tiles overwrite
    // every one of them.
    QImage poster(place.PosterWidth, place.PosterHeight, QImage::Format_RGB32);
    if (poster.isNull()) {
        RenderComplain(err, QStringLiteral("mémoire insuffisante pour une affiche de %1 x %2 pixels")
                                .arg(place.PosterWidth)
                                .arg(place.PosterHeight));
        return RenderFailed;
    }
    // One tile in memory at a time, its rows copied into their place. The view's text comes
    // from a decoded image, whose lines are kept.
    QString viewText;
    for (const TTileFile& tile : tiles) {
        const TTileRect& r = tile.Place.Rect;
        QImageReader reader(tile.Path);
        // Qt's reader refuses images above 256 MiB unless told: the tile's own size, and some.
        reader.setAllocationLimit(int(qint64(r.Width) * r.Height * 4 / (1024 * 1024) + 64));
        QImage image = reader.read();
        if (image.isNull()) {
            RenderComplain(err, QStringLiteral("image illisible : %1").arg(tile.Path));
            return RenderFailed;
        }
        // The copy below trusts r for its row count and length, so an image of another size would
        // be read or placed wrongly.
        if (image.width() != r.Width || image.height() != r.Height) {
            RenderComplain(err, QStringLiteral("la tuile %1 mesure %2 x %3 pixels au lieu de %4 x %5")
                                    .arg(tile.Path)
                                    .arg(image.width())
                                    .arg(image.height())
                                    .arg(r.Width)
                                    .arg(r.Height));
            return RenderFailed;
        }
        // Taken before the conversion below. CheckTogether found all views equal, so the first
        // tile speaks for all.
        if (&tile == &tiles.front())
            viewText = image.text(ImageParamKey);
        // The row copy needs four-byte QRgb pixels in every tile, the layout of the poster.
        if (image.format() != QImage::Format_RGB32)
            image = image.convertToFormat(QImage::Format_RGB32);
        // r.X is added after the cast, so it counts pixels: X = 100 skips 400 bytes. Rows go one
        // at a time since the poster's lines are longer than the tile's.
        for (int y = 0; y < r.Height; ++y)
            std::memcpy(reinterpret_cast<QRgb*>(poster.scanLine(r.Y + y)) + r.X, image.constScanLine(y),
                        std::size_t(r.Width) * sizeof(QRgb));
    }
    // A BMP poster is written without the view's text.
    if (options.Format != rfBmp && !viewText.isEmpty())
        poster.setText(ImageParamKey, viewText);
    if (!WriteRenderImage(poster, options, &error)) {
        RenderComplain(err, error);
        return RenderFailed;
    }
    return RenderOk;
}
