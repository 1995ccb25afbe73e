#pragma once
// A parameter file's whole content as text, to carry a view inside another file (the text of
// an image), and back.
#include "document/ParamFile.h"

#include <QString>
#include <optional>

// The text of the parameter file WriteParamFile writes for these parameters, but with every
// digit of the 80-bit bounds (empty when it cannot be made).
QString ParamFileText(std::uint16_t maxIter, const TPlaneWindow& window, const TColorBarsData& palette,
                      const TPreciseWindow* precise = nullptr, TColouring colouring = coBands);

// The parameters held by such a text, read as ReadParamFile reads a file; nothing when the
// text holds no parameter section.
std::optional<TParamFileData> ReadParamFileText(const QString& text);
