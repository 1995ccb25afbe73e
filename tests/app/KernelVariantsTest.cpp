// The render command with each kernel set forced through QUORBIT_KERNEL: every example gives
// the same image, pixel for pixel, whichever set computes it.
#include "common/ProgramRun.h"
#include "common/TestEnvironment.h"
#include "engine/Kernels.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using testenv::TRun;

// quorbit with QUORBIT_KERNEL set to `kernel` (left out when null).
TRun RunWithKernel(const QStringList& args, const QString& dir, const char* kernel)
{
    // Starts from the caller's environment but drops the variable, so that a value set in the
    // shell running the tests cannot reach a run meant to have none.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QUORBIT_KERNEL"));
    if (kernel)
        env.insert(QStringLiteral("QUORBIT_KERNEL"), QString::fromLatin1(kernel));
    return testenv::RunProgram(QStringLiteral(QUORBIT_BINARY), args, dir, env);
}

QString Example(const char* name)
{
    return QStringLiteral(QUORBIT_SOURCE_DIR "/examples/%1.qbx").arg(QLatin1String(name));
}

// The first pixel where two images differ, empty when none does.
std::string Difference(const QImage& a, const QImage& b)
{
    // Two images that both failed to load count as a difference, not as equal.
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return "no image or another size";
    // Brought to one format without alpha, so that only the colours are compared, not how each
    // file stores them.
    const QImage ca = a.convertToFormat(QImage::Format_RGB32), cb = b.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < ca.height(); ++y)
        for (int x = 0; x < ca.width(); ++x)
            if (ca.pixel(x, y) != cb.pixel(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return {};
}

} // namespace

TEST(KernelVariantsTest, EveryExampleRendersTheSameWithEveryKernelSet)
{
    const QString dir = testenv::NewTempDir();
    std::vector<TKernelSet> sets;
    for (TKernelSet set : KernelSets) {
        if (KernelSetAvailable(set))
            sets.push_back(set);
        else
            std::printf("[ SKIPPED  ] kernel set %s: not on this processor\n", KernelSetName(set));
    }
    // The automatic choice (floating point for the deep spiral), and both fixed-point formats
    // on every view, whatever their precision there: the sets must agree on every count.
    for (const char* example : {"Quorbit", "Ensemble", "Spirale", "Cardioide"}) {
        for (const char* arithmetic : {"auto", "fixed32", "fixed16"}) {
            SCOPED_TRACE(std::string(example) + " " + arithmetic);
            // Filled by the ksScalar run, so that set has to come before the others in KernelSets;
            // against a reference still null, Difference reports a fault for any image.
            QImage reference;
            for (TKernelSet set : sets) {
                SCOPED_TRACE(KernelSetName(set));
                // Each run writes a file of its own, such as Spirale-fixed16-scalar.bmp, so a run
                // that wrote nothing cannot be judged on the image of another.
                const QString output = QStringLiteral("%1/%2-%3-%4.bmp")
                                           .arg(dir, QLatin1String(example), QLatin1String(arithmetic),
                                                QLatin1String(KernelSetName(set)));
                const TRun run =
                    RunWithKernel({"--render", Example(example), "--output", output, "--size", "150x100",
                                   "--arithmetic", arithmetic, "--threads", "3", "--quiet"},
                                  dir, KernelSetName(set));
                ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
                // An unknown set name is reported on the error output while the run still
                // succeeds, so silence here shows that the requested name was recognised.
                EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
                const QImage image(output);
                if (set == ksScalar)
                    reference = image;
                else
                    EXPECT_EQ(Difference(image, reference), "");
            }
        }
    }
}

TEST(KernelVariantsTest, UnknownKernelSetIsNamedAndTheRenderGoesOn)
{
    const QString dir = testenv::NewTempDir();
    // The reference: no variable set, so the program chooses its kernels itself and has nothing to
    // report.
    const TRun plain = RunWithKernel(
        {"--render", Example("Quorbit"), "--output", dir + "/a.bmp", "--size", "60x40", "--quiet"}, dir,
        nullptr);
    ASSERT_EQ(plain.Status, 0) << plain.Err.toStdString();
    EXPECT_TRUE(plain.Err.isEmpty()) << plain.Err.toStdString();
    // A name that matches no set must lead to a warning, not a failure: the status stays 0 and the
    // image is still written.
    const TRun odd = RunWithKernel(
        {"--render", Example("Quorbit"), "--output", dir + "/b.bmp", "--size", "60x40", "--quiet"}, dir,
        "sse9");
    ASSERT_EQ(odd.Status, 0) << odd.Err.toStdString();
    // The whole message is compared, and nothing else may be printed. The set named at its end
    // depends on the processor, so it is taken from BestKernelSet() at run time.
    EXPECT_EQ(odd.Err.toStdString(),
              std::string("quorbit: QUORBIT_KERNEL=sse9 : jeu de noyaux inconnu (scalar, avx2 ou avx512) ; "
                          "les noyaux ") +
                  KernelSetName(BestKernelSet()) + " sont utilisés\n");
    // Falling back gives the same pixels as never having set the variable.
    EXPECT_EQ(Difference(QImage(dir + "/b.bmp"), QImage(dir + "/a.bmp")), "");

    const TRun help = RunWithKernel({"--help"}, dir, nullptr);
    EXPECT_TRUE(help.Out.contains(QLatin1String("QUORBIT_KERNEL=scalar, avx2 ou avx512")));
}
