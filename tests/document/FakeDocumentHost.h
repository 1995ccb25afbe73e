/*
 * Notifications from a document end up in public fields, as a last value, a list or a counter,
 * which a test reads afterwards. Replies go the other way: a test sets ScanMode or PrintAnswer
 * before the document asks. Nothing here resets the records, so a host used for several steps
 * needs the earlier count saved for comparison.
 */
#pragma once
// A frame stand-in for document tests: records every call a document makes on its host.
#include "document/DocumentHost.h"
#include "document/HistoryView.h"

#include <QPrinter>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

class FakeDocumentHost : public TDocumentHost {
public:
    void SetTitle(const QString& suffix) override { Title = QStringLiteral("Quorbit") + suffix; }
    void ChildActivated(TKestrova* doc) override
    {
        Activated = doc;
        ++ActivatedCount;
    }
    void ChildClosing(TKestrova* doc) override
    {
        Closing = doc;
        ++ClosingCount;
    }
    void UpdateButtons() override { ++UpdateButtonsCount; }
    TScanMode DefaultScanMode() const override { return ScanMode; }
    // A later text for the same panel replaces the earlier one, so only the latest readout can be
    // checked.
    void SetFramePanelText(int panel, const QString& text) override { Panels[panel] = text; }

    // The map creates a missing entry at 0, so the first call leaves 1 and a second leaves 2.
    void OpenParamFileCommand() override { ++Commands[QStringLiteral("open")]; }
    void DefaultParamsCommand() override { ++Commands[QStringLiteral("defaults")]; }
    void PreferencesCommand() override { ++Commands[QStringLiteral("preferences")]; }
    void QuitCommand() override { ++Commands[QStringLiteral("quit")]; }
    void DuplicateCommand() override { ++Commands[QStringLiteral("duplicate")]; }
    void AddRecentFile(const QString& fileName) override { RecentFiles.push_back(fileName); }
    // As the frame's: the history the history dialog shows.
    TViewHistory& History() override { return HistoryViewForm()->History(); }

    // A PDF printer; the print dialog answers PrintAnswer.
    QPrinter* Printer() override
    {
        // Built on the first request only; later calls return the same object, so settings made on
        // it persist.
        if (!FPrinter) {
            FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
            FPrinter->setOutputFormat(QPrinter::PdfFormat);
        }
        return FPrinter.get();
    }
    bool RunPrintDialog() override
    {
        // Counted before answering, so a refused dialog counts too.
        ++PrintDialogCount;
        return PrintAnswer;
    }
    void RunPrinterSetupDialog() override { ++PrinterSetupCount; }

    TScanMode ScanMode = smDefault;
    QString Title;
    TKestrova* Activated = nullptr;
    int ActivatedCount = 0;
    TKestrova* Closing = nullptr;
    int ClosingCount = 0;
    int UpdateButtonsCount = 0;
    std::map<int, QString> Panels;
    std::map<QString, int> Commands;
    QStringList RecentFiles;
    bool PrintAnswer = true;
    int PrintDialogCount = 0;
    int PrinterSetupCount = 0;

private:
    // Owned here: the pointer Printer() hands out must not be deleted and dies with the host.
    std::unique_ptr<QPrinter> FPrinter;
};
