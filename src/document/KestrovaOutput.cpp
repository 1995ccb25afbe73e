// The document's output commands: image export, the computation report, page setup and
// printing. The logic lives in plain functions (ImageExport, ComputationReport, PrintLayout);
// this file ties them to the document's state and dialogs.
#include "base/MessageService.h"
#include "document/ComputationReport.h"
#include "document/DocumentHost.h"
#include "document/ImageExport.h"
#include "document/JPEGQualityDialog.h"
#include "document/Kestrova.h"
#include "document/PageSetupForm.h"
#include "document/Statistics.h"
#include "engine/BitmapRanged.h"
#include "ui/FileDialogs.h"
#include "ui/HelpContexts.h"
#include "ui/ModalRunner.h"

#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QPrinter>

namespace {
const QString GifNotYet = QStringLiteral("Pas encore implementé.");
const QString UnknownFormat = QStringLiteral("Format de fichier non reconnu.");
const QString NoPageSetupQuestion =
    QStringLiteral("Vous n'avez pas encore fait la mise en page.\rLe document apparaîtra sans doute trop "
                   "petit sur la feuille.\r\rVoulez vous faire la mise en page maintenant ?");

const QString BitmapFilter = QStringLiteral("Images Bitmap (*.bmp)");
const QString JpegFilter = QStringLiteral("Images JPEG (*.jpg)");
const QString AllFilesFilter = QStringLiteral("Tous fichiers (*.*)");
} // namespace

// ---- Image export ---------------------------------------------------------------------------

bool TKestrova::Enregistrerlimagesous1Click()
{
    if (!SaveDialogImage) {
        SaveDialogImage = new QFileDialog(this, QStringLiteral("Enregistrer l'image"), QDir::currentPath());
        SaveDialogImage->setObjectName(QStringLiteral("SaveDialogImage"));
        SaveDialogImage->setOption(QFileDialog::DontUseNativeDialog, true);
        SaveDialogImage->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialogImage->setFileMode(QFileDialog::AnyFile);
        SaveDialogImage->setNameFilters({BitmapFilter, JpegFilter, AllFilesFilter});
        // A name typed without extension gets the one of the chosen kind ("bmp" otherwise).
        SaveDialogImage->setDefaultSuffix(QStringLiteral("bmp"));
        connect(SaveDialogImage, &QFileDialog::filterSelected, SaveDialogImage,
                [dialog = SaveDialogImage](const QString& filter) {
                    dialog->setDefaultSuffix(filter == JpegFilter ? QStringLiteral("jpg")
                                                                  : QStringLiteral("bmp"));
                });
        // The overwrite question is the dialog's own (not switched off).
        PrepareFileDialog(SaveDialogImage, hcSaveImage);
        SaveDialogImage->selectFile(QStringLiteral("*.bmp"));
    }
    if (RunFileDialog(SaveDialogImage) != mrOk)
        return false;
    const QStringList files = SaveDialogImage->selectedFiles();
    if (files.isEmpty())
        return false;
    return SaveImageAs(files.first());
}

bool TKestrova::SaveImageAs(const QString& fileName)
{
    const TImageExportFormat format = ImageExportFormat(fileName);
    int quality = 0;
    switch (format) {
    case efBmp:
        break;
    case efJpeg: {
        // However the dialog is closed, its quality is the one used.
        TJPEGQualityDialog* dialog = JPEGQualityWindow();
        RunModal(dialog);
        quality = dialog->Quality();
        break;
    }
    case efGif:
        MessageDlg(GifNotYet, mtInformation, mbOK);
        return false;
    case efUnknown:
        MessageDlg(UnknownFormat, mtError, mbOK);
        return false;
    }
    QString error;
    if (!WriteImageFile(FImage->Image(), fileName, format, quality, &error)) {
        MessageDlg(error, mtError, mbOK);
        return false;
    }
    return true;
}

// ---- Computation report ---------------------------------------------------------------------

void TKestrova::ShowStatistics()
{
    if (FComputing)
        return;
    TStatistics* form = StatisticsWindow();
    form->Fill(MakeComputationReport(Caption(), FArithmetic, FMaxIter, FStatistics, FStatistics.StartTime,
                                     FStatistics.EndTime));
    RunModal(form);
}

// ---- Page setup and printing ----------------------------------------------------------------

bool TKestrova::PageSetup()
{
    TPageSetupForm* form = PageSetupWindow();
    form->Prepare(FImage->Image(), FHost ? FHost->Printer() : nullptr);
    if (RunModal(form) != mrOk)
        return false;
    FPrintScale = form->Scale() * 0.01;
    const QPoint offset = form->PrintPosition();
    FPrintLeft = offset.x();
    FPrintTop = offset.y();
    FPageSetupDone = true;
    return true;
}

void TKestrova::Imprimer1Click()
{
    if (!FPageSetupDone) {
        switch (MessageDlg(NoPageSetupQuestion, mtConfirmation, mbYes | mbNo | mbCancel)) {
        case mrYes:
            PageSetup(); // printing goes on whether it is confirmed or not
            break;
        case mrNo:
            break;
        default:
            return;
        }
    }
    if (FHost && FHost->RunPrintDialog())
        PrintImage();
}

bool TKestrova::PrintImage()
{
    QPrinter* printer = FHost ? FHost->Printer() : nullptr;
    if (!printer)
        return false;
    const QImage& image = FImage->Image();
    // The picture's own size times the scale, as the page setup's miniature shows it.
    const QRect target = PrintTargetRect(image.size(), FPrintScale, QPoint(FPrintLeft, FPrintTop));
    printer->setDocName(PrintJobTitle(image.size()));
    QPainter painter;
    if (!painter.begin(printer)) {
        const QString where = printer->outputFormat() == QPrinter::PdfFormat
                                  ? QDir::toNativeSeparators(printer->outputFileName())
                                  : printer->printerName();
        MessageDlg(QStringLiteral("L'impression n'a pas pu commencer :\r%1").arg(where), mtError, mbOK);
        return false;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image);
    if (!painter.end()) {
        MessageDlg(QStringLiteral("L'impression a échoué."), mtError, mbOK);
        return false;
    }
    return true;
}

void TKestrova::Configurerlimpression1Click()
{
    if (FHost)
        FHost->RunPrinterSetupDialog();
}
