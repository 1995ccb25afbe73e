/*
 * Turns a view request into a job in a fixed order: palette, window, mapping, arithmetic check,
 * job. The mapping is built from the equalised window and the check reads the mapping's scales, so
 * these steps cannot be swapped. The check is only reported: the job keeps the requested
 * arithmetic until the caller sets another, which SilentArithmetic can pick.
 */
#include "document/Computation.h"

#include "document/DeepView.h"
#include "document/DocumentView.h"
#include "engine/WorkerPool.h"

#include <algorithm>

TComputation BuildComputation(const TComputationRequest& request)
{
    TComputation c;
    c.Palette = request.Palette;
    // The palette must still hold its old limit here, since that tells whether the bars need
    // refitting; overwriting it first would skip the fit.
    if (c.Palette.MaxIter != request.MaxIter)
        FitColorBarsData(c.Palette, request.MaxIter, true);
    c.Palette.MaxIter = request.MaxIter;

    const int viewWidth = request.ViewWidth > 0 ? request.ViewWidth : request.Width;
    const int viewHeight = request.ViewHeight > 0 ? request.ViewHeight : request.Height;
    c.Window = request.Window;
    // A ready mapping is used only without a precise window; when both are given, the precise one
    // wins and the mapping is rebuilt below.
    if (request.Mapping && !request.Precise) {
        c.Mapping = *request.Mapping;
        c.Mapping.FWindow = c.Window;
    } else {
        // A deep view is equalised at its own precision; the 80-bit window is its nearest form.
        TEqualizedView equalised = EqualizeView(request.Window, request.Precise, viewWidth, viewHeight);
        c.Window = equalised.Window;
        if (equalised.Precise) {
            // The bits are fitted for the longest side of view or image, before the nearest window
            // is read and the pointer becomes const.
            equalised.Precise->FitBits(std::max({viewWidth, viewHeight, request.Width, request.Height}));
            c.Window = equalised.Precise->Nearest();
            c.Precise = std::move(equalised.Precise);
        }
    }
    if (!request.Mapping || request.Precise) {
        c.Mapping.FWindow = c.Window;
        c.Mapping.UpdateMapping(request.Width, request.Height);
        if (c.Precise)
            c.Mapping = c.Precise->Mapping(request.Width, request.Height);
    }

    c.Check = CheckArithmetic(c.Mapping.FXScale, c.Mapping.FYScale, request.Arithmetic,
                              request.AutomaticArithmetic);

    c.Job = std::make_unique<TCalcJob>();
    TCalcJob& job = *c.Job;
    job.Width = request.Width;
    job.Height = request.Height;
    job.MaxIter = request.MaxIter;
    if (request.ColorMap)
        job.ColorMap = *request.ColorMap;
    else
        BuildColorMap(c.Palette, job.ColorMap);
    job.Arithmetic = request.Arithmetic;
    job.ScanMode = request.ScanMode;
    job.Preview = request.Preview;
    job.Colouring = request.Colouring;
    job.SetMapping(c.Mapping);
    job.Window = c.Precise;
    job.ColorShiftLimit = request.ColorShift;
    job.Threads = request.Threads > 0 ? request.Threads : DefaultThreadCount();
    return c;
}

TArithmetic SilentArithmetic(const TArithmeticCheck& check, TArithmetic current, bool automatic)
{
    // Advice that is only a warning keeps the arithmetic in use, even in automatic mode.
    if (!automatic || check.Advice == aaWarning)
        return current;
    return check.Arithmetic;
}
