// The document's output commands: image export, the computation report, page setup and
// printing. The logic lives in plain functions (ImageExport, ComputationReport, PrintLayout);
// this file ties them to the document's state and dialogs.
#include "base/MessageService.h"
#include "document/ComputationReport.h"
#include "document/DocumentHost.h"
#include "document/EscapeHistogram.h"
#include "document/ImageExport.h"
#include "document/ImageView.h"
#include "document/JPEGQualityDialog.h"
#include "document/Kestrova.h"
#include "document/PageSetupForm.h"
#include "document/Statistics.h"
#include "document/SupersampledImage.h"
#include "engine/BitmapRanged.h"
#include "ui/FileDialogs.h"
#include "ui/HelpContexts.h"
#include "ui/ModalRunner.h"
#include "ui/PaintBoxRanged.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <optional>

namespace {
const QString GifNotYet = QStringLiteral("Pas encore implementé.");
const QString UnknownFormat = QStringLiteral("Format de fichier non reconnu.");
const QString NoPageSetupQuestion =
    QStringLiteral("Vous n'avez pas encore fait la mise en page.\rLe document apparaîtra sans doute trop "
                   "petit sur la feuille.\r\rVoulez vous faire la mise en page maintenant ?");

// These strings are both the text shown and the identity of a kind: SuffixOfFilter and the save
// dialog compare or select them whole, so each needs to stay a single constant. They also have to
// be defined above LastImageFilter, which is initialised from one of them.
const QString BitmapFilter = QStringLiteral("Images Bitmap (*.bmp)");
const QString JpegFilter = QStringLiteral("Images JPEG (*.jpg)");
const QString PngFilter = QStringLiteral("Images PNG (*.png)");
const QString AllFilesFilter = QStringLiteral("Tous fichiers (*.*)");

// The kind of image last chosen in any document's save dialog, offered first at the next one,
// and the anti-aliasing chosen with it.
QString LastImageFilter = BitmapFilter;
// Points along one side of a pixel, from 1 (none) to 4, so 3 means 9 points for each pixel.
int LastSupersample = 1;

// Every filter other than JPEG and PNG gives "bmp", the "Tous fichiers" one included.
QString SuffixOfFilter(const QString& filter)
{
    return filter == JpegFilter  ? QStringLiteral("jpg")
           : filter == PngFilter ? QStringLiteral("png")
                                 : QStringLiteral("bmp");
}

// "Anticrénelage :" with 1x..4x, in the save dialog under its file type.
QComboBox* AddSupersampleChoice(QFileDialog* dialog)
{
    auto* combo = new QComboBox(dialog);
    combo->setObjectName(QStringLiteral("SupersampleCombo"));
    combo->addItem(QStringLiteral("1 × (aucun)"), 1);
    // The factor is stored as the item's data, and the items run in order from 1, so the index is
    // the factor less one. The save command relies on this when it restores the last choice. arg
    // replaces both %1 marks at once: 2 gives "2 × 2 points par pixel".
    for (int n = 2; n <= 4; ++n)
        combo->addItem(QStringLiteral("%1 × %1 points par pixel").arg(n), n);
    combo->setToolTip(QStringLiteral("Calcule l'image à plusieurs points par pixel et en fait la moyenne "
                                     "(bords sans escaliers)"));
    // Qt's own file dialog lays its parts out in a grid, and rowCount() is the first free row
    // below them. With another layout the combo would still be a child of the dialog, found by its
    // object name, but would not be placed in a row.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(QStringLiteral("Anticrénelage :"), dialog), row, 0);
        grid->addWidget(combo, row, 1);
    }
    return combo;
}
} // namespace

// ---- Image export ---------------------------------------------------------------------------

bool TKestrova::Enregistrerlimagesous1Click()
{
    // The dialog is built at the first use and then kept, owned by the document. Anything that can
    // change between two uses therefore has to be set below this block, not in it.
    if (!SaveDialogImage) {
        SaveDialogImage = new QFileDialog(this, QStringLiteral("Enregistrer l'image"), QDir::currentPath());
        SaveDialogImage->setObjectName(QStringLiteral("SaveDialogImage"));
        // A native dialog has no Qt layout to which the anti-aliasing row could be added. The
        // option is set before the other properties and before AddSupersampleChoice, which needs
        // that layout.
        SaveDialogImage->setOption(QFileDialog::DontUseNativeDialog, true);
        SaveDialogImage->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialogImage->setFileMode(QFileDialog::AnyFile);
        SaveDialogImage->setNameFilters({BitmapFilter, JpegFilter, PngFilter, AllFilesFilter});
        // A name typed without extension gets the one of the chosen kind ("bmp" otherwise).
        SaveDialogImage->setDefaultSuffix(QStringLiteral("bmp"));
        connect(SaveDialogImage, &QFileDialog::filterSelected, SaveDialogImage,
                [dialog = SaveDialogImage](const QString& filter) {
                    dialog->setDefaultSuffix(SuffixOfFilter(filter));
                });
        AddSupersampleChoice(SaveDialogImage);
        // The overwrite question is the dialog's own (not switched off).
        PrepareFileDialog(SaveDialogImage, hcSaveImage);
        SaveDialogImage->selectFile(QStringLiteral("*.bmp"));
    }
    // The kind and anti-aliasing last chosen in any document come first.
    auto* supersample = SaveDialogImage->findChild<QComboBox*>(QStringLiteral("SupersampleCombo"));
    SaveDialogImage->selectNameFilter(LastImageFilter);
    // filterSelected reports a choice made by the user, so the suffix is set by hand for a filter
    // selected from code.
    SaveDialogImage->setDefaultSuffix(SuffixOfFilter(LastImageFilter));
    // Turns the factor into an index: 3 selects item 2. The clamp keeps the index within the four
    // items.
    if (supersample)
        supersample->setCurrentIndex(std::clamp(LastSupersample, 1, 4) - 1);
    if (RunFileDialog(SaveDialogImage) != mrOk)
        return false;
    // Stored only after OK, so a cancelled dialog changes nothing for the next one. It is stored
    // before the file is written, so a failed save still remembers the choice.
    LastImageFilter = SaveDialogImage->selectedNameFilter();
    LastSupersample = supersample ? supersample->currentData().toInt() : 1;
    const QStringList files = SaveDialogImage->selectedFiles();
    if (files.isEmpty())
        return false;
    // Only the name is passed on, not the filter: the format is decided from the file name, so a
    // name typed with its own extension counts rather than the kind selected in the list.
    return SaveImageAs(files.first(), LastSupersample);
}

// Returns true only when the file has been written. The format is settled first, so an unsupported
// name is refused before any quality question or computation. A false result has been explained by
// a message, except when the supersampled computation ends without a picture and without an error
// text.
bool TKestrova::SaveImageAs(const QString& fileName, int supersample)
{
    const TImageExportFormat format = ImageExportFormat(fileName);
    int quality = 0;
    switch (format) {
    case efBmp:
    case efPng:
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
    // The view the image shows: what its computation was made for, with the palette that colours
    // it now (the colour cycle moves it without computing).
    const bool computed = FHasResult && FColorSource.Valid;
    const TPlaneWindow window = computed ? FComputedView.Window : FView.Window();
    const std::uint16_t limit = computed ? std::uint16_t(FComputedView.MaxIter) : FView.MaxIter;
    // The current palette fits only if it was made for the same limit. With a picture computed at
    // 500 and a current palette made for 1000, the computed view's own palette is taken instead.
    const TColorBarsData palette = FView.Palette.MaxIter == limit ? FView.Palette : FComputedView.Palette;
    // A QImage copy shares its pixels until one side is changed, so whatever is done to picture
    // below does not reach the image on screen.
    QImage picture = FImage->Image();
    QString error;
    if (supersample > 1) {
        // The document's request supplies the remaining settings; the fields below are then
        // replaced so that it describes the picture shown. The size is multiplied by the factor on
        // each side: 640 x 480 at 3 becomes 1920 x 1440 points, nine times the work.
        TComputationRequest request = ComputationRequest(FImageRect);
        request.Window = window;
        request.ViewWidth = request.ViewHeight = 0;
        request.Width = FImage->Width() * supersample;
        request.Height = FImage->Height() * supersample;
        request.MaxIter = limit;
        request.Palette = palette;
        request.ColorMap = nullptr;
        request.Colouring = computed ? FComputedView.Colouring : FView.Colouring;
        const std::optional<QImage> computedPicture =
            ComputeSupersampledImage(request, supersample, this, &error);
        if (!computedPicture) {
            // No picture and no error text means there is nothing to report, so the save ends
            // quietly.
            if (!error.isEmpty())
                MessageDlg(error, mtError, mbOK);
            return false;
        }
        picture = *computedPicture;
    }
    // The view is attached to the image before writing, since WriteImageFile takes the finished
    // picture. BMP files are written without it.
    if (format == efPng || format == efJpeg)
        SetImageView(picture, limit, window, palette,
                     (computed ? FComputedView.Precise : FView.HeldPrecise()).get(),
                     computed ? FComputedView.Colouring : FView.Colouring);
    if (!WriteImageFile(picture, fileName, format, quality, &error)) {
        MessageDlg(error, mtError, mbOK);
        return false;
    }
    return true;
}

// ---- Computation report ---------------------------------------------------------------------

void TKestrova::ShowStatistics()
{
    // The report and histogram read FStatistics, FIndices and FColorSource, so they are made only
    // when no computation is under way.
    if (FComputing)
        return;
    TStatistics* form = StatisticsWindow();
    form->Fill(MakeComputationReport(Caption(), FView.Arithmetic, FView.MaxIter, FStatistics,
                                     FStatistics.StartTime, FStatistics.EndTime));
    // FIndices is read only when FColorSource is valid, as its MaxIter is needed to make the
    // histogram. Otherwise an empty histogram is passed.
    form->FillHistogram(FColorSource.Valid ? MakeEscapeHistogram(FIndices, FColorSource.MaxIter)
                                           : TEscapeHistogram{});
    RunModal(form);
}

// ---- Page setup and printing ----------------------------------------------------------------

bool TKestrova::PageSetup()
{
    // The form's values are copied into the document only on OK; after a cancel the earlier scale
    // and position still apply, and FPageSetupDone keeps its value.
    TPageSetupForm* form = PageSetupWindow();
    form->Prepare(FImage->Image(), FHost ? FHost->Printer() : nullptr);
    if (RunModal(form) != mrOk)
        return false;
    // From percent to factor: 150 becomes 1.5.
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
        // Cancelling or closing the question gives up printing altogether, whereas "No" goes on
        // with the layout values as they stand.
        default:
            return;
        }
    }
    if (FHost && FHost->RunPrintDialog())
        PrintImage();
}

// Relies on FPrintScale, FPrintLeft and FPrintTop from the page setup, or on their initial values
// if it was never confirmed. Returns false without a message when there is no printer; the other
// failures are shown to the user.
bool TKestrova::PrintImage()
{
    QPrinter* printer = FHost ? FHost->Printer() : nullptr;
    if (!printer)
        return false;
    const QImage& image = FImage->Image();
    // The picture's own size times the scale, as the page setup's miniature shows it.
    const QRect target = PrintTargetRect(image.size(), FPrintScale, QPoint(FPrintLeft, FPrintTop));
    // The job's name has to be set before begin(), which starts the job.
    printer->setDocName(PrintJobTitle(image.size()));
    QPainter painter;
    if (!painter.begin(printer)) {
        // The message names what could not be opened: the file when printing to PDF, the printer
        // otherwise.
        const QString where = printer->outputFormat() == QPrinter::PdfFormat
                                  ? QDir::toNativeSeparators(printer->outputFileName())
                                  : printer->printerName();
        MessageDlg(QStringLiteral("L'impression n'a pas pu commencer :\r%1").arg(where), mtError, mbOK);
        return false;
    }
    // Without smoothing an enlarged picture keeps sharp pixel edges. The page setup's miniature
    // does smooth, so the two can look slightly different.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image);
    // end() finishes the job, so a failure can still show up here after the drawing itself went
    // through.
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
