#pragma once
// The fractal document: one MDI child of the frame holding one view of the Mandelbrot set, its
// parameters, its image, its colour map and at most one running calculation worker.
//
// The frame puts the document into a QMdiSubWindow; the document follows that sub-window's
// state (normal / maximised / minimised) for its status display and its own status line, and
// answers the sub-window's close through its close query (closeEvent, or CanClose()).
#include "base/Color.h"
#include "base/DateTime.h"
#include "document/ColorDocument.h"
#include "document/ColorPreview.h"
#include "document/DocumentView.h"
#include "document/IntRect.h"
#include "document/ViewHistory.h"
#include "engine/CalcDocument.h"
#include "engine/EngineTypes.h"
#include "engine/IndexPlane.h"
#include "engine/PlaneMapping.h"
#include "engine/PreciseWindow.h"
#include "palette/ColorBars.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

class QAction;
class QEvent;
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
class TExplorer;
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

class TKestrova : public QWidget, public TCalcDocument, public TColorDocument {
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
    void Changed() override;
    // Shows a text by the status display rule (own status line / frame panel 1 / nowhere).
    void Status(const QString& text) override;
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
    // with every digit of a deep view, palette), without a file, and shows it on its paint box
    // (KestrovaDuplicate.cpp).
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

    bool Computing() const override { return FComputing; }
    bool ThreadRunning() const;
    bool Modified() const { return FModified; }
    void SetModified(bool modified) override { FModified = modified; }
    bool StoreView() const { return FStoreView; }
    void SetStoreView(bool store) override { FStoreView = store; }
    TArithmetic Arithmetic() const { return FView.Arithmetic; }
    void SetArithmetic(TArithmetic arithmetic) { FView.Arithmetic = arithmetic; }
    TScanMode ScanMode() const { return FScanMode; }
    void SetScanMode(TScanMode mode) { FScanMode = mode; }
    std::uint16_t MaxIter() const override { return FView.MaxIter; }
    void SetMaxIter(std::uint16_t maxIter) { FView.MaxIter = maxIter; }
    Extended Epsilon() const { return FEpsilon; }
    bool WindowResolution() const { return FWindowResolution; }
    void SetWindowResolution(bool on) { FWindowResolution = on; }
    const TIntRect& ImageRect() const { return FImageRect; }
    void SetImageRect(const TIntRect& rect) { FImageRect = rect; }
    const TIntRect& DrawRect() const { return FDrawRect; }
    bool Preview() const { return FPreview; }
    int ColorShift() const override { return FColorShift; }
    void SetColorShift(int shift) override { FColorShift = shift; }
    // "Coloration continue": the colours of the escaped points without bands.
    TColouring Colouring() const { return FView.Colouring; }
    void SetColouring(TColouring colouring) { FView.Colouring = colouring; }
    std::uint16_t SkipStepValue() const { return FSkipStep; }

    TColorBarsData& Palette() override { return FView.Palette; }
    const TColorBarsData& Palette() const { return FView.Palette; }
    TColorMap& ColorMap() override { return *FColorMap; }
    const TColorMap& ColorMap() const { return *FColorMap; }
    TBitmapRanged& Image() override { return *FImage; }
    const TBitmapRanged& Image() const { return *FImage; }
    // The colour index of every pixel of the image, drawn with its colours (engine/IndexPlane.h).
    const TIndexPlane& Indices() const override { return FIndices; }
    // What the last computation leaves for colouring the image again (document/ColorPreview.h).
    const TColorSource& ColorSource() const override { return FColorSource; }
    QWidget& DocumentWidget() override { return *this; }
    // The document's view: its window, limit, arithmetic, colouring and palette.
    const TDocumentView& View() const { return FView; }
    // The plane window of the document (its view's).
    TPlaneWindow Window() const { return FView.Window(); }
    void SetWindow(const TPlaneWindow& window); // stores it; the paint box maps it
    // A deep view's window with every digit, while it goes with the plane window (else null).
    std::shared_ptr<const TPreciseWindow> PreciseWindow() const { return FView.Precise(); }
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
    // Wheel, pan and keys on the view (TExplorer below).
    TExplorer* Explorer() const { return FExplorer; }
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
    // Exploring from the keyboard (TExplorer below).
    QAction* Zoomavant1 = nullptr;
    QAction* Zoomarriere1 = nullptr;
    QAction* Verslagauche1 = nullptr;
    QAction* Versladroite1 = nullptr;
    QAction* Verslehaut1 = nullptr;
    QAction* Verslebas1 = nullptr;
    QAction* Couleurs1 = nullptr;
    QAction* Cycledescouleurs1 = nullptr; // "Cycle des couleurs" (F7), document/ColorCycle.h
    // Pop-up menu.
    QMenu* PopupMenu1 = nullptr;
    QAction* Copierlimage1 = nullptr;
    QAction* LancerArrter1 = nullptr;
    QAction* PauseUnpause1 = nullptr;

    // ---- TCalcDocument (the worker's callbacks, run on the GUI thread) ---------------------
    void Synchronize(const std::function<void()>& call) override;
    void Post(const std::function<void()>& call) override;
    void DrawLine(int y, const TColor* colors, const TColorIndex* indices, int count) override;
    void DrawBlockLine(int y, int step, const TColor* colors, const TColorIndex* indices, int count) override;
    void DrawBlock(int x0, int y0, int x1, int y1, const TColor* block, const TColorIndex* indices,
                   int stride) override;
    void DrawSquares(const TSquareRec* squares, int count, const TPixelMask* computed) override;
    void DrawFractionLine(int y, const TColorFraction* fractions, int count) override;
    void DrawFractionBlockLine(int y, int step, const TColorFraction* fractions, int count) override;
    void DrawFractionBlock(int x0, int y0, int x1, int y1, const TColorFraction* fractions,
                           int stride) override;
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
    friend class TExplorer;
    // What the last computation that ran to its end computed (its indices are all final).
    struct TCompletedView {
        TPlaneMapping Mapping;
        int Width = 0, Height = 0, MaxIter = 0;
        TArithmetic Arithmetic = arFloat80;
    };
    // The old picture moved and scaled to the image mapping `to` (KestrovaExplore.cpp).
    void ShowMovedPicture(const TPlaneMapping& to);
    void ShowMovedPicture(const TPlaneMapping& from, const TPlaneMapping& to);
    // Computes the view; a computation that runs is stopped at once for it (its rows are not
    // drawn any more, its view is not recorded) and the new one starts. viewChanged: the user
    // changed the view (the document is then modified); false for the same view on a new size.
    void StartOrReplace(bool viewChanged = true);
    // A pan by whole image pixels computed from the last completed picture: only the new strips;
    // false when it cannot be (the view is then computed whole).
    bool ComputePannedView(int dx, int dy, std::int64_t* computed);
    // Records the view computed last in the history; during a run of notches or keys, leaves it
    // to the end of the run unless `now`.
    void RecordView(bool now = false);
    // The explorer and the exploring items of the "Zoom" menu.
    void CreateExploringItems();
    // The image of a document at the window's resolution: the paint box in device pixels.
    TIntRect WindowImageRect() const;
    // A wheel, pan or double-click gesture on the paint box, taken by the explorer.
    bool ExploringEvent(QEvent* event);
    // Where the picture is drawn relative to its place (it follows a pan drag).
    QPoint PictureOffset() const;
    void CreateMenus();
    // The paint box is given the view's mapping on its grid.
    void MapView();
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
    // The picture before the moved one, drawn over by the next moved picture (KestrovaExplore.cpp);
    // kept only up to SparePicturePixels.
    QImage FSparePicture;
    static constexpr std::int64_t SparePicturePixels = 3840 * 2160;
    TIndexPlane FIndices; // beside FImage, its size
    TColorSource FColorSource;
    TIntRect FDrawRect;
    bool FComputing = false;
    TDocumentView FView;
    Extended FEpsilon = 0;
    TScanMode FScanMode = smDefault;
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
    bool FHasResult = false;
    bool FSizeApplied = false;    // the preferred size was given to the first sub-window
    bool FInsideClose = false;    // guards the close query against re-entry
    Qt::WindowStates FShownState; // sub-window state last reported by the MDI area
    bool FCloseAgreed = false;    // the close query said yes: the closing that follows asks nothing
    QString FLastStatus;          // the last status text, shown again when the window state changes
    TColorCycler* FColorCycler = nullptr;
    TExplorer* FExplorer = nullptr;
    std::optional<TCompletedView> FCompleted;
    bool FReplacing = false;                             // the running computation stops for a newer view
    bool FInReplace = false;                             // StartOrReplace is waiting for the old end
    bool FReplaceAgain = false;                          // a newer view came meanwhile
    std::unique_ptr<TComputationController> FController; // last: made after the fields it reads
};

// Fluid exploring of a document's view, beside the zoom band: the wheel zooms about the point
// under the pointer, a middle-button drag (or Shift and the left button) pans the picture, a
// double-click zooms in 2x about the point (the right button: out), and the document's keys
// zoom about the centre and pan by a tenth of the view. Every new view shows at once the old
// picture moved and scaled to it, then its rows as they are computed; a pan by whole pixels
// computes only the strips that come into view.
//
// The history rule: each view reached this way is recorded like any other view when its
// computation completes or the user stops it; one replaced by a newer view before it ended is
// not. A run of wheel notches or of exploring keys, each less than RunPause after the one
// before, makes one entry: the view the run ends on. The wheel's notches of one run zoom about
// the pointer from the view the run started on (2^(n / notches per doubling) for n notches net),
// so rolling back as many notches gives that view again exactly.
class TExplorer : public QObject {
public:
    // Notches or keys further apart than this end a run (milliseconds).
    static constexpr int RunPause = 700;
    // One wheel notch in the units of QWheelEvent::angleDelta.
    static constexpr int NotchUnits = 120;

    explicit TExplorer(TKestrova* doc);

    // An event on the paint box; true when it was an exploring gesture, taken here.
    bool PaintBoxEvent(QEvent* event);
    // The document's context menu: the second press of a right double-click.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The wheel: notches (positive: in) about a point of the paint box.
    void WheelNotches(QPointF boxPos, int notches);
    // "Zoom avant" / "Zoom arrière": one notch about the centre of the view.
    void ZoomCentre(int notches);
    // A double-click: zoom by factor about a point of the paint box.
    void ZoomAt(QPointF boxPos, Extended factor);
    // "Vers la gauche" ...: the view moves by a tenth of its width or height (dx, dy: -1, 0, 1).
    void Step(int dx, int dy);
    // The view moves by (dx, dy) paint-box pixels: what was at (x + dx, y + dy) comes to (x, y).
    void PanBox(int dx, int dy);

    // While a pan drag runs: where the picture is drawn, relative to its place.
    bool Panning() const { return FPanning; }
    QPoint PanOffset() const { return FPanNow - FPanStart; }

    // A run is open (a notch or key came less than RunPause ago).
    bool RunOpen() const { return FRunTimer.isActive(); }
    // The document's computation of a run's view ended while the run was open: it is recorded
    // when the run closes.
    void DeferRecord() { FRecordPending = true; }

    // The paint box was resized: once the resize settles (ResizeSettle ms without another), a
    // document whose image follows its window computes its view at the new size, the scale and
    // the centre kept, when "Recalculer à chaque changement de taille" is on.
    static constexpr int ResizeSettle = 300;
    void ResizeSettled();

    // The pixels computed by the last pan that reused the old ones (-1: the last view was
    // computed whole).
    std::int64_t LastPanComputed() const { return FLastPanComputed; }

private:
    // The image mapping of the current view, and the image's size.
    TPlaneMapping CurrentMapping() const;
    QPointF BoxToImage(QPointF boxPos) const;
    // Takes the new image mapping as the document's view and computes it.
    void MoveTo(const TPlaneMapping& mapping, bool run, int dx = 0, int dy = 0);
    // A view held with every digit moves through its band form (a rectangle of paint-box pixels).
    void DeepMove(QRectF band);
    void RunTick();
    void RunEnded();

    TKestrova* FDoc;
    QTimer FRunTimer;
    QTimer FResizeTimer;
    bool FRecordPending = false;
    // The wheel run: the view it started on, the image point it zooms about, the notches so far.
    std::optional<TPlaneMapping> FRunAnchor;
    QPointF FRunPoint;
    int FRunNotches = 0;
    int FWheelRest = 0; // angle units short of a whole notch
    bool FPanning = false;
    QPoint FPanStart, FPanNow;
    std::int64_t FLastPanComputed = -1;
    // The last right press on the paint box: when, where on the box, where on the screen.
    QElapsedTimer FRightPressClock;
    QPointF FRightPressAt;
    QPoint FRightPressGlobal;
};
