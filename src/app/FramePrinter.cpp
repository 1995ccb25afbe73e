// The application's printer and its two dialogs, which every document prints through.
#include "app/QuorbitMDIFrame.h"
#include "base/MessageService.h"
#include "ui/ModalRunner.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

QPrinter* TQuorbitMDIFrame::Printer()
{
    // The system's default printer; a machine without any prints into a PDF file.
    if (!FPrinter)
        FPrinter = new QPrinter(QPrinter::HighResolution);
    return FPrinter;
}

bool TQuorbitMDIFrame::RunPrintDialog()
{
    if (!PrintDialog1) {
        PrintDialog1 = new QPrintDialog(Printer(), this);
        PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
        // One picture on one page: no page range, selection or copies to collate.
        PrintDialog1->setOption(QAbstractPrintDialog::PrintPageRange, false);
        PrintDialog1->setOption(QAbstractPrintDialog::PrintSelection, false);
        PrintDialog1->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        PrintDialog1->setOption(QAbstractPrintDialog::PrintToFile, true);
    }
    return RunModal(PrintDialog1) == mrOk;
}

void TQuorbitMDIFrame::RunPrinterSetupDialog()
{
    if (!PrinterSetupDialog1) {
        PrinterSetupDialog1 = new QPageSetupDialog(Printer(), this);
        PrinterSetupDialog1->setObjectName(QStringLiteral("PrinterSetupDialog1"));
    }
    // Qt calls its dialog "Mise en page", the name of the document's own page dialog: this one
    // takes its command's name.
    PrinterSetupDialog1->setWindowTitle(QStringLiteral("Configurer l'impression"));
    RunModal(PrinterSetupDialog1);
}
