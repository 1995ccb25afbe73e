// The preferences reader on any bytes: no crash, no undefined behaviour, no hang; the frame's
// values stay in range; and saving what was read, then reading it again, is a fixed point
// after one round (the refresh interval settles on its 15-digit text).
#include "FuzzSupport.h"
#include "app/PreferencesFile.h"
#include "base/Prefs.h"

#include <cmath>
#include <tuple>

namespace {

auto Snapshot(const TFramePreferences& f)
{
    return std::make_tuple(int(f.DefaultScanMode), int(f.DefaultArithmetic), PrefAutoCompute, PrefNormalize,
                           int(PrefProgressDisplay.load()), PrefAutoArithmetic, PrefRefreshInterval.load(),
                           PrefProcessMessages, PrefProgressiveLimit, PrefLimitSteps, PrefBeep,
                           PrefShowStatistics, PrefDefaultsFile, int(PrefColorBarWidth), PrefShowRGB,
                           PrefShowColorIndex, PrefShowNothing, PrefHistorySize, PrefRefreshPalette,
                           PrefWindowWidth, PrefWindowHeight, PrefShowHints);
}

TFramePreferences Load(const QString& path)
{
    ResetAllPreferences();
    TFramePreferences frame;
    QString reason;
    LoadPreferences(path, frame, &reason);
    fuzz::Check(reason.isEmpty(), "a small regular file is read");
    fuzz::Check(frame.DefaultScanMode <= smProgressive, "the scan mode is one of the four");
    fuzz::Check(frame.DefaultArithmetic <= arFixed16 || frame.DefaultArithmetic == arPerturbation,
                "the arithmetic is one of the six a file may name");
    fuzz::Check(PrefProgressDisplay.load() <= pdPercent, "the progress display is one of the three");
    fuzz::Check(std::isfinite(PrefRefreshInterval.load()), "the refresh interval is a number");
    return frame;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = fuzz::Path("input");
    fuzz::WriteFile(input, data, size);
    const TFramePreferences first = Load(input);

    const QString copy = fuzz::Path("copy");
    fuzz::Copy(input, copy);
    fuzz::Check(SavePreferences(copy, first), "the file is written");
    const TFramePreferences once = Load(copy);
    const auto afterOne = Snapshot(once);
    fuzz::Check(SavePreferences(copy, once), "the file is written again");
    const TFramePreferences twice = Load(copy);
    fuzz::Check(Snapshot(twice) == afterOne, "saving what was read changes nothing more");
    return 0;
}
