#pragma once
// The computation report of the render command's --report: its text lines and its JSON form.
#include "engine/CalcDocument.h"
#include "engine/EngineTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TEscapeHistogram;

// How long each phase of the command took, in milliseconds: reading and preparing, computing,
// encoding the image, writing it.
struct TRenderTimes {
    double SetupMs = 0, ComputeMs = 0, EncodeMs = 0, WriteMs = 0;
};

// The lines of the computation report for a finished computation: the title line
// (caption + ": " + arithmetic name + "."), then each label with its value (the total time
// with its milliseconds), then the time of each phase.
QStringList RenderReportLines(const QString& caption, TArithmetic arithmetic, int maxIter,
                              const TCalcStatistics& statistics, const TRenderTimes& times = {});

// The same figures as one JSON object (the names are listed in the help).
QByteArray RenderReportJson(const QString& caption, TArithmetic arithmetic, int maxIter,
                            const TCalcStatistics& statistics, const TRenderTimes& times, int width,
                            int height, int suggestedLimit);
// The line --report prints after the report's own: "Limite suggérée:" and the limit the image's
// escape counts suggest (document/EscapeHistogram.h), aligned as the report's lines.
QString RenderSuggestedLimitLine(const TEscapeHistogram& histogram);
