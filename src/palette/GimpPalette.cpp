/*
 * Turns the bytes of a GIMP palette or gradient into cursors laid out over 0..maxIter.
 * ImportGimpFile picks the parser by extension; both parsers split the text with Lines, check the
 * header line, then build a TGimpImport whose Ok is set only at the very end, so a refusal never
 * carries cursors. Gradient lines become TSegment values first, and the whole set decides between
 * copying the segment ends and sampling the blend. Positions and colours pass through Position and
 * ColorOf or RGBColor, which fix rounding and range.
 */
#include "palette/GimpPalette.h"

#include "base/FileAccess.h"

#include <QColor>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int MaxColors = MaxColorBars;

TGimpImport Refused(const QString& why)
{
    TGimpImport r;
    r.Error = why;
    return r;
}

// The lines of the file, without their line ends; a UTF-8 byte order mark is dropped.
QStringList Lines(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The pairs must go before the lone carriage returns: otherwise each CR LF would become two
    // line ends, and the line numbers quoted in the refusals would be wrong.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

// A line as a message quotes it: at most 40 characters.
QString Quoted(const QString& line)
{
    const QString t = line.trimmed();
    return QStringLiteral("« %1 »").arg(t.size() > 40 ? t.left(40) + QStringLiteral("…") : t);
}

int Position(double t, int maxIter)
{
    return int(std::nearbyint(std::clamp(t, 0.0, 1.0) * double(std::max(maxIter, 1))));
}

TColor ColorOf(double r, double g, double b)
{
    // The clamp comes before the cast, so a component slightly outside 0..1 cannot wrap round in
    // eight bits. 0.5 gives 127.5, rounded to 128.
    auto channel = [](double v) { return std::uint8_t(std::nearbyint(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return RGBColor(channel(r), channel(g), channel(b));
}

// One stretch of a gradient: the colour runs from L at Left to R at Right, and Middle is where the
// linear blend reaches one half. Positions and components are fractions of 1.
struct TSegment {
    double Left = 0, Middle = 0.5, Right = 1;
    double L[3] = {0, 0, 0}, R[3] = {1, 1, 1};
    int Blend = 0;    // 0 linear, 1 curved, 2 sine, 3 sphere increasing, 4 sphere decreasing, 5 step
    int Coloring = 0; // 0 RGB, 1 HSV counter-clockwise, 2 HSV clockwise

    // True when two cursors at the ends reproduce the segment without sampling. The tolerance
    // absorbs the rounding of a middle written as decimal text.
    bool Plain() const
    {
        return Blend == 0 && Coloring == 0 && std::fabs(Middle - (Left + Right) / 2) < 1e-6;
    }

    // The blend factor 0..1 at t (Left <= t <= Right).
    double Factor(double t) const
    {
        const double len = Right - Left;
        // A segment without length has no position inside it; answering here avoids dividing by
        // zero.
        if (len <= 0)
            return 0.5;
        const double pos = std::clamp((t - Left) / len, 0.0, 1.0);
        // Keeping the middle off both ends protects the divisions in linear and the logarithms of
        // the curved blend, where log(1) would be a zero divisor.
        const double mid = std::clamp((Middle - Left) / len, 1e-9, 1 - 1e-9);
        // Two straight pieces meeting at one half over the middle. With mid 0.25, pos 0.25 gives
        // 0.5 and pos 0.625 gives 0.5 + 0.5 * 0.375 / 0.75 = 0.75.
        auto linear = [&] { return pos <= mid ? 0.5 * pos / mid : 0.5 + 0.5 * (pos - mid) / (1 - mid); };
        switch (Blend) {
        case 1:
            // The exponent is chosen so that pos = mid gives exactly one half: for mid 0.25 it is
            // 0.5, and the square root of 0.25 is 0.5.
            return std::pow(pos, std::log(0.5) / std::log(mid));
        case 2:
            return (std::sin(-std::numbers::pi / 2 + std::numbers::pi * linear()) + 1) / 2;
        case 3: {
            // Shifted to -1..0, so the circle's arc rises steeply at first and flattens towards
            // the right end; case 4 uses 0..1 and does the reverse.
            const double f = linear() - 1;
            return std::sqrt(std::max(0.0, 1 - f * f));
        }
        case 4: {
            const double f = linear();
            return 1 - std::sqrt(std::max(0.0, 1 - f * f));
        }
        case 5:
            return pos >= mid ? 1.0 : 0.0;
        default:
            return linear();
        }
    }

    TColor ColorAt(double t) const
    {
        const double f = Factor(t);
        if (Coloring == 0)
            return ColorOf(L[0] + (R[0] - L[0]) * f, L[1] + (R[1] - L[1]) * f, L[2] + (R[2] - L[2]) * f);
        // In hue, saturation and value, the hue turning one way or the other.
        const QColor a = QColor::fromRgbF(float(L[0]), float(L[1]), float(L[2])).toHsv();
        const QColor b = QColor::fromRgbF(float(R[0]), float(R[1]), float(R[2])).toHsv();
        // Qt reports a hue of -1 for a grey, which has none; it is taken as 0 so that the
        // interpolation starts from a real angle.
        double h1 = std::max(a.hsvHueF(), 0.0f), h2 = std::max(b.hsvHueF(), 0.0f);
        // A full turn is added or removed so that the hue travels in the requested direction. From
        // 0.9 to 0.1 with Coloring 1, the target becomes 1.1; half way is 1.0, which the floor
        // below brings back to 0.
        if (Coloring == 1 && h2 < h1)
            h2 += 1;
        if (Coloring == 2 && h2 > h1)
            h2 -= 1;
        double h = h1 + (h2 - h1) * f;
        h -= std::floor(h);
        const double s = a.hsvSaturationF() + (b.hsvSaturationF() - a.hsvSaturationF()) * f;
        const double v = a.valueF() + (b.valueF() - a.valueF()) * f;
        const QColor c =
            QColor::fromHsvF(float(h), float(std::clamp(s, 0.0, 1.0)), float(std::clamp(v, 0.0, 1.0)));
        return ColorOf(c.redF(), c.greenF(), c.blueF());
    }
};

bool ParseNumbers(const QString& line, std::vector<double>& out)
{
    out.clear();
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& token : line.trimmed().split(blanks, Qt::SkipEmptyParts)) {
        bool ok = false;
        const double v = token.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false;
        out.push_back(v);
    }
    return true;
}

// A blend or colouring number 0..highest, or -1 for anything else (a fraction, a huge value).
int Kind(double v, int highest)
{
    // The range is tested before the conversion to int, which would be undefined for a value too
    // large to fit.
    return v >= 0 && v <= highest && v == std::floor(v) ? int(v) : -1;
}

bool IsHeader(const QString& line, const char* word)
{
    return line.trimmed().compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

} // namespace

// Reads the colours line by line and spreads them evenly. Blank lines, comments and header fields
// are skipped; one malformed colour refuses the whole file.
TGimpImport ParseGimpPalette(const QByteArray& bytes, int maxIter)
{
    const QStringList lines = Lines(bytes);
    int i = 0;
    while (i < lines.size() && lines[i].trimmed().isEmpty())
        ++i;
    if (i == lines.size() || !IsHeader(lines[i], "GIMP Palette"))
        return Refused(QStringLiteral("Ce fichier n'est pas une palette GIMP : sa première ligne n'est pas "
                                      "« GIMP Palette »."));
    TGimpImport result;
    std::vector<TColor> colors;
    qsizetype count = 0;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (++i; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList tokens = line.split(blanks, Qt::SkipEmptyParts);
        // "Name: ...", "Columns: ...": the header's own lines.
        if (tokens.first().endsWith(QLatin1Char(':'))) {
            if (tokens.first().compare(QLatin1String("Name:"), Qt::CaseInsensitive) == 0)
                result.Name = line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed();
            continue;
        }
        int rgb[3] = {0, 0, 0};
        bool ok = tokens.size() >= 3;
        // Only the first three tokens are read, so a colour's name after them is ignored. The loop
        // stops at the first bad one because ok is its condition.
        for (int k = 0; ok && k < 3; ++k) {
            rgb[k] = tokens[k].toInt(&ok);
            ok = ok && rgb[k] >= 0 && rgb[k] <= 255;
        }
        if (!ok)
            return Refused(
                QStringLiteral("Ligne %1 : %2 n'est pas une couleur (trois nombres de 0 à 255 sont "
                               "attendus).")
                    .arg(i + 1)
                    .arg(Quoted(line)));
        // Counting goes on past the limit while storing stops, so the refusal below can give the
        // file's real total.
        if (++count <= MaxColors)
            colors.push_back(RGBColor(std::uint8_t(rgb[0]), std::uint8_t(rgb[1]), std::uint8_t(rgb[2])));
    }
    if (count == 0)
        return Refused(QStringLiteral("Cette palette GIMP ne contient aucune couleur."));
    if (count > MaxColors)
        return Refused(
            QStringLiteral("Cette palette GIMP contient %1 couleurs ; une palette en compte au plus %2.")
                .arg(count)
                .arg(MaxColors));
    // A lone colour is doubled to give a cursor at each end; it also keeps n - 1 below from being
    // zero.
    if (colors.size() == 1)
        colors.push_back(colors.front());
    const int n = int(colors.size());
    // Three colours at limit 500 land on 0, 250 and 500.
    for (int k = 0; k < n; ++k)
        result.Cursors.push_back({Position(double(k) / double(n - 1), maxIter), colors[std::size_t(k)]});
    result.Ok = true;
    return result;
}

TGimpImport ParseGimpGradient(const QByteArray& bytes, int maxIter)
{
    const QStringList lines = Lines(bytes);
    int i = 0;
    while (i < lines.size() && lines[i].trimmed().isEmpty())
        ++i;
    if (i == lines.size() || !IsHeader(lines[i], "GIMP Gradient"))
        return Refused(QStringLiteral("Ce fichier n'est pas un dégradé GIMP : sa première ligne n'est pas "
                                      "« GIMP Gradient »."));
    TGimpImport result;
    ++i;
    // Gives the index of the next line that is not blank and steps past it, or -1 at the end.
    // Indexes start at 0, hence the + 1 in messages.
    auto nextLine = [&]() -> int {
        while (i < lines.size() && lines[i].trimmed().isEmpty())
            ++i;
        return i < lines.size() ? i++ : -1;
    };
    int at = nextLine();
    if (at >= 0 && lines[at].trimmed().startsWith(QLatin1String("Name:"), Qt::CaseInsensitive)) {
        result.Name = lines[at].trimmed().mid(5).trimmed();
        at = nextLine();
    }
    bool ok = false;
    // Without a line here ok stays false, so a missing count and an unreadable one meet the same
    // refusal.
    const qint64 declared = at >= 0 ? lines[at].trimmed().toLongLong(&ok) : 0;
    if (!ok)
        return Refused(QStringLiteral("Le nombre de segments du dégradé manque ou n'est pas un nombre."));
    if (declared < 1)
        return Refused(QStringLiteral("Ce dégradé GIMP ne contient aucun segment."));
    if (declared > GimpPalette::MaxSegments)
        return Refused(QStringLiteral("Ce dégradé GIMP annonce %1 segments ; au plus %2 sont lus.")
                           .arg(declared)
                           .arg(GimpPalette::MaxSegments));

    std::vector<TSegment> segments;
    std::vector<double> v;
    for (qint64 s = 0; s < declared; ++s) {
        at = nextLine();
        if (at < 0)
            return Refused(QStringLiteral("Le dégradé annonce %1 segments mais n'en contient que %2.")
                               .arg(declared)
                               .arg(s));
        TSegment seg;
        const double previous = segments.empty() ? 0.0 : segments.back().Right;
        // Eleven numbers are the least a segment needs: three positions, then four components for
        // each end colour. The fourth of each, GIMP's alpha, is not kept.
        const bool numbers = ParseNumbers(lines[at], v) && v.size() >= 11;
        if (numbers) {
            seg.Left = v[0], seg.Middle = v[1], seg.Right = v[2];
            for (int k = 0; k < 3; ++k)
                seg.L[k] = v[3 + std::size_t(k)], seg.R[k] = v[7 + std::size_t(k)];
            // A line without these two fields counts as a linear RGB blend; a bad value gives -1,
            // which the test below refuses.
            seg.Blend = v.size() > 11 ? Kind(v[11], 5) : 0;
            seg.Coloring = v.size() > 12 ? Kind(v[12], 2) : 0;
        }
        // Allows for rounding in the file's decimals; positions just outside 0..1 are clamped
        // later by Position.
        constexpr double eps = 1e-4;
        if (!numbers || seg.Left < -eps || seg.Right > 1 + eps || seg.Middle < seg.Left - eps ||
            seg.Right < seg.Middle - eps || seg.Left < previous - eps || seg.Blend < 0 || seg.Blend > 5 ||
            seg.Coloring < 0 || seg.Coloring > 2)
            return Refused(
                QStringLiteral("Ligne %1 : %2 n'est pas un segment de dégradé (positions de 0 à 1 dans "
                               "l'ordre, deux couleurs, un mélange).")
                    .arg(at + 1)
                    .arg(Quoted(lines[at])));
        segments.push_back(seg);
    }

    // Each segment may need two cursors, hence the doubling.
    const bool exact =
        segments.size() * 2 <= std::size_t(MaxColors) &&
        std::all_of(segments.begin(), segments.end(), [](const TSegment& s) { return s.Plain(); });
    if (exact) {
        for (const TSegment& s : segments) {
            const TColorBarRec left{Position(s.Left, maxIter), ColorOf(s.L[0], s.L[1], s.L[2])};
            // Neighbours that meet in the same colour share one cursor; if the colours differ,
            // both stay at the same position and keep the sharp edge.
            if (result.Cursors.empty() || !(result.Cursors.back() == left))
                result.Cursors.push_back(left);
            result.Cursors.push_back({Position(s.Right, maxIter), ColorOf(s.R[0], s.R[1], s.R[2])});
        }
    } else {
        std::size_t k = 0;
        for (int n = 0; n < MaxColors; ++n) {
            const double t = double(n) / double(MaxColors - 1);
            // t only grows, so k never has to go back. A sample exactly on a boundary belongs to
            // the segment on its left, and the last segment takes whatever remains.
            while (k + 1 < segments.size() && t > segments[k].Right)
                ++k;
            result.Cursors.push_back({Position(t, maxIter), segments[k].ColorAt(t)});
        }
    }
    result.Ok = true;
    return result;
}

TGimpImport ImportGimpFile(const QString& path, int maxIter)
{
    // Lower-cased once, so that the checks here and the choice of parser at the end agree.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext != QLatin1String("gpl") && ext != QLatin1String("ggr"))
        return Refused(
            QStringLiteral("Seules les palettes GIMP (.gpl) et les dégradés GIMP (.ggr) peuvent être "
                           "importés."));
    const FileAccess::TFileBytes file = FileAccess::ReadFile(path, GimpPalette::MaxImportBytes);
    if (file.Status == FileAccess::rsMissing)
        return Refused(QStringLiteral("Le fichier n'existe pas."));
    if (file.Status == FileAccess::rsRefused)
        return Refused(QStringLiteral("Le fichier ne peut pas être lu : %1.").arg(file.Reason));
    return ext == QLatin1String("gpl") ? ParseGimpPalette(file.Bytes, maxIter)
                                       : ParseGimpGradient(file.Bytes, maxIter);
}
