// The Perturbation arithmetic against a direct computation: every pixel of the same window
// iterated on its own in MPFR, the window's mapping and equalisation done here independently
// (centre kept, the smaller scale for both axes), at 64 bits below the pixel spacing.
#include "engine/Perturbation.h"

#include "FakeDocument.h"
#include "engine/CalculatorThread.h"
#include "engine/PixelEvaluator.h"
#include "engine/PreciseWindow.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace testjob;

namespace {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

TPreciseReal Real(const char* text, mpfr_prec_t bits)
{
    TPreciseReal r(bits);
    EXPECT_TRUE(r.Parse(QString::fromLatin1(text))) << text;
    return r;
}

// ---- The direct computation -------------------------------------------------------------------

// The count of the escape rule: iterations done before |z|^2 >= 4 was seen, or the limit.
int DirectCount(mpfr_srcptr cx, mpfr_srcptr cy, mpfr_prec_t bits, int maxIter)
{
    mpfr_t x, y, x2, y2, t;
    for (mpfr_ptr v : {x, y, x2, y2, t})
        mpfr_init2(v, bits), mpfr_set_zero(v, 1);
    int count = maxIter;
    for (int k = 1; k < maxIter; ++k) {
        // z := z^2 + c
        mpfr_mul(t, x, y, MPFR_RNDN);
        mpfr_sub(x, x2, y2, MPFR_RNDN);
        mpfr_add(x, x, cx, MPFR_RNDN);
        mpfr_mul_2ui(y, t, 1, MPFR_RNDN);
        mpfr_add(y, y, cy, MPFR_RNDN);
        mpfr_sqr(x2, x, MPFR_RNDN);
        mpfr_sqr(y2, y, MPFR_RNDN);
        mpfr_add(t, x2, y2, MPFR_RNDN);
        if (mpfr_cmp_ui(t, 4) >= 0) {
            count = k;
            break;
        }
    }
    for (mpfr_ptr v : {x, y, x2, y2, t})
        mpfr_clear(v);
    return count;
}

// A view: a square of `width` around a centre, equalised onto the image.
struct TView {
    std::string Name;
    std::string Cx, Cy, Width;
    int MaxIter;
    int ImageWidth = 160, ImageHeight = 107;
};

struct TPixels {
    int Width = 0, Height = 0;
    std::vector<int> Counts;
    int At(int x, int y) const { return Counts[std::size_t(y) * std::size_t(Width) + std::size_t(x)]; }
};

mpfr_prec_t BitsOf(const TView& v)
{
    // The pixel spacing's bits and 64 more.
    TPreciseReal w = Real(v.Width.c_str(), 64);
    const long e = long(mpfr_get_exp(w.Get()));
    return mpfr_prec_t(std::max(128L, -e + 8 + 64));
}

// The square window of the view, not yet equalised.
TPreciseWindow SquareWindow(const TView& v, mpfr_prec_t bits)
{
    const TPreciseReal cx = Real(v.Cx.c_str(), bits), cy = Real(v.Cy.c_str(), bits);
    TPreciseReal half = Real(v.Width.c_str(), bits);
    mpfr_div_2ui(half.Get(), half.Get(), 1, MPFR_RNDN);
    TPreciseWindow w;
    w.Left = w.Right = cx;
    w.Top = w.Bottom = cy;
    mpfr_sub(w.Left.Get(), cx.Get(), half.Get(), MPFR_RNDN);
    mpfr_add(w.Right.Get(), cx.Get(), half.Get(), MPFR_RNDN);
    mpfr_add(w.Top.Get(), cy.Get(), half.Get(), MPFR_RNDN);
    mpfr_sub(w.Bottom.Get(), cy.Get(), half.Get(), MPFR_RNDN);
    return w;
}

// Every pixel directly, on all cores.
TPixels Direct(const TView& v)
{
    const mpfr_prec_t bits = BitsOf(v);
    const int W = v.ImageWidth, H = v.ImageHeight;
    const TPreciseWindow square = SquareWindow(v, bits);
    // Equal scales: the smaller scale (pixels per unit) serves both axes, about the centre.
    TPreciseReal ex(bits), ey(bits), cx(bits), cy(bits);
    mpfr_sub(ex.Get(), square.Right.Get(), square.Left.Get(), MPFR_RNDN);
    mpfr_sub(ey.Get(), square.Top.Get(), square.Bottom.Get(), MPFR_RNDN);
    mpfr_add(cx.Get(), square.Right.Get(), square.Left.Get(), MPFR_RNDN);
    mpfr_div_2ui(cx.Get(), cx.Get(), 1, MPFR_RNDN);
    mpfr_add(cy.Get(), square.Top.Get(), square.Bottom.Get(), MPFR_RNDN);
    mpfr_div_2ui(cy.Get(), cy.Get(), 1, MPFR_RNDN);
    // unit := plane units per pixel = max(ex / (W - 1), ey / (H - 1))
    TPreciseReal ux(bits), uy(bits);
    mpfr_div_si(ux.Get(), ex.Get(), W - 1, MPFR_RNDN);
    mpfr_div_si(uy.Get(), ey.Get(), H - 1, MPFR_RNDN);
    const TPreciseReal unit = mpfr_cmp(ux.Get(), uy.Get()) > 0 ? ux : uy;

    TPixels p;
    p.Width = W;
    p.Height = H;
    p.Counts.assign(std::size_t(W) * std::size_t(H), 0);
    const int threads = std::max(1, int(std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            TPreciseReal px(bits), py(bits);
            for (int y = t; y < H; y += threads) {
                // y plane := cy - (y - (H - 1) / 2) * unit
                mpfr_mul_d(py.Get(), unit.Get(), double(y) - (H - 1) / 2.0, MPFR_RNDN);
                mpfr_sub(py.Get(), cy.Get(), py.Get(), MPFR_RNDN);
                for (int x = 0; x < W; ++x) {
                    mpfr_mul_d(px.Get(), unit.Get(), double(x) - (W - 1) / 2.0, MPFR_RNDN);
                    mpfr_add(px.Get(), cx.Get(), px.Get(), MPFR_RNDN);
                    p.Counts[std::size_t(y) * std::size_t(W) + std::size_t(x)] =
                        DirectCount(px.Get(), py.Get(), bits, v.MaxIter);
                }
            }
        });
    }
    for (std::thread& t : pool)
        t.join();
    return p;
}

// ---- The engine's computation -----------------------------------------------------------------

TCalcJob PerturbationJob(const TView& v, TScanMode scan, int threads)
{
    const mpfr_prec_t bits = BitsOf(v);
    auto window = std::make_shared<TPreciseWindow>(SquareWindow(v, bits));
    window->Equalize(v.ImageWidth, v.ImageHeight);
    window->FitBits(std::max(v.ImageWidth, v.ImageHeight));
    const TPlaneWindow nearest = window->Nearest();
    TCalcJob job = Make(v.ImageWidth, v.ImageHeight, nearest.Left, nearest.Top, nearest.Right, nearest.Bottom,
                        v.MaxIter, scan, arPerturbation);
    job.Window = window;
    job.Threads = threads;
    return job;
}

// Counts of the image (the indices: 0 inside, the count otherwise).
TPixels Computed(const TCalcJob& job)
{
    TFakeDocument doc(job.Width, job.Height);
    TCalculatorThread thread(&doc, job);
    thread.Execute();
    TPixels p;
    p.Width = job.Width;
    p.Height = job.Height;
    for (int y = 0; y < job.Height; ++y)
        for (int x = 0; x < job.Width; ++x) {
            const int index = doc.Indices().At(x, y);
            p.Counts.push_back(index == 0 ? job.MaxIter : index);
        }
    return p;
}

// Pixels that differ, and the largest connected patch of them (8-neighbours).
struct TComparison {
    int Differing = 0;
    int LargestPatch = 0;
    int Pixels = 0;
    double Percent() const { return 100.0 * Differing / std::max(Pixels, 1); }
};

TComparison Compare(const TPixels& a, const TPixels& b)
{
    TComparison c;
    c.Pixels = a.Width * a.Height;
    std::vector<char> wrong(a.Counts.size());
    for (std::size_t i = 0; i < a.Counts.size(); ++i)
        c.Differing += wrong[i] = a.Counts[i] != b.Counts[i];
    std::vector<std::size_t> stack;
    for (std::size_t i = 0; i < wrong.size(); ++i) {
        if (!wrong[i])
            continue;
        int size = 0;
        stack.push_back(i);
        wrong[i] = 0;
        while (!stack.empty()) {
            const std::size_t k = stack.back();
            stack.pop_back();
            ++size;
            const int x = int(k % std::size_t(a.Width)), y = int(k / std::size_t(a.Width));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= a.Width || ny >= a.Height)
                        continue;
                    const std::size_t n = std::size_t(ny) * std::size_t(a.Width) + std::size_t(nx);
                    if (wrong[n]) {
                        wrong[n] = 0;
                        stack.push_back(n);
                    }
                }
        }
        c.LargestPatch = std::max(c.LargestPatch, size);
    }
    return c;
}

int MaxCount(const TPixels& p, int maxIter)
{
    int m = 0;
    for (int c : p.Counts)
        if (c < maxIter)
            m = std::max(m, c);
    return m;
}

void ExpectExact(const TView& v)
{
    const TPixels direct = Direct(v);
    const TPixels perturbed = Computed(PerturbationJob(v, smDefault, 0));
    const TComparison c = Compare(perturbed, direct);
    std::printf("[ view ] %s: %d of %d pixels differ (%.3f %%), largest patch %d, highest count %d\n",
                v.Name.c_str(), c.Differing, c.Pixels, c.Percent(), c.LargestPatch,
                MaxCount(direct, v.MaxIter));
    EXPECT_LE(c.Percent(), 0.5) << v.Name;
    EXPECT_LE(c.LargestPatch, 3) << v.Name << ": a patch of wrong pixels";
}
} // namespace

namespace {
// The nucleus of period `period` that Newton's method reaches from (gx, gy), and the size of
// its minibrot (the usual estimate 1 / |b l^2|, l the product of 2 z over the period and b the
// sum of 1 / partial products), as decimal texts.
struct TNucleus {
    std::string Cx, Cy, Size;
    bool Found = false;
};

TNucleus Nucleus(const char* gx, const char* gy, int period, mpfr_prec_t bits)
{
    mpfr_t cx, cy, zx, zy, dx, dy, t, u, nx, ny;
    for (mpfr_ptr v : {cx, cy, zx, zy, dx, dy, t, u, nx, ny})
        mpfr_init2(v, bits), mpfr_set_zero(v, 1);
    mpfr_set_str(cx, gx, 10, MPFR_RNDN);
    mpfr_set_str(cy, gy, 10, MPFR_RNDN);
    TNucleus result;
    for (int step = 0; step < 200; ++step) {
        // z := z^2 + c, d := 2 z d + 1 (d = dz/dc), over one period.
        mpfr_set_zero(zx, 1), mpfr_set_zero(zy, 1), mpfr_set_zero(dx, 1), mpfr_set_zero(dy, 1);
        for (int k = 0; k < period; ++k) {
            // d := 2 z d + 1
            mpfr_mul(t, zx, dx, MPFR_RNDN), mpfr_mul(u, zy, dy, MPFR_RNDN), mpfr_sub(nx, t, u, MPFR_RNDN);
            mpfr_mul(t, zx, dy, MPFR_RNDN), mpfr_mul(u, zy, dx, MPFR_RNDN), mpfr_add(ny, t, u, MPFR_RNDN);
            mpfr_mul_2ui(dx, nx, 1, MPFR_RNDN), mpfr_add_ui(dx, dx, 1, MPFR_RNDN);
            mpfr_mul_2ui(dy, ny, 1, MPFR_RNDN);
            // z := z^2 + c
            mpfr_sqr(t, zx, MPFR_RNDN), mpfr_sqr(u, zy, MPFR_RNDN), mpfr_sub(nx, t, u, MPFR_RNDN);
            mpfr_mul(ny, zx, zy, MPFR_RNDN), mpfr_mul_2ui(ny, ny, 1, MPFR_RNDN);
            mpfr_add(zx, nx, cx, MPFR_RNDN), mpfr_add(zy, ny, cy, MPFR_RNDN);
        }
        // c := c - z / d
        mpfr_sqr(t, dx, MPFR_RNDN), mpfr_sqr(u, dy, MPFR_RNDN), mpfr_add(t, t, u, MPFR_RNDN); // |d|^2
        mpfr_mul(nx, zx, dx, MPFR_RNDN), mpfr_mul(u, zy, dy, MPFR_RNDN), mpfr_add(nx, nx, u, MPFR_RNDN);
        mpfr_mul(ny, zy, dx, MPFR_RNDN), mpfr_mul(u, zx, dy, MPFR_RNDN), mpfr_sub(ny, ny, u, MPFR_RNDN);
        mpfr_div(nx, nx, t, MPFR_RNDN), mpfr_div(ny, ny, t, MPFR_RNDN);
        mpfr_sub(cx, cx, nx, MPFR_RNDN), mpfr_sub(cy, cy, ny, MPFR_RNDN);
        mpfr_hypot(u, nx, ny, MPFR_RNDN);
        if (mpfr_zero_p(u) || mpfr_get_exp(u) < -long(bits) + 16) {
            result.Found = true;
            break;
        }
    }
    // Size: l := prod 2 z_k, b := 1 + sum 1 / l over k = 1 .. period - 1 (complex).
    double lx = 1, ly = 0, bx = 1, by = 0;
    long le = 0; // l = (lx + i ly) 2^le
    mpfr_set_zero(zx, 1), mpfr_set_zero(zy, 1);
    for (int k = 1; k < period; ++k) {
        mpfr_sqr(t, zx, MPFR_RNDN), mpfr_sqr(u, zy, MPFR_RNDN), mpfr_sub(nx, t, u, MPFR_RNDN);
        mpfr_mul(ny, zx, zy, MPFR_RNDN), mpfr_mul_2ui(ny, ny, 1, MPFR_RNDN);
        mpfr_add(zx, nx, cx, MPFR_RNDN), mpfr_add(zy, ny, cy, MPFR_RNDN);
        const double ax = 2 * mpfr_get_d(zx, MPFR_RNDN), ay = 2 * mpfr_get_d(zy, MPFR_RNDN);
        const double mx = lx * ax - ly * ay, my = lx * ay + ly * ax;
        int e;
        std::frexp(std::hypot(mx, my), &e);
        lx = std::ldexp(mx, -e), ly = std::ldexp(my, -e), le += e;
        // 1 / l
        const double n = lx * lx + ly * ly;
        bx += std::ldexp(lx / n, int(-le)), by -= std::ldexp(ly / n, int(-le));
    }
    // size = 1 / |b l^2|
    const double log2size =
        -(std::log2(std::hypot(bx, by)) + 2 * (std::log2(std::hypot(lx, ly)) + double(le)));
    char text[64];
    const double decimal = log2size * std::log10(2.0);
    std::snprintf(text, sizeof text, "%.3fe%d", std::pow(10.0, decimal - std::floor(decimal)),
                  int(std::floor(decimal)));
    result.Size = text;
    char* s = nullptr;
    mpfr_asprintf(&s, "%.*Re", int(bits / 3.3), cx);
    result.Cx = s;
    mpfr_free_str(s);
    mpfr_asprintf(&s, "%.*Re", int(bits / 3.3), cy);
    result.Cy = s;
    mpfr_free_str(s);
    for (mpfr_ptr v : {cx, cy, zx, zy, dx, dy, t, u, nx, ny})
        mpfr_clear(v);
    return result;
}

// A view around the minibrot of period `period` nearest the tip of the antenna (-2 + 3.83 *
// 4^(1 - period), Newton's method from there): 5 sizes wide, its centre 0.7 sizes off the real
// axis, the limit 20 * period + 400 (counts of a few thousand).
TView MinibrotView(int period, int width = 160, int height = 107)
{
    char guess[64];
    std::snprintf(guess, sizeof guess, "%.20e", -2 + 3.83 * std::pow(4.0, 1 - period));
    const TNucleus n = Nucleus(guess, "0", period, mpfr_prec_t(period * 4.2 + 128));
    EXPECT_TRUE(n.Found) << period;
    // The size as mantissa and decimal exponent: below 1e-308 it is no double.
    const std::size_t e = n.Size.find('e');
    const double mantissa = std::atof(n.Size.substr(0, e).c_str());
    const int exponent = std::atoi(n.Size.substr(e + 1).c_str());
    char w[64], y[64];
    std::snprintf(w, sizeof w, "%.3fe%d", 5 * mantissa, exponent);
    std::snprintf(y, sizeof y, "%.3fe%d", 0.7 * mantissa, exponent);
    return {"minibrot of period " + std::to_string(period) + ", " + w,
            n.Cx,
            y,
            w,
            20 * period + 400,
            width,
            height};
}

bool Heavy(const TView& v)
{
    return v.ImageWidth * v.ImageHeight * double(v.MaxIter) * double(BitsOf(v)) > 5e9;
}
} // namespace

// Near the Misiurewicz point c = i (counts grow slowly with depth) and near minibrots (counts in
// the thousands, pixels whose orbits pass close to 0 and must rebase), from 1e-20 to 1e-1000.
// The minibrots lie near the tip of the antenna, where the orbits run along |z| = 2 (the
// escape test and the steps over many iterations must not carry a pixel past its escape).
TEST(PerturbationTest, CountsMatchTheDirectComputation)
{
    const std::vector<TView> views = {
        {"i, 1e-20", "0.000000000000000000003", "1.00000000000000000000001", "1e-20", 1000},
        {"i, 1e-100", "1e-101", "1", "1e-100", 2000},
        {"i, 1e-300", "3e-301", "1.0", "1e-300", 3000},
        // Past the exponent range of double: the differences live as mantissa and exponent.
        {"i, 1e-400", "3e-401", "1.0", "1e-400", 3000, 80, 54},
        {"i, 1e-1000", "3e-1001", "1.0", "1e-1000", 4000, 40, 27},
        MinibrotView(20),
        MinibrotView(40),
        MinibrotView(128),
        MinibrotView(250, 80, 54),
        // 1e-700: the reference passes within 1e-350 of 0, below a double's range, and so do
        // the pixels' differences and their squares.
        MinibrotView(583, 24, 16),
    };
    for (const TView& v : views) {
        if (Sanitized && Heavy(v)) {
            std::printf("[ skipped ] %s: under a sanitizer the direct MPFR check of these views takes "
                        "tens of seconds on a two-core machine\n",
                        v.Name.c_str());
            continue;
        }
        ExpectExact(v);
    }
}

// Where the 80-bit numbers are exact enough, Perturbation (from the 80-bit mapping, the very
// points float80 computes) gives float80's counts, but for pixels where the two roundings part.
TEST(PerturbationTest, ShallowViewsGiveTheCountsOfFloat80)
{
    struct TCase {
        const char* Name;
        Extended Cx, Cy, Width;
        int MaxIter;
    };
    const TCase cases[] = {
        {"seahorse 1e-6", -0.743643887037151L, 0.131825904205330L, 1e-6L, 2000},
        {"spiral 1e-10", -0.7436438870371587L, 0.1318259042053119L, 1e-10L, 5000},
        {"i 1e-15", 0.0L, 1.0L, 1e-15L, 1000},
        {"needle 1e-12", -1.7864402026L, 0.0000000000031L, 1e-12L, 3000},
    };
    for (const TCase& c : cases) {
        TPlaneWindow w{c.Cx - c.Width / 2, c.Cy + c.Width / 2, c.Cx + c.Width / 2, c.Cy - c.Width / 2};
        TPlaneMapping::EqualizeScales(w, 160, 107);
        TCalcJob job = Make(160, 107, w.Left, w.Top, w.Right, w.Bottom, c.MaxIter, smDefault, arFloat80);
        const TPixels float80 = Computed(job);
        job.Arithmetic = arPerturbation;
        const TPixels perturbed = Computed(job);
        const TComparison d = Compare(perturbed, float80);
        // Where the two part, the same 80-bit point directly in MPFR at 192 bits tells which
        // rounding strayed.
        const TPixelEvaluator map(job.PixelJob(c.MaxIter, nullptr));
        int perturbationWrong = 0, float80Wrong = 0;
        for (int y = 0; y < 107; ++y)
            for (int x = 0; x < 160; ++x) {
                if (perturbed.At(x, y) == float80.At(x, y))
                    continue;
                const TPreciseReal px(map.PlaneX(x), 192), py(map.PlaneY(y), 192);
                const int exact = DirectCount(px.Get(), py.Get(), 192, c.MaxIter);
                perturbationWrong += perturbed.At(x, y) != exact;
                float80Wrong += float80.At(x, y) != exact;
            }
        std::printf("[ view ] %s: %d of %d pixels differ from float80 (%.3f %%, largest patch %d); of "
                    "those, perturbation is off the 192-bit count in %d, float80 in %d\n",
                    c.Name, d.Differing, d.Pixels, d.Percent(), d.LargestPatch, perturbationWrong,
                    float80Wrong);
        EXPECT_LE(100.0 * perturbationWrong / d.Pixels, 0.5) << c.Name;
        EXPECT_LE(perturbationWrong, float80Wrong) << c.Name;
    }
}

// Every scan and thread count gives the image of the default scan on one thread (the recursive
// fill its own: its uniform squares are filled without their inner pixels), and the same figures.
TEST(PerturbationTest, ScansAndThreadsGiveTheSameImage)
{
    const std::vector<TView> views = {MinibrotView(40), {"i, 1e-300", "3e-301", "1.0", "1e-300", 3000}};
    for (const TView& v : views) {
        const TCalcJob one = PerturbationJob(v, smDefault, 1);
        TFakeDocument first(one.Width, one.Height);
        TCalculatorThread(&first, one).Execute();
        for (TScanMode scan : {smDefault, smSkipLines, smProgressive, smRecursive}) {
            std::unique_ptr<TFakeDocument> single;
            for (int threads : {1, 15}) {
                const TCalcJob job = PerturbationJob(v, scan, threads);
                auto doc = std::make_unique<TFakeDocument>(job.Width, job.Height);
                TCalculatorThread thread(doc.get(), job);
                thread.Execute();
                const std::string where = v.Name + ", scan " + std::to_string(int(scan)) + ", " +
                                          std::to_string(threads) + " threads";
                if (scan != smRecursive) {
                    EXPECT_TRUE(doc->Indices() == first.Indices()) << where;
                    EXPECT_EQ(doc->Statistics().InsideCount, first.Statistics().InsideCount) << where;
                }
                if (single) {
                    EXPECT_TRUE(doc->Indices() == single->Indices()) << where;
                    EXPECT_EQ(doc->Statistics().TotalIterations, single->Statistics().TotalIterations)
                        << where;
                }
                if (threads == 1)
                    single = std::move(doc);
            }
        }
    }
}

// The steps over many iterations at once give the counts of the iterations one by one: the same
// pixels with and without them, on views whose orbits run along |z| = 2 (the minibrots near the
// tip of the antenna) and pass close to 0 (rebasing), with pixels that reach the limit inside a
// step. Any pixel a step carried past its escape, or past a point it should have rebased at,
// shows here as a count that differs.
TEST(PerturbationTest, StepsOverManyIterationsKeepTheCounts)
{
    const std::vector<TView> views = {
        MinibrotView(40), MinibrotView(128), {"i, 1e-300", "3e-301", "1.0", "1e-300", 3000}};
    for (const TView& v : views) {
        const TCalcJob job = PerturbationJob(v, smDefault, 1);
        const TPerturbationPlane plane = PerturbationPlane(*job.Window, job.Width, job.Height);
        TReferenceOrbit orbit;
        orbit.Compute(plane.CenterX, plane.CenterY, plane.Bits, v.MaxIter);
        std::vector<int> single;
        for (int y = 0; y < job.Height; ++y)
            for (int x = 0; x < job.Width; ++x)
                single.push_back(
                    IteratePerturbed(orbit, plane.Dx[std::size_t(x)], plane.Dy[std::size_t(y)], v.MaxIter));
        orbit.BuildSteps(plane.DcMax);
        ASSERT_FALSE(orbit.Steps.Empty()) << v.Name;
        int differing = 0, limit = 0;
        std::size_t i = 0;
        for (int y = 0; y < job.Height; ++y)
            for (int x = 0; x < job.Width; ++x, ++i) {
                const int count =
                    IteratePerturbed(orbit, plane.Dx[std::size_t(x)], plane.Dy[std::size_t(y)], v.MaxIter);
                differing += count != single[i];
                limit += count == v.MaxIter;
            }
        std::printf("[ view ] %s: %d of %zu counts differ with the steps (%d at the limit)\n", v.Name.c_str(),
                    differing, single.size(), limit);
        EXPECT_LE(differing, 2) << v.Name;
    }
}
