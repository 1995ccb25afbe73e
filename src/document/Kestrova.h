#pragma once
// The fractal document: one MDI child of the frame holding one view of the Mandelbrot set, its
// parameters, its image, its colour map and at most one running calculation worker.
//
// The frame puts the document into a QMdiSubWindow; the document follows that sub-window's
// state (normal / maximised / minimised) for its status display and its own status line, and
// answers the sub-window's close through its close query (closeEvent, or CanClose()).
#include "base/Color.h"
#include "base/DateTime.h"
#include "document/ColorPreview.h"
#include "document/IntRect.h"
#include "document/ViewHistory.h"
#include "engine/CalcDocument.h"
#include "engine/EngineTypes.h"
#include "engine/IndexPlane.h"
#include "engine/PlaneMapping.h"
#include "engine/PreciseWindow.h"
#include "palette/ColorBars.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

class QAction;
class QActionGroup;
class QFileDialog;
class QFrame;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class TBitmapRanged;
class TCalculatorThread;
class TColorCycler;
class TComputationController;
class TDocumentHost;
class TPaintBoxRanged;
struct TCalcJob;
struct TComputationRequest;
struct TParamFileData;

// What a document holds at once, beside its picture and the worker's buffers (which
// CheckImageSize counts), while it starts computing an image of width x height in place of one
// of oldPixels: a second picture of the new size (the palette editor's preview beside the
// picture shown, the old picture stretched), the new plane of colour indices (2 bytes a pixel,
// 3 with the fractions of continuous colouring), and the old picture and indices until the new
// ones replace them. The document's size checks count it.
std::int64_t DocumentAllocationBytes(int width, int height, std::int64_t oldPixels, bool fractions = false);

class TKestrova : public QWidget, public TCalcDocument {
    Q_OBJECT
public:
    explicit TKestrova(TDocumentHost* host, QWidget* parent = nullptr);
    ~TKestrova() override;

    // ---- Operations -------------------------------------------------------------------------
    // Starts a computation, or stops the running one (a toggle).
    void Compute();
    // Stops the running computation and waits (pumping events) until its worker has finished.
    void StopComputing();
    // Asks the worker to stop and pumps events until it is done or its end has been handled.
    void WaitForThread();
    // The parameters changed: rebuild the colour map, normalise, compute, mark modified.
    void Changed();
    // Shows a text by the status display rule (own status line / frame panel 1 / nowhere).
    void Status(const QString& text);
    // End-of-computation notifications (beep; the report hook).
    void HasFinished();
    // Gives the window the preferred outer size PrefWindowWidth x PrefWindowHeight.
    void SetPreferences();
    // Enables the menu items that need a finished image (only those already built).
    void EnableResultCommands();
    // Checks the priority item that matches the running worker's priority.
    void CheckPriorityItem();
    // Pause and resume ("Pause/Reprise", "Pause/Unpause"); nothing when not computing.
    void PauseResume();
    // Sets the worker's priority level (0 idle .. 6 time-critical; "Absolue" asks first).
    void SetPriorityItem(int level);

    // The close query: asks whether to save a modified document; on consent stops the
    // computation and tells the frame. Returns whether the document may close.
    bool CanClose();

    // Parameter files.
    bool SaveParamAs(const QString& fileName);
    // False, after saying why, when the file is there but cannot be read (the document is
    // then unchanged); a missing file reads as the defaults.
    bool ReadParam(const QString& fileName);
    // Takes the iteration limit, plane window and palette of a view (what ReadParam reads).
    void SetParams(const TParamFileData& data);
    // "Dupliquer": takes the source's view as its parameter file gives it (limit, plane window
    // with every digit of a deep view, palette), without a file (KestrovaDuplicate.cpp).
    void CopyViewFrom(const TKestrova& source);
    // "Enregistrer les paramètres sous...": returns true when a file was saved.
    bool Enregistrerlesparamtressous1Click();

    // Output: image export, computation report, page setup and printing (KestrovaOutput.cpp).
    // "Enregistrer l'image sous...": true when a file was written.
    bool Enregistrerlimagesous1Click();
    // Writes the image in the format of the name's extension; false (after its message) when
    // nothing was written. With supersample n > 1 the view is computed again at n x n points per
    // pixel in the background and averaged (the user may cancel it). PNG and JPEG images carry
    // the view (document/ImageView.h).
    bool SaveImageAs(const QString& fileName, int supersample = 1);
    // Fills the report from the last computation and shows it; nothing while computing.
    void ShowStatistics();
    // "Mise en page...": true when the page setup was confirmed.
    bool PageSetup();
    // "Imprimer...": asks for a page setup when none was made, then the print dialog.
    void Imprimer1Click();
    // Prints the image with the document's layout; false (after its message) on failure.
    bool PrintImage();
    // "Configurer l'impression...".
    void Configurerlimpression1Click();
    double PrintScale() const { return FPrintScale; }
    int PrintLeft() const { return FPrintLeft; }
    int PrintTop() const { return FPrintTop; }
    bool PageSetupDone() const { return FPageSetupDone; }

    // Display commands.
    void Copier1Click();
    void aperu1Click();
    // "Couleurs..." (F5, and the frame's palette button): the palette editor on this document.
    void ShowColors();
    void ShowMousePos(Qt::KeyboardModifiers shift, int x, int y);
    void FormResize();
    // Brings the paint box to the size it is shown at before its window or image is sized.
    void SettleLayout();
    // The document became the active child: tells the frame.
    void FormActivate();

    // Exploring: the zoom band, the window's shape, the view history, the parameters dialog.
    // A left press starts a band; any release ends it and asks TZoomDialog (a band without
    // width or height is a click: it asks nothing and changes nothing).
    void PaintBoxMouseDown(Qt::MouseButton button, int x, int y);
    void PaintBoxMouseUp();
    // Shows the band, or hides it when it shows (drawing it twice erases it).
    void DrawZoomRect();
    const TIntRect& ZoomRect() const { return FZoomRect; }
    bool Dragging() const { return FDragging; }
    bool ZoomBandShown() const { return FZoomBandShown; }
    // "Zoom 1:1": the paint box gets the image's size.
    void zoom11Click();
    // "Sans déformation".
    void SansDeformationClick() { NotSqueezed(); }
    // The window takes the proportions of the image size (FImageRect).
    void NotSqueezed();
    // The window's outer size (the MDI sub-window's when there is one) grows by DW x DH, or
    // becomes W x H; the paint box's mapping follows.
    void ResizeWindow(int dw, int dh);
    void ResizeWindowTo(int w, int h);
    // "Sélectionner vue...": the history dialog; OK applies the view it shows.
    void ShowHistory();
    // "Vue précédente" / "Vue suivante": stops the computation, moves through the view history,
    // applies the view at the new position, updates the frame's buttons.
    void HistoryBack() { HistoryStep(false); }
    void HistoryForward() { HistoryStep(true); }
    // Gives the document a view: that window (and its deep form, when it has one), the view's
    // palette and iteration limit; the computation that follows is not recorded.
    void ApplyView(const TPlaneWindow& window, const std::shared_ptr<const TPreciseWindow>& precise,
                   const TViewParams& view);
    // The view history every document shares: the host's (the frame's); without a host, the
    // history dialog's own.
    TViewHistory& ViewHistory() const;
    // "Options...": the calculation parameters dialog on this document.
    void EditOptions();
    // What the last computation started was computed for (recorded in the view history).
    const TViewParams& ComputedView() const { return FComputedView; }

    // ---- State read and written by the frame and by tests ------------------------------------
    QString Caption() const;
    void SetCaption(const QString& caption);

    bool Computing() const { return FComputing; }
    bool ThreadRunning() const;
    bool Modified() const { return FModified; }
    void SetModified(bool modified) { FModified = modified; }
    bool StoreView() const { return FStoreView; }
    void SetStoreView(bool store) { FStoreView = store; }
    TArithmetic Arithmetic() const { return FArithmetic; }
    void SetArithmetic(TArithmetic arithmetic) { FArithmetic = arithmetic; }
    TScanMode ScanMode() const { return FScanMode; }
    void SetScanMode(TScanMode mode) { FScanMode = mode; }
    std::uint16_t MaxIter() const { return FMaxIter; }
    void SetMaxIter(std::uint16_t maxIter) { FMaxIter = maxIter; }
    Extended Epsilon() const { return FEpsilon; }
    bool WindowResolution() const { return FWindowResolution; }
    void SetWindowResolution(bool on) { FWindowResolution = on; }
    const TIntRect& ImageRect() const { return FImageRect; }
    void SetImageRect(const TIntRect& rect) { FImageRect = rect; }
    const TIntRect& DrawRect() const { return FDrawRect; }
    bool Preview() const { return FPreview; }
    int ColorShift() const { return FColorShift; }
    void SetColorShift(int shift) { FColorShift = shift; }
    std::uint16_t SkipStepValue() const { return FSkipStep; }

    TColorBarsData& Palette() { return FPalette; }
    const TColorBarsData& Palette() const { return FPalette; }
    TColorMap& ColorMap() { return *FColorMap; }
    const TColorMap& ColorMap() const { return *FColorMap; }
    TBitmapRanged& Image() { return *FImage; }
    const TBitmapRanged& Image() const { return *FImage; }
    // The colour index of every pixel of the image, drawn with its colours (engine/IndexPlane.h).
    const TIndexPlane& Indices() const { return FIndices; }
    // What the last computation leaves for colouring the image again (document/ColorPreview.h).
    const TColorSource& ColorSource() const { return FColorSource; }
    // The plane window of the document (the paint box's).
    TPlaneWindow Window() const;
    void SetWindow(const TPlaneWindow& window); // stores it; the mapping is recomputed too
    // A deep view's window with every digit, while it goes with the plane window (else null).
    std::shared_ptr<const TPreciseWindow> PreciseWindow() const;
    // Stores a deep window: the plane window becomes its nearest 80-bit form. Null: nothing.
    void SetPreciseWindow(const std::shared_ptr<const TPreciseWindow>& window);

    // Statistics of the last computation; its end time is the time its end was handled.
    const TCalcStatistics& Statistics() const { return FStatistics; }
    TDateTime StartTime() const { return FStatistics.StartTime; }
    TDateTime EndTime() const { return FStatistics.EndTime; }
    // Whether a computation has ended at least once (the result commands are available).
    bool HasResult() const { return FHasResult; }

    // The text on the document's own status line.
    QString StatusLineText() const;
    // The parent sub-window, when the document is an MDI child.
    QMdiSubWindow* SubWindow() const;
    // The worker of the running computation (nullptr when none runs).
    TCalculatorThread* Thread() const;
    // The document's computation (start, replace, stop, pause; its bands of rows and its end).
    TComputationController& Controller() const { return *FController; }
    TDocumentHost* Host() const { return FHost; }
    // The colour cycle of the document's image.
    TColorCycler* ColorCycler() const { return FColorCycler; }

    // The document's menus, in menu-bar order: "&Fichier", "&Edition", "&Calcul", "&Image".
    QList<QMenu*> Menus() const;

    // ---- Components ---------------------------------------------------------------------------
    QStatusBar* StatusBar1 = nullptr;
    QFrame* Panel1 = nullptr;
    TPaintBoxRanged* PaintBox = nullptr;
    QFileDialog* SaveDialogParam = nullptr;
    QFileDialog* SaveDialogImage = nullptr;

    // Main menu.
    QMenu* Fichier = nullptr;
    QAction* Paramtrespardfaut2 = nullptr;
    QAction* Nouvellefentre1 = nullptr;
    QAction* Enregistrerlesparamtressous1 = nullptr;
    QAction* Enregistrerlimagesous1 = nullptr;
    QAction* Prferences1 = nullptr;
    QAction* Miseenpage1 = nullptr;
    QAction* Configurerlimpression1 = nullptr;
    QAction* Imprimer1 = nullptr;
    QAction* Quitter1 = nullptr;
    QMenu* Edition1 = nullptr;
    QAction* Copier1 = nullptr;
    QAction* Dupliquerfentre1 = nullptr;
    QMenu* Calculer1 = nullptr;
    QAction* Lancerlecalcul1 = nullptr;
    QAction* Pause1 = nullptr;
    QAction* Aperuavantcalcul1 = nullptr;
    QMenu* Priorit1 = nullptr;
    QActionGroup* PriorityGroup = nullptr;
    QAction* Tchedefond1 = nullptr;
    QAction* Basse1 = nullptr;
    QAction* Normale1 = nullptr;
    QAction* Haute1 = nullptr;
    QAction* Absolue1 = nullptr;
    QAction* ParamtresCalcul = nullptr;
    QAction* Statistiques1 = nullptr;
    QMenu* Vue1 = nullptr;
    QMenu* Zoom1 = nullptr;
    QAction* Zoom111 = nullptr;
    QAction* Nondforme1 = nullptr;
    QAction* Slectionner1 = nullptr;
    QAction* Couleurs1 = nullptr;
    QAction* Cycledescouleurs1 = nullptr; // "Cycle des couleurs" (F7), document/ColorCycle.h
    // Pop-up menu.
    QMenu* PopupMenu1 = nullptr;
    QAction* Copierlimage1 = nullptr;
    QAction* LancerArrter1 = nullptr;
    QAction* PauseUnpause1 = nullptr;

    // ---- TCalcDocument (the worker's callbacks, run on the GUI thread) ---------------------
    void Synchronize(const std::function<void()>& call) override;
    void DrawLine(int y, const TColor* colors, const TColorIndex* indices, int count) override;
    void DrawBlockLine(int y, int step, const TColor* colors, const TColorIndex* indices, int count) override;
    void DrawBlock(int x0, int y0, int x1, int y1, const TColor* block, const TColorIndex* indices,
                   int stride) override;
    void DrawSquares(const TSquareRec* squares, int count, const TPixelMask* computed) override;
    void RepaintDocument() override;
    void ShowStatus(const QString& text) override;
    int SkipStep() const override;
    std::int64_t PixelCount() const override;
    void PublishStatistics(const TCalcStatistics& statistics) override;

signals:
    // Emitted at the end of ThreadDone, once a computation's end has been handled.
    void ComputationFinished();

protected:
    // The worker of a computation (not started). It may throw (no memory, no thread): the
    // document then stays as it was, not computing.
    virtual TCalculatorThread* CreateWorker(const TCalcJob& job);
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenus();
    void HistoryStep(bool forward);
    // Tells the controller which rows of the image a drawing call has changed.
    void ReportRows(int top, int bottom);
    // The document's parameters as a computation of an image of that size.
    TComputationRequest ComputationRequest(const TIntRect& imageRect) const;
    void ThreadDone(TCalculatorThread* worker);
    void AttachToSubWindow(QMdiSubWindow* sub);
    void SubWindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);
    Qt::WindowStates DisplayState() const;

    TDocumentHost* FHost = nullptr;
    QPointer<QMdiSubWindow> FSubWindow;

    // Fields of the document, in their classic order.
    TIntRect FZoomRect;
    bool FDragging = false;
    bool FModified = false;
    bool FStoreView = false;
    std::unique_ptr<TBitmapRanged> FImage;
    TIndexPlane FIndices; // beside FImage, its size
    TColorSource FColorSource;
    TIntRect FDrawRect;
    bool FComputing = false;
    TColorBarsData FPalette;
    Extended FEpsilon = 0;
    TArithmetic FArithmetic = arFixed32;
    TScanMode FScanMode = smDefault;
    std::uint16_t FMaxIter = 0;
    std::uint16_t FSkipStep = 0;
    TIntRect FImageRect;
    bool FWindowResolution = false;
    std::unique_ptr<TColorMap> FColorMap;
    int FColorShift = 0;
    double FPrintScale = 1.0;
    bool FPageSetupDone = false;
    int FPrintLeft = 0, FPrintTop = 0;
    bool FPreview = false;

    // The figures of the last computation, as its worker published them, with the end time
    // of the document.
    TCalcStatistics FStatistics;
    bool FZoomBandShown = false;
    TViewParams FComputedView;
    std::shared_ptr<const TPreciseWindow> FPrecise; // see PreciseWindow()
    bool FHasResult = false;
    bool FSizeApplied = false;    // the preferred size was given to the first sub-window
    bool FInsideClose = false;    // guards the close query against re-entry
    Qt::WindowStates FShownState; // sub-window state last reported by the MDI area
    bool FCloseAgreed = false;    // the close query said yes: the closing that follows asks nothing
    QString FLastStatus;          // the last status text, shown again when the window state changes
    TColorCycler* FColorCycler = nullptr;
    std::unique_ptr<TComputationController> FController; // last: made after the fields it reads
};
