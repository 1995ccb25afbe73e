#pragma once
// What the colour commands need of a document: its image with the colour indices it was drawn
// from, its palette and colour map, its colour shift, and the calls that show a change. The
// colour cycle and the palette editor's side work on this, so they need not know the whole
// document (which owns them and includes them).
#include "base/Color.h"

#include <cstdint>

class QString;
class QWidget;
class TBitmapRanged;
class TIndexPlane;
struct TColorBarsData;
struct TColorSource;

class TColorDocument {
public:
    // The document's window: the parent of what the colour commands make for it.
    virtual QWidget& DocumentWidget() = 0;
    virtual bool Computing() const = 0;
    virtual std::uint16_t MaxIter() const = 0;
    virtual TColorBarsData& Palette() = 0;
    virtual TColorMap& ColorMap() = 0;
    virtual int ColorShift() const = 0;
    virtual void SetColorShift(int shift) = 0;
    virtual TBitmapRanged& Image() = 0;
    virtual const TIndexPlane& Indices() const = 0;
    virtual const TColorSource& ColorSource() const = 0;
    virtual void SetModified(bool modified) = 0;
    virtual void SetStoreView(bool store) = 0;
    // Shows a text on the document's status line.
    virtual void Status(const QString& text) = 0;
    virtual void RepaintDocument() = 0;
    // The parameters changed: the document takes them as its own.
    virtual void Changed() = 0;

protected:
    ~TColorDocument() = default;
};
