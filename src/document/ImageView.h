#pragma once
// The view carried by the explorer's PNG and JPEG images: the parameter file's text (limit,
// window, palette) as the image text "Quorbit", as the render command writes it, so that
// opening the image gives back a document of that view.
#include "document/ParamFile.h"

#include <QString>
#include <optional>

class QImage;

namespace ImageView {
inline const QString TextKey = QStringLiteral("Quorbit");
inline const QString OpenFilter = QStringLiteral("Images avec leur vue (*.png *.jpg *.jpeg)");
} // namespace ImageView

// Whether the name is that of an image that may carry a view (".png", ".jpg", ".jpeg", any
// letter case).
bool IsViewImageName(const QString& fileName);

// Puts the view into the image's text, with every digit of its bounds (those of `precise` when
// it is the window's deep form).
void SetImageView(QImage& image, std::uint16_t maxIter, const TPlaneWindow& window,
                  const TColorBarsData& palette, const TPreciseWindow* precise = nullptr,
                  TColouring colouring = coBands);

// The view the image file at path carries; nothing when it cannot be read as an image or
// carries no view.
std::optional<TParamFileData> ReadImageView(const QString& path);
