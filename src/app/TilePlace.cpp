/*
 * Turns tile numbers into pixel rectangles and converts both to and from text. TileRect is the
 * single source of the geometry: ParseTilePlaceText recomputes it and refuses a text that
 * disagrees, so changing the rounding makes tiles already rendered unreadable.
 */
#include "app/TilePlace.h"

#include <QRegularExpression>

namespace {
// The part of n items that begins at item i of parts (the first parts one item shorter when
// they do not divide n).
int PartStart(int n, int i, int parts)
{
    // Ten items in four parts start at 0, 2, 5 and 7 and end at 10. Each part ends where the next
    // starts, so there are no gaps or overlaps. The 64-bit product avoids overflow.
    return int(qint64(n) * i / parts);
}

int Field(const QRegularExpressionMatch& m, int i)
{
    // The patterns allow at most nine digits, which fit an int.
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
    // "3/8" is band 3 of 8 and gets one column; "2/3x4" is tile 2 of 12.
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
    // Tile 6 of a 3x4 grid is row 1, column 1, counted from 0; in 1000 x 900 pixels it starts at
    // 250,300 and measures 250 x 300.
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
    // The computation is appended last and must hold no semicolon, or ParseTilePlaceText refuses
    // the text.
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
