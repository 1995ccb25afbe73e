#pragma once
// The one place where a computation is prepared from a view's parameters: the palette fitted
// to the iteration limit and its colour map, the plane window equalised to the view, the
// image's mapping factors, the arithmetic check, and the worker's job. The document window,
// the render command and the tests all build their computations here, so a change to how a
// view is computed is made once.
//
// The arithmetic check is returned as a decision for the caller: a document asks its question
// in a message box (ApplyArithmeticCheck), the render command decides without asking.
#include "engine/ArithmeticChoice.h"
#include "engine/CalcJob.h"
#include "engine/EngineTypes.h"
#include "engine/PlaneMapping.h"
#include "engine/PreciseWindow.h"
#include "palette/ColorBars.h"

#include <memory>
#include <optional>

struct TComputationRequest {
    TPlaneWindow Window = DefaultPlaneWindow; // the view's plane window, before equalising
    // A deep view's window with every digit (DeepView.h), used while it is Window's precise form.
    std::shared_ptr<const TPreciseWindow> Precise;
    // The grid the window is equalised on: a document's paint box; 0 x 0 means the image.
    int ViewWidth = 0, ViewHeight = 0;
    int Width = 0, Height = 0; // the image in pixels
    int MaxIter = 100;         // 1..65535
    // The palette; one laid out for another limit is stretched to MaxIter.
    TColorBarsData Palette;
    // A colour map already built from the palette (a document keeps its own and the worker
    // copies exactly that one); nullptr: the map is built here from the fitted palette.
    const TColorMap* ColorMap = nullptr;
    TArithmetic Arithmetic = arFloat80; // in use before the check
    bool AutomaticArithmetic = false;   // the check switches without asking
    TScanMode ScanMode = smDefault;
    bool Preview = false;
    TColouring Colouring = coBands; // continuous colouring, or bands
    int ColorShift = 0;             // the document's colour shift (upper bound of the shift used)
    int Threads = 0;                // threads computing it; 0: one per core of the machine
    // A view reached by moving the one before (zoom about a point, pan): the image's mapping
    // as the move made it, taken as it is (Window is its window; nothing is equalised, so the
    // points the move keeps stay to the last bit). Not for a deep view.
    std::optional<TPlaneMapping> Mapping;
};

struct TComputation {
    TPlaneWindow Window{}; // the view's window, equalised on the view's grid
    // For a deep view: its precise window equalised (Window is its nearest 80-bit form); the
    // job's Window too. Null for an ordinary view.
    std::shared_ptr<const TPreciseWindow> Precise;
    TPlaneMapping Mapping;         // the image's mapping of that window (FWindow = Window)
    TColorBarsData Palette;        // the palette as fitted to the limit
    TArithmeticCheck Check;        // what to ask or tell before computing, and what to switch to
    std::unique_ptr<TCalcJob> Job; // the worker's job, with the request's arithmetic

    // Settles the arithmetic of the job.
    void SetArithmetic(TArithmetic arithmetic) { Job->Arithmetic = arithmetic; }
};

TComputation BuildComputation(const TComputationRequest& request);

// The arithmetic a computation uses without asking anyone: the automatic choice's, or the one
// in use when the choice is not automatic (a question is not asked, and declining it keeps
// the arithmetic in use).
TArithmetic SilentArithmetic(const TArithmeticCheck& check, TArithmetic current, bool automatic);
