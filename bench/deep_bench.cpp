// Deep views in Perturbation: 1920 x 1080 views 1e-99 and 1e-100 wide at 20 000 iterations (the
// minibrot of period 84 nearest the tip of the antenna, its counts in the thousands) and one
// 1e-298 wide (period 250, the differences below a double's range at first), on one thread and
// on every core, the cost per iteration beside float64 on a shallow view (Spirale, 5000
// iterations), and the reference orbit's time and memory for 1e5 and 1e6 iterations (with its
// steps over many iterations).
//
//   deep_bench [THREADS]      (default: every core)
#include "engine/CalculatorThread.h"
#include "engine/ImageDrawing.h"
#include "engine/Perturbation.h"
#include "engine/PlaneMapping.h"
#include "engine/PreciseWindow.h"
#include "engine/WorkerPool.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {
using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point since)
{
    return std::chrono::duration<double>(TClock::now() - since).count();
}

// The nucleus of period p near -2 + 3.83 * 4^(1 - p) by Newton's method, at `bits` bits.
void Nucleus(int period, mpfr_prec_t bits, TPreciseReal& cx)
{
    TPreciseReal z(bits), d(bits), t(bits);
    cx = TPreciseReal(-2 + 3.83L * std::pow(4.0L, Extended(1 - period)), bits);
    for (int step = 0; step < 100; ++step) {
        // On the real axis: z := z^2 + c, d := 2 z d + 1.
        mpfr_set_zero(z.Get(), 1);
        mpfr_set_zero(d.Get(), 1);
        for (int k = 0; k < period; ++k) {
            mpfr_mul(d.Get(), d.Get(), z.Get(), MPFR_RNDN);
            mpfr_mul_2ui(d.Get(), d.Get(), 1, MPFR_RNDN);
            mpfr_add_ui(d.Get(), d.Get(), 1, MPFR_RNDN);
            mpfr_sqr(z.Get(), z.Get(), MPFR_RNDN);
            mpfr_add(z.Get(), z.Get(), cx.Get(), MPFR_RNDN);
        }
        mpfr_div(t.Get(), z.Get(), d.Get(), MPFR_RNDN);
        mpfr_sub(cx.Get(), cx.Get(), t.Get(), MPFR_RNDN);
        if (mpfr_zero_p(t.Get()) || mpfr_get_exp(t.Get()) < -long(bits) + 8)
            break;
    }
}

const TColorMap& Colors()
{
    static const TColorMap map = [] {
        TColorMap m{};
        for (int i = 0; i < ColorMapSize; ++i)
            m[std::size_t(i)] = TColor((i * 2654435761u) & 0xFFFFFFu);
        return m;
    }();
    return map;
}

struct TResult {
    double Seconds = 0;
    std::int64_t Iterations = 0;
};

TResult Run(const TCalcJob& job)
{
    TImageCalcDocument doc(job.Width, job.Height);
    TCalculatorThread thread(&doc, job);
    const auto t0 = TClock::now();
    thread.Execute();
    return {Seconds(t0), doc.Statistics().TotalIterations};
}

// A view about the minibrot of period `period` nearest the tip of the antenna: `half` on each
// side of the nucleus, its centre `off` above the axis.
struct TDeepView {
    const char* Name;
    int Period;
    const char *Half, *Off;
    mpfr_prec_t Bits;
};

TCalcJob DeepJob(int threads, const TDeepView& v, TPreciseReal& centreX)
{
    const int width = 1920, height = 1080;
    const mpfr_prec_t bits = v.Bits;
    centreX = TPreciseReal(bits);
    Nucleus(v.Period, bits, centreX);
    TPreciseReal half(bits), cy(bits);
    half.Parse(v.Half);
    cy.Parse(v.Off);
    auto window = std::make_shared<TPreciseWindow>(TPlaneWindow{}, bits);
    mpfr_sub(window->Left.Get(), centreX.Get(), half.Get(), MPFR_RNDN);
    mpfr_add(window->Right.Get(), centreX.Get(), half.Get(), MPFR_RNDN);
    mpfr_add(window->Top.Get(), cy.Get(), half.Get(), MPFR_RNDN);
    mpfr_sub(window->Bottom.Get(), cy.Get(), half.Get(), MPFR_RNDN);
    window->Equalize(width, height);
    window->FitBits(width);
    TCalcJob job;
    job.Width = width;
    job.Height = height;
    job.MaxIter = 20000;
    job.ColorMap = Colors();
    job.Arithmetic = arPerturbation;
    job.SetMapping(window->Mapping(width, height));
    job.Window = window;
    job.Threads = threads;
    return job;
}

TCalcJob SpiraleJob(int threads)
{
    // examples/Spirale.qbx's centre, 3e-9 wide, in float64 (the automatic choice there).
    const Extended cx = -0.743643887037151L, cy = 0.131825904205330L;
    TPlaneWindow w{cx - 1.5e-9L, cy + 1e-9L, cx + 1.5e-9L, cy - 1e-9L};
    TPlaneMapping::EqualizeScales(w, 1920, 1080);
    TPlaneMapping m;
    m.FWindow = w;
    m.UpdateMapping(1920, 1080);
    TCalcJob job;
    job.Width = 1920;
    job.Height = 1080;
    job.MaxIter = 5000;
    job.ColorMap = Colors();
    job.Arithmetic = arFloat64;
    job.SetMapping(m);
    job.Threads = threads;
    return job;
}

long ResidentKilobytes()
{
    long kb = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmRSS: %ld", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb;
}
} // namespace

int main(int argc, char** argv)
{
    const int all = argc > 1 ? std::atoi(argv[1]) : DefaultThreadCount();
    double load[3] = {0, 0, 0};
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = -1;
        std::fclose(f);
    }
    std::printf("load %.2f %.2f %.2f, %d threads at most\n", load[0], load[1], load[2], all);

    // The minibrot of period 84 is about 1.4e-100 across, the one of period 250 about 3e-299.
    const TDeepView views[] = {
        {"1e-99 (period 84)", 84, "5e-100", "1e-100", 512},
        {"1e-100 (period 84)", 84, "5e-101", "1e-100", 512},
        {"1e-298 (period 250)", 250, "5e-299", "2e-299", 1152},
    };
    TPreciseReal centre(512);
    for (int threads : {all, 1}) {
        const TResult shallow = Run(SpiraleJob(threads));
        const double shallowNs = shallow.Seconds * 1e9 / double(shallow.Iterations) * threads;
        std::printf(
            "%2d threads: Spirale float64 1920x1080, 5000 it.: %.3f s, %lld iterations, %.2f ns/it per "
            "thread\n",
            threads, shallow.Seconds, static_cast<long long>(shallow.Iterations), shallowNs);
        for (const TDeepView& v : views) {
            const TResult deep = Run(DeepJob(threads, v, centre));
            const double deepNs = deep.Seconds * 1e9 / double(deep.Iterations) * threads;
            std::printf(
                "%2d threads: %s perturbation 1920x1080, 20000 it.: %.3f s, %lld iterations, %.2f ns/it "
                "per thread; perturbation / float64 per iteration: %.2f\n",
                threads, v.Name, deep.Seconds, static_cast<long long>(deep.Iterations), deepNs,
                deepNs / shallowNs);
        }
    }
    Nucleus(84, 512, centre);

    // The reference orbit of the nucleus (inside: it never escapes) at the view's precision.
    for (int n : {100000, 1000000}) {
        const long before = ResidentKilobytes();
        TReferenceOrbit orbit;
        const auto t0 = TClock::now();
        orbit.Compute(centre, TPreciseReal(0, 512), 512, n);
        const double s = Seconds(t0);
        const double mb = (double(orbit.X.capacity() + orbit.Y.capacity()) * sizeof(double) +
                           double(orbit.Beyond.capacity()) * sizeof(Extended)) /
                          1e6;
        std::printf("reference orbit, %7d iterations at 512 bits: %.3f s, %.1f MB (resident +%.1f MB)\n",
                    orbit.Last(), s, mb, double(ResidentKilobytes() - before) / 1e3);
        // The steps over many iterations for a 1920-pixel view 1e-99 wide.
        const auto t1 = TClock::now();
        orbit.BuildSteps(1e-99);
        double steps = 0;
        for (int j = 0; j < orbit.Steps.Levels(); ++j)
            steps += orbit.Steps.Count(j);
        std::printf("  its steps over many iterations: %.3f s, %.1f MB\n", Seconds(t1),
                    steps * sizeof(TBilinearStep) / 1e6);
    }
    return 0;
}
