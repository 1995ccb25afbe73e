/*
 * Holds the preference values as globals that other code reads and writes directly, with functions
 * that put the defaults back. It also caches two folders, which InitAppDir fetches from AppPaths
 * and the getters then return without computing them again. The defaults stand twice, in the
 * initialisers and in the reset functions, so a changed default must be changed in both.
 */
#include "base/Prefs.h"

#include "base/AppPaths.h"

bool PrefAutoCompute = true;
bool PrefNormalize = true;
std::atomic<TProgressDisplay> PrefProgressDisplay{pdSteps};
bool PrefAutoArithmetic = true;
std::atomic<double> PrefRefreshInterval{DefaultRefreshInterval};
bool PrefBeep = true;
bool PrefShowStatistics = false;
// Built during dynamic initialisation, so a static initialiser in another source file cannot count
// on it being set.
QString PrefDefaultsFile = QStringLiteral("Quorbit.qbx");
std::uint8_t PrefColorBarWidth = 10;
bool PrefShowRGB = true;
bool PrefShowColorIndex = false;
bool PrefShowNothing = false;
int PrefHistorySize = 80;
bool PrefRefreshPalette = true;
int PrefWindowWidth = 480;
int PrefWindowHeight = 360;
bool PrefSaveOnExit = true;
bool PrefProcessMessages = true;
bool PrefProgressiveLimit = true;
int PrefLimitSteps = 10;
std::uint16_t PrefPasses = 0;
bool PrefShowHints = true;
QString PrefLastFolder;
bool PrefZoomWithoutConfirm = false;
bool PrefRecomputeOnResize = true;
int PrefWheelNotchesPerDoubling = DefaultWheelNotchesPerDoubling;

void SetEarlyPreferenceDefaults()
{
    // The interval is in days: 2000 / 86400000 is about 0.0000231.
    PrefRefreshInterval = DefaultRefreshInterval;
    PrefAutoArithmetic = true;
}

// Leaves PrefRefreshInterval and PrefAutoArithmetic as they are; a full reset needs
// SetEarlyPreferenceDefaults as well.
void SetPreferenceDefaults()
{
    PrefAutoCompute = true;
    PrefNormalize = true;
    PrefProgressDisplay = pdSteps;
    PrefBeep = true;
    PrefShowStatistics = false;
    PrefDefaultsFile = QStringLiteral("Quorbit.qbx");
    PrefColorBarWidth = 10;
    PrefShowRGB = true;
    PrefShowColorIndex = false;
    PrefShowNothing = false;
    PrefHistorySize = 80;
    PrefRefreshPalette = true;
    PrefWindowWidth = 480;
    PrefWindowHeight = 360;
    PrefSaveOnExit = true;
    PrefProcessMessages = true;
    PrefProgressiveLimit = true;
    PrefLimitSteps = 10;
    PrefPasses = 0;
    PrefShowHints = true;
    PrefLastFolder.clear();
    PrefZoomWithoutConfirm = false;
    PrefRecomputeOnResize = true;
    PrefWheelNotchesPerDoubling = DefaultWheelNotchesPerDoubling;
}

void ResetAllPreferences()
{
    SetEarlyPreferenceDefaults();
    SetPreferenceDefaults();
}

namespace {
QString gAppDir;
QString gPaletteDir;
} // namespace

QString AppDir()
{
    return gAppDir;
}

QString PaletteDir()
{
    return gPaletteDir;
}

// Must run before the first use of either getter; a later call replaces both cached paths.
void InitAppDir()
{
    gAppDir = AppPaths::SettingsDir();
    gPaletteDir = AppPaths::PaletteStoreDir();
}
