#pragma once
// The names the render command gives the arithmetics and the scan modes, and the output name of
// the standard output: read by its options (RenderOptions.cpp), its run (RenderView.cpp) and its
// report (RenderReport.cpp), the only files that include this one (file-local, as they were
// when they were one file).
#include "engine/ContinuousColor.h"
#include "engine/EngineTypes.h"

#include <QString>

namespace {

struct TNamedValue {
    const char* Name;
    int Value;
};

constexpr TNamedValue ArithmeticNames[] = {
    {"float80", arFloat80}, {"float64", arFloat64}, {"float32", arFloat32},           {"fixed32", arFixed32},
    {"fixed16", arFixed16}, {"auto", arAutomatic},  {"perturbation", arPerturbation},
};
constexpr TNamedValue ScanNames[] = {
    {"default", smDefault},
    {"skiplines", smSkipLines},
    {"recursive", smRecursive},
    {"progressive", smProgressive},
};
constexpr TNamedValue ColouringNames[] = {
    {"bands", coBands},
    {"continuous", coContinuous},
};

// The output name that stands for the standard output.
const QString StandardOutputName = QStringLiteral("-");

} // namespace
