#pragma once
// The program's preference variables with their built-in defaults. They live for the whole
// process and are written only on the GUI thread; the two that calculation workers read while
// computing are atomic.
#include <QString>
#include <atomic>
#include <cstdint>

enum TProgressDisplay : std::uint8_t { pdSteps = 0, pdTimeLeft = 1, pdPercent = 2 };

extern bool PrefAutoCompute;
extern bool PrefNormalize;
extern std::atomic<TProgressDisplay> PrefProgressDisplay;
extern bool PrefAutoArithmetic;
// Least time between two image refreshes, in days (2000 ms = 2000 / 86 400 000 day).
extern std::atomic<double> PrefRefreshInterval;
extern bool PrefBeep;
extern bool PrefShowStatistics;
extern QString PrefDefaultsFile;
extern std::uint8_t PrefColorBarWidth;
extern bool PrefShowRGB;
extern bool PrefShowColorIndex;
extern bool PrefShowNothing;
extern int PrefHistorySize;
extern bool PrefRefreshPalette;
extern int PrefWindowWidth;
extern int PrefWindowHeight;
extern bool PrefSaveOnExit;
extern bool PrefProcessMessages;
extern bool PrefProgressiveLimit;
extern int PrefLimitSteps;
extern std::uint16_t PrefPasses;
extern bool PrefShowHints;
// The folder in which a file dialog last had a file chosen; the file dialogs start there (empty:
// the working folder).
extern QString PrefLastFolder;
// Exploring: a zoom band applies at once with the "Zoom" dialog's last choices instead of
// asking (off by default).
extern bool PrefZoomWithoutConfirm;
// A document whose window changes size computes its view again at the new size once the
// resize settles, instead of stretching the old picture. On for a new user; a preferences file
// written before this preference existed reads as off (PreferencesFile.h).
extern bool PrefRecomputeOnResize;
// Wheel notches that zoom 2x (each notch zooms by 2^(1/n)); 1..20, default 3.
extern int PrefWheelNotchesPerDoubling;
constexpr int DefaultWheelNotchesPerDoubling = 3;

constexpr double MillisecondsPerDay = 86400000.0;
constexpr double DefaultRefreshInterval = 2000.0 / MillisecondsPerDay;

// The refresh interval and the automatic arithmetic choice, set first at start-up.
void SetEarlyPreferenceDefaults();
// Every other preference.
void SetPreferenceDefaults();
// Both, in start-up order.
void ResetAllPreferences();

// The directory of quorbit.ini (preferences, recent files, window place), with a trailing
// separator, and the folder palettes are stored into (base/AppPaths.h says where they are).
// Computed by InitAppDir(); empty before.
QString AppDir();
QString PaletteDir();
void InitAppDir();
