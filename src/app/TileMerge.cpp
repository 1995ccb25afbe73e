#include "app/TileMerge.h"

#include "app/RenderCommand.h"
#include "app/RenderImage.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMap>
#include <QRegularExpression>
#include <cstring>

namespace {
// The part of n items that begins at item i of parts (the first parts one item shorter when
// they do not divide n).
int PartStart(int n, int i, int parts)
{
    return int(qint64(n) * i / parts);
}

int Field(const QRegularExpressionMatch& m, int i)
{
    return m.captured(i).toInt();
}
} // namespace

std::optional<TTilePart> ParseTilePart(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,9})/([0-9]{1,5})(?:[xX]([0-9]{1,5}))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    TTilePart part;
    part.Index = Field(m, 1);
    part.Rows = Field(m, 2);
    part.Cols = m.captured(3).isEmpty() ? 1 : Field(m, 3);
    if (part.Rows < 1 || part.Cols < 1 || part.Index < 1 || part.Index > part.Count())
        return std::nullopt;
    return part;
}

QString TilePartText(const TTilePart& part)
{
    if (part.Cols == 1)
        return QStringLiteral("%1/%2").arg(part.Index).arg(part.Rows);
    return QStringLiteral("%1/%2x%3").arg(part.Index).arg(part.Rows).arg(part.Cols);
}

TTileRect TileRect(const TTilePart& part, int width, int height)
{
    const int row = (part.Index - 1) / part.Cols, col = (part.Index - 1) % part.Cols;
    TTileRect r;
    r.X = PartStart(width, col, part.Cols);
    r.Y = PartStart(height, row, part.Rows);
    r.Width = PartStart(width, col + 1, part.Cols) - r.X;
    r.Height = PartStart(height, row + 1, part.Rows) - r.Y;
    return r;
}

QString TilePlaceText(const TTilePlace& p)
{
    return QStringLiteral("tuile=%1; grille=%2x%3; affiche=%4x%5; position=%6,%7; taille=%8x%9; calcul=")
               .arg(p.Part.Index)
               .arg(p.Part.Rows)
               .arg(p.Part.Cols)
               .arg(p.PosterWidth)
               .arg(p.PosterHeight)
               .arg(p.Rect.X)
               .arg(p.Rect.Y)
               .arg(p.Rect.Width)
               .arg(p.Rect.Height) +
           p.Computation;
}

std::optional<TTilePlace> ParseTilePlaceText(const QString& text)
{
    // One line: the reader of an image's header joins the lines of its texts.
    static const QRegularExpression form(QStringLiteral(
        "^tuile=([0-9]{1,9}); grille=([0-9]{1,5})x([0-9]{1,5}); affiche=([0-9]{1,9})x([0-9]{1,9}); "
        "position=([0-9]{1,9}),([0-9]{1,9}); taille=([0-9]{1,9})x([0-9]{1,9}); calcul=([^;]*)$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    TTilePlace p;
    p.Part = {Field(m, 1), Field(m, 2), Field(m, 3)};
    p.PosterWidth = Field(m, 4);
    p.PosterHeight = Field(m, 5);
    p.Rect = {Field(m, 6), Field(m, 7), Field(m, 8), Field(m, 9)};
    p.Computation = m.captured(10);
    // The place must be the one the grid gives that tile in that poster.
    if (p.Part.Rows < 1 || p.Part.Cols < 1 || p.Part.Index < 1 || p.Part.Index > p.Part.Count() ||
        p.PosterWidth < 1 || p.PosterHeight < 1 || TileRect(p.Part, p.PosterWidth, p.PosterHeight) != p.Rect)
        return std::nullopt;
    return p;
}

namespace {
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

bool CheckTogether(const QList<TTileFile>& tiles, QString* error)
{
    const TTileFile& first = tiles.front();
    const TTilePlace& a = first.Place;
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
        if (b.Part.Rows != a.Part.Rows || b.Part.Cols != a.Part.Cols)
            return refuse(QStringLiteral("découpages différents (%1 et %2)")
                              .arg(TilePartText(a.Part).section(QLatin1Char('/'), 1),
                                   TilePartText(b.Part).section(QLatin1Char('/'), 1)));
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
    QStringList missing;
    for (int i = 1; i <= a.Part.Count(); ++i)
        if (!seen.contains(i))
            missing << TilePartText({i, a.Part.Rows, a.Part.Cols});
    if (!missing.isEmpty()) {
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
    if (!CheckTogether(tiles, &error) || !CheckRenderOutput(options.OutputFile, &error)) {
        RenderComplain(err, error);
        return RenderFailed;
    }

    const TTilePlace& place = tiles.front().Place;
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
        if (image.width() != r.Width || image.height() != r.Height) {
            RenderComplain(err, QStringLiteral("la tuile %1 mesure %2 x %3 pixels au lieu de %4 x %5")
                                    .arg(tile.Path)
                                    .arg(image.width())
                                    .arg(image.height())
                                    .arg(r.Width)
                                    .arg(r.Height));
            return RenderFailed;
        }
        if (&tile == &tiles.front())
            viewText = image.text(ImageParamKey);
        if (image.format() != QImage::Format_RGB32)
            image = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < r.Height; ++y)
            std::memcpy(reinterpret_cast<QRgb*>(poster.scanLine(r.Y + y)) + r.X, image.constScanLine(y),
                        std::size_t(r.Width) * sizeof(QRgb));
    }
    if (options.Format != rfBmp && !viewText.isEmpty())
        poster.setText(ImageParamKey, viewText);
    if (!WriteRenderImage(poster, options, &error)) {
        RenderComplain(err, error);
        return RenderFailed;
    }
    return RenderOk;
}
