#pragma once
// A document of the explorer for the benchmarks that measure one: a host that does nothing, the
// preferences they run with and the opening of an example view at a given image size.
#include "BenchViews.h"
#include "base/Prefs.h"
#include "document/DocumentHost.h"
#include "document/Kestrova.h"
#include "document/ViewHistory.h"

#include <QCoreApplication>
#include <QSize>

namespace benchdocument {

class THost : public TDocumentHost {
public:
    void SetTitle(const QString&) override {}
    void ChildActivated(TKestrova*) override {}
    void ChildClosing(TKestrova*) override {}
    void UpdateButtons() override {}
    TScanMode DefaultScanMode() const override { return smDefault; }
    void SetFramePanelText(int, const QString&) override {}
    void OpenParamFileCommand() override {}
    void DefaultParamsCommand() override {}
    void PreferencesCommand() override {}
    void QuitCommand() override {}
    void DuplicateCommand() override {}
    void AddRecentFile(const QString&) override {}
    TViewHistory& History() override { return FHistory; }
    QPrinter* Printer() override { return nullptr; }
    bool RunPrintDialog() override { return false; }
    void RunPrinterSetupDialog() override {}
    TViewHistory FHistory;
};

// Before the application is made: the offscreen platform unless QT_QPA_PLATFORM says otherwise.
inline void UseOffscreenByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The default preferences, with no computation started by itself, the automatic arithmetic, no
// beep and no statistics window.
inline void ResetPreferences()
{
    ResetAllPreferences();
    PrefAutoCompute = false;
    PrefAutoArithmetic = true;
    PrefBeep = false;
    PrefShowStatistics = false;
}

// Shows the document's window at windowSize and reads the example view into it, set to compute
// an image of width x height.
inline void OpenView(TKestrova& doc, QSize windowSize, const char* view, int width, int height)
{
    doc.resize(windowSize);
    doc.show();
    QCoreApplication::processEvents();
    doc.ReadParam(benchviews::ExamplePath(view));
    doc.SetWindowResolution(false);
    doc.SetImageRect({0, 0, width, height});
    doc.Changed();
}

} // namespace benchdocument
