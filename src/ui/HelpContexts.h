#pragma once
// The help context numbers of the program's windows and controls. ShowHelp(context) (Help.h)
// opens the help window at the topic of a number; SetHelpContext (HelpKey.h) gives a widget
// its number for F1. A number without a topic of its own shows the contents page.

// Frame: the contents page ("Sommaire...", F1 on the frame). The calculation parameters
// dialog's "&Aide" button opens its own page, hcParamDialog.
constexpr int hcContents = 1;

// Document window.
constexpr int hcDocument = 1000;

// Preferences dialog and its controls.
constexpr int hcPreferences = 2;
constexpr int hcPrefBeep = 2003;
constexpr int hcPrefShowStatistics = 2004;
constexpr int hcPrefDefaultsFile = 2012;
constexpr int hcPrefBrowse = 2013;
constexpr int hcPrefSaveOnExit = 2014;
constexpr int hcPrefSave = 2015;
constexpr int hcPrefShowRGB = 2016;
constexpr int hcPrefColorBarWidth = 2017;
constexpr int hcPrefRefreshPalette = 2018;
constexpr int hcPrefHistorySize = 2019;
constexpr int hcPrefWindowSize = 2020;
constexpr int hcPrefShowHints = 2022;
constexpr int hcPrefToolBar = 2023;

// Palette editor and its controls.
constexpr int hcPaletteEditor = 3;
constexpr int hcPalettePatternCombo = 3001;
constexpr int hcPaletteColorField = 3003;
constexpr int hcPaletteScaleSpin = 3004;
constexpr int hcPaletteScaleZero = 3005;
constexpr int hcPaletteScaleOne = 3006;
constexpr int hcPaletteStrip = 3008;

// Cursor colour editor ("Modifier le curseur").
constexpr int hcRGBEdit = 4;
constexpr int hcRGBEditChannels = 4001;
constexpr int hcRGBEditSurprise = 4002;
constexpr int hcRGBEditColor = 4003;
constexpr int hcRGBEditHelpButton = 24; // the "&Aide" button itself (the button opens hcRGBEdit)

// View history dialog.
constexpr int hcHistoryView = 5;
constexpr int hcHistoryPreview = 5001;
constexpr int hcHistorySpin = 5002;

// JPEG quality dialog ("Format JPEG").
constexpr int hcJPEGQuality = 6;

// Page setup dialog ("Mise en page") and printing.
constexpr int hcPageSetup = 7;
constexpr int hcPageSetupImage = 7001;
constexpr int hcPageSetupScale = 7002;
constexpr int hcPageSetupMaximum = 7003;
constexpr int hcPageSetupCenterH = 7004;
constexpr int hcPageSetupCenterV = 7005;

// Random palette dialog ("Palette aléatoire").
constexpr int hcRandomPalette = 8;

// Computation report ("Compte rendu du calcul") and its values.
constexpr int hcStatistics = 9;
constexpr int hcStatIterations = 9001;
constexpr int hcStatPixels = 9002;
constexpr int hcStatIterationsPerPixel = 9003;
constexpr int hcStatMaxIter = 9004;
constexpr int hcStatPixelsInM = 9005;
constexpr int hcStatTotalTime = 9006;
constexpr int hcStatPixelsPerSecond = 9007;
constexpr int hcStatIterationsPerSecond = 9008;
constexpr int hcStatUniformSquares = 9014;
constexpr int hcStatUniformShare = 9015;
constexpr int hcStatIterationsSaved = 9016;
constexpr int hcStatTimeSaved = 9017;

// Files: opening parameter files (open dialog, recent files, file drop), saving parameters,
// saving the image (its save dialog).
constexpr int hcOpenParamFile = 11;
constexpr int hcSaveParamFile = 12;
constexpr int hcSaveImage = 13;

// The toolbars (docking, floating).
constexpr int hcToolbars = 14;

// Calculation parameters dialog: its page (also the number of its "&Aide" button itself) and
// its controls.
constexpr int hcParamDialog = 16;
constexpr int hcParamEpsilon = 1002;
constexpr int hcParamMaxIter = 1004;
constexpr int hcParamWindow = 1005;
constexpr int hcParamOrtho = 1006;
constexpr int hcParamMagnification = 1007;
constexpr int hcParamWindowResolution = 1008;
constexpr int hcParamUserResolution = 1009;

// Zoom dialog, store palette dialog.
constexpr int hcZoom = 10001;
constexpr int hcStorePalette = 10002;

// The render command (quorbit --render).
constexpr int hcRenderCommand = 30;
