#pragma once
// The three benchmark views of examples/ as computation jobs, built as the render command
// builds them: the file's window equalised to the image, its palette fitted to its limit, the
// arithmetic of the automatic choice (or the one given).
#include "document/ParamFile.h"
#include "engine/ArithmeticChoice.h"
#include "engine/CalculatorThread.h"
#include "palette/ColorBars.h"

#include <QString>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#ifndef QUORBIT_SOURCE_DIR
#define QUORBIT_SOURCE_DIR "."
#endif

namespace benchviews {

struct TView {
    const char* Name;  // the example file, without ".qbx"
    const char* Label; // as printed
};

inline const TView Views[] = {
    {"Ensemble", "whole set, 1000 it."},
    {"Spirale", "Spirale 3e-9, 5000 it."},
    {"Cardioide", "cardioid, 10000 it."},
};

inline QString ExamplePath(const char* name)
{
    return QStringLiteral(QUORBIT_SOURCE_DIR "/examples/%1.qbx").arg(QLatin1String(name));
}

// The job of a view on a width x height image; arithmetic arAutomatic: the automatic choice.
inline std::unique_ptr<TCalcJob> MakeJob(const char* name, int width, int height, int threads,
                                         TArithmetic arithmetic = arAutomatic, TScanMode scan = smDefault)
{
    const TParamFileData params = ReadParamFile(ExamplePath(name));
    TColorBarsData palette = params.Palette;
    if (palette.MaxIter != params.MaxIter)
        FitColorBarsData(palette, params.MaxIter, true);
    palette.MaxIter = params.MaxIter;
    TPlaneWindow window = params.Window;
    TPlaneMapping::EqualizeScales(window, width, height);
    TPlaneMapping mapping;
    mapping.FWindow = window;
    mapping.UpdateMapping(width, height);
    if (arithmetic == arAutomatic)
        arithmetic = CheckArithmetic(mapping.FXScale, mapping.FYScale, arFloat80, true).Arithmetic;

    auto job = std::make_unique<TCalcJob>();
    job->Width = width;
    job->Height = height;
    job->MaxIter = params.MaxIter;
    BuildColorMap(palette, job->ColorMap);
    job->Arithmetic = arithmetic;
    job->ScanMode = scan;
    job->SetMapping(mapping);
    job->Threads = threads;
    return job;
}

inline const char* ArithmeticName(TArithmetic a)
{
    switch (a) {
    case arFloat80:
        return "float80";
    case arFloat64:
        return "float64";
    case arFloat32:
        return "float32";
    case arFixed32:
        return "fixed32";
    case arFixed16:
        return "fixed16";
    default:
        return "auto";
    }
}

// The load averages of the machine, as /proc/loadavg gives them.
inline std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

} // namespace benchviews
