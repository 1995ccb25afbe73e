// The Perturbation arithmetic against a direct computation: every pixel of the same window
// iterated on its own in MPFR, the window's mapping and equalisation done here independently
// (centre kept, the smaller scale for both axes), at 64 bits below the pixel spacing.
#include "engine/Perturbation.h"

#include "FakeDocument.h"
#include "engine/CalculatorThread.h"
#include "engine/PreciseWindow.h"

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

// Near the Misiurewicz point c = i (counts grow with depth by about 1.3 per decade).
TEST(PerturbationTest, CountsMatchTheDirectComputationNearMisiurewiczPoint)
{
    const std::vector<TView> views = {
        {"i, 1e-20", "0.000000000000000000003", "1.00000000000000000000001", "1e-20", 1000},
        {"i, 1e-100", "1e-101", "1", "1e-100", 2000},
        {"i, 1e-300", "3e-301", "1.0", "1e-300", 3000},
    };
    for (const TView& v : views) {
        if (Sanitized && v.Name == "i, 1e-300")
            continue; // (1000-bit direct iterations of every pixel: minutes under a sanitizer)
        ExpectExact(v);
    }
}
