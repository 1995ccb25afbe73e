#include "document/Kestrova.h"

#include "base/FileAccess.h"
#include "base/MessageService.h"
#include "base/NumberText.h"
#include "base/Prefs.h"
#include "document/ChangePlan.h"
#include "document/ColorCycle.h"
#include "document/Computation.h"
#include "document/ComputationController.h"
#include "document/DeepView.h"
#include "document/DocumentColors.h"
#include "document/DocumentHost.h"
#include "document/HistoryView.h"
#include "document/ImagePreparation.h"
#include "document/ParamDialog2.h"
#include "document/ParamFile.h"
#include "document/ViewGeometry.h"
#include "document/ZoomDialog.h"
#include "engine/ArithmeticChoice.h"
#include "engine/BitmapRanged.h"
#include "engine/CalculatorThread.h"
#include "engine/ImageDrawing.h"
#include "ui/DoubleEdit.h"
#include "ui/FileDialogs.h"
#include "ui/HelpContexts.h"
#include "ui/HelpKey.h"
#include "ui/IntegerEdit.h"
#include "ui/ModalRunner.h"
#include "ui/PaintBoxRanged.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QRegion>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <new>

namespace {

// Where an image rectangle with exclusive right and bottom edges lands in Qt's terms.
QRect ToQRect(const TIntRect& r)
{
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

// The outer size of a document window: the preferred one, unless an image of that size could
// not be computed (a hand-edited quorbit.ini may ask for anything, and the image is a little
// smaller than the window); then the built-in size, and *problem says why.
QSize PreferredWindowSize(QString* problem = nullptr)
{
    constexpr int FallbackWidth = 480, FallbackHeight = 360;
    QString refusal;
    // The smallest window whose picture, inside the title bar, status bar and borders, still
    // shows something (16 x 16 pixels at least); a smaller one would open all but invisible.
    constexpr int MinWidth = 80, MinHeight = 80;
    if (PrefWindowWidth > 0 && PrefWindowHeight > 0 &&
        (PrefWindowWidth < MinWidth || PrefWindowHeight < MinHeight))
        refusal = QStringLiteral(
                      "Taille trop petite (%1 x %2 pixels) : une fenêtre mesure au moins %3 x %4 pixels.")
                      .arg(PrefWindowWidth)
                      .arg(PrefWindowHeight)
                      .arg(MinWidth)
                      .arg(MinHeight);
    else if (CheckImageSize(PrefWindowWidth, PrefWindowHeight, &refusal,
                            DocumentAllocationBytes(PrefWindowWidth, PrefWindowHeight, 0)))
        return QSize(PrefWindowWidth, PrefWindowHeight);
    if (problem)
        *problem = QStringLiteral("La taille des fenêtres des préférences ne convient pas.\r%1\r"
                                  "La fenêtre prend la taille de %2 x %3 pixels.")
                       .arg(refusal)
                       .arg(FallbackWidth)
                       .arg(FallbackHeight);
    return QSize(FallbackWidth, FallbackHeight);
}

} // namespace

std::int64_t DocumentAllocationBytes(int width, int height, std::int64_t oldPixels, bool fractions)
{
    const std::int64_t pixels = std::int64_t(std::max(width, 0)) * std::int64_t(std::max(height, 0));
    if (pixels >= (std::int64_t(1) << 36) || oldPixels >= (std::int64_t(1) << 36))
        return std::int64_t(1) << 40; // refused whatever the machine
    const std::int64_t indexBytes =
        std::int64_t(sizeof(TColorIndex)) + (fractions ? sizeof(TColorFraction) : 0);
    return pixels * (4 + indexBytes) + std::max<std::int64_t>(oldPixels, 0) * (4 + indexBytes);
}

TKestrova::TKestrova(TDocumentHost* host, QWidget* parent)
    : QWidget(parent), FHost(host), FColorMap(std::make_unique<TColorMap>()),
      FController(
          std::make_unique<TComputationController>([this](const TCalcJob& job) { return CreateWorker(job); }))
{
    connect(FController.get(), &TComputationController::Finished, this, &TKestrova::ThreadDone);
    FColorMap->fill(0);
    setWindowTitle(QStringLiteral("Quorbit"));

    // The panel with its lowered bevel, the paint box filling it, the status line below.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setAutoFillBackground(true);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->setSpacing(0);
    PaintBox = new TPaintBoxRanged(Panel1);
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    PaintBox->setCursor(Qt::CrossCursor);
    // The image fills the box and needs two pixels on each axis to have a scale.
    PaintBox->setMinimumSize(3, 3);
    PaintBox->setContextMenuPolicy(Qt::CustomContextMenu);
    panelLayout->addWidget(PaintBox);
    layout->addWidget(Panel1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    CreateMenus();

    // 1. Colour shift, preview. (QRandomGenerator::global() is seeded by the system.)
    FColorShift = 0;
    FPreview = false;
    // 2. The computation's settings: the frame's scan mode, the limit and the arithmetic.
    FScanMode = FHost ? FHost->DefaultScanMode() : smDefault;
    FEpsilon = 1.0E-5L;
    FView.Arithmetic = arFixed32;
    FDragging = false;
    FView.MaxIter = 100;
    // 3. The default plane window on the paint box's current size.
    QString sizeProblem;
    resize(PreferredWindowSize(&sizeProblem));
    layout->activate();
    panelLayout->activate();
    FView.SetWindow(DefaultPlaneWindow);
    MapView();
    // 4. An empty image in the panel's colour, the paint box's size. It is shown stretched over
    // the box, so a large window starts with a small one: its picture is made at its first
    // computation, away from the GUI thread (document/ImagePreparation.h).
    FImage = std::make_unique<TBitmapRanged>();
    if (std::int64_t(PaintBox->width()) * std::int64_t(PaintBox->height()) >= LargeImagePixels)
        FImage->SetSize(16, 16);
    else
        FImage->SetSize(PaintBox->width(), PaintBox->height());
    FIndices.Reset(FImage->Width(), FImage->Height());
    FImage->Image().fill(Panel1->palette().color(QPalette::Window));
    // 5. The whole box (right and bottom exclusive): an image at the window's resolution is
    // shown pixel for pixel, up to the last column and row.
    FDrawRect = {0, 0, PaintBox->width(), PaintBox->height()};
    FSkipStep = 20;
    FWindowResolution = true;
    FImageRect = FDrawRect;
    PaintBox->update();
    // 6. An empty palette laid out for the iteration limit.
    ResetColorBarsData(FView.Palette);
    FView.Palette.MaxIter = FView.MaxIter;
    // 7. The first computation is recorded in the view history; the window takes the preferred size.
    FStoreView = true;
    SetPreferences();
    // 8. The recent-files entries of "&Fichier" are registered by the frame's recent-files
    // list once it exists.

    // The box's painting covers all of it: the panel is not painted under it first.
    PaintBox->setAttribute(Qt::WA_OpaquePaintEvent);
    PaintBox->OnPaint = [this](QPainter& painter) {
        // While a pan drag runs the picture follows the pointer. Only what the picture leaves
        // uncovered is filled with the panel's colour (the picture is opaque).
        const QRect picture = ToQRect(FDrawRect).translated(PictureOffset());
        const QImage& image = FImage->Image();
        const QRegion around = image.isNull() || image.hasAlphaChannel()
                                   ? QRegion(PaintBox->rect())
                                   : QRegion(PaintBox->rect()).subtracted(QRegion(picture));
        for (const QRect& r : around)
            painter.fillRect(r, Panel1->palette().color(QPalette::Window));
        painter.drawImage(picture, image);
        if (FZoomBandShown) {
            // The band in white under black dashes: visible over any colour of the image.
            TIntRect band = FZoomRect;
            NormalizeRect(band);
            const QRect r(QPoint(band.Left, band.Top), QPoint(band.Right, band.Bottom));
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Qt::white, 1, Qt::SolidLine));
            painter.drawRect(r);
            painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
            painter.drawRect(r);
        }
    };
    connect(PaintBox, &TPaintBoxRanged::MouseMove, this, [this](QMouseEvent* e) {
        ShowMousePos(e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y());
    });
    connect(PaintBox, &TPaintBoxRanged::MouseDown, this, [this](QMouseEvent* e) {
        PaintBoxMouseDown(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
    });
    connect(PaintBox, &TPaintBoxRanged::MouseUp, this, [this](QMouseEvent*) { PaintBoxMouseUp(); });
    connect(PaintBox, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // During a band the right button's release ends the band; no menu comes in between.
        if (!FDragging)
            PopupMenu1->popup(PaintBox->mapToGlobal(pos));
    });
    PaintBox->installEventFilter(this);
    // Said once the document is whole.
    if (!sizeProblem.isEmpty())
        MessageDlg(sizeProblem, mtWarning, mbOK);
}

TKestrova::~TKestrova()
{
    // A document destroyed without its close query still ends its worker cleanly; its end is
    // not handled any more (nothing is reported from a document that is going away).
    FController->Abandon();
}

QList<QMenu*> TKestrova::Menus() const
{
    return {Fichier, Edition1, Calculer1, Vue1};
}

QString TKestrova::Caption() const
{
    return windowTitle();
}

void TKestrova::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void TKestrova::SetWindow(const TPlaneWindow& window)
{
    FView.SetWindow(window);
    MapView();
}

void TKestrova::SetPreciseWindow(const std::shared_ptr<const TPreciseWindow>& window)
{
    if (!window)
        return;
    FView.SetPrecise(window);
    MapView();
}

void TKestrova::MapView()
{
    PaintBox->Mapping() = FView.Mapping(PaintBox->width(), PaintBox->height());
}

QMdiSubWindow* TKestrova::SubWindow() const
{
    // Not FSubWindow.data(): in its last events a sub-window being destroyed is only a QWidget,
    // and the typed pointer would downcast it. The cast through the parent says null then.
    return FSubWindow.isNull() ? nullptr : qobject_cast<QMdiSubWindow*>(parentWidget());
}

bool TKestrova::ThreadRunning() const
{
    return FController->Running();
}

TCalculatorThread* TKestrova::Thread() const
{
    return FController->Worker();
}

QString TKestrova::StatusLineText() const
{
    return StatusBar1->currentMessage();
}

void TKestrova::SetPreferences()
{
    const QSize size = PreferredWindowSize();
    QMdiSubWindow* sub = SubWindow();
    if (!sub) {
        resize(size);
        return;
    }
    // A maximised or minimised window keeps its shape: resizing it would leave it frameless at
    // the new size while it still counts as maximised. It takes the size when first shown normal.
    if (sub->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
        return;
    sub->resize(size);
    FSizeApplied = true;
}

// ---- Closing ---------------------------------------------------------------------------------

bool TKestrova::CanClose()
{
    if (FInsideClose)
        return false;
    if (FCloseAgreed)
        return true;
    FInsideClose = true;
    bool allowed = true;
    if (FModified) {
        const int answer = MessageDlg(QStringLiteral("Voulez vous enregistrer les paramètres de ") +
                                          Caption() + QStringLiteral(" ?"),
                                      mtConfirmation, mbYes | mbNo | mbCancel);
        if (answer == mrYes)
            // Closing after a save that did not happen would lose the parameters.
            allowed = Enregistrerlesparamtressous1Click();
        else
            allowed = answer == mrNo;
    }
    if (allowed) {
        StopComputing();
        // The close that follows at once asks nothing again; a close that does not follow
        // (another document refused) leaves the next one to ask anew.
        FCloseAgreed = true;
        QTimer::singleShot(0, this, [this] { FCloseAgreed = false; });
        if (FHost)
            FHost->ChildClosing(this);
    }
    FInsideClose = false;
    return allowed;
}

void TKestrova::closeEvent(QCloseEvent* event)
{
    if (CanClose())
        event->accept();
    else
        event->ignore();
}

// ---- Display -------------------------------------------------------------------------------

Qt::WindowStates TKestrova::DisplayState() const
{
    // While the MDI area lays a maximised sub-window out again (a resize of the frame, scroll
    // bars coming or going) its state reads as normal for a moment; the state last reported
    // is the one the user sees.
    if (!FSubWindow.isNull())
        return FShownState;
    return window()->windowState();
}

void TKestrova::Status(const QString& text)
{
    FLastStatus = text;
    const Qt::WindowStates state = DisplayState();
    if (state & Qt::WindowMinimized)
        return;
    if (state & Qt::WindowMaximized) {
        if (FHost)
            FHost->SetFramePanelText(1, text);
        return;
    }
    StatusBar1->showMessage(text);
}

void TKestrova::FormResize()
{
    StatusBar1->setVisible(!(DisplayState() & Qt::WindowMaximized));
    FDrawRect = {0, 0, PaintBox->width(), PaintBox->height()};
    MapView();
}

void TKestrova::SettleLayout()
{
    // The box the image is really shown in: a document just maximised (or restored) hides (or
    // shows) its status line, and the layouts take that in only at their next event. The window
    // is equalised on the paint box and the image computed at its size, so both wait for it.
    StatusBar1->setVisible(!(DisplayState() & Qt::WindowMaximized));
    if (QMdiSubWindow* sub = SubWindow(); sub && sub->layout())
        sub->layout()->activate();
    layout()->activate();
    Panel1->layout()->activate();
}

void TKestrova::FormActivate()
{
    if (FHost)
        FHost->ChildActivated(this);
}

void TKestrova::ShowMousePos(Qt::KeyboardModifiers, int x, int y)
{
    const QChar separator = QLocale().decimalPoint().at(0);
    // Positions outside the box (a drag past its edges) are held to the pixel grid's range.
    const auto px = std::uint16_t(std::clamp(x, 0, 65535));
    const auto py = std::uint16_t(std::clamp(y, 0, 65535));
    QString text =
        QStringLiteral("x=") + NumberText::FormatMouseCoord(PaintBox->PixelToPlaneX(px), separator) +
        QStringLiteral("  y=") + NumberText::FormatMouseCoord(PaintBox->PixelToPlaneY(py), separator);
    // A deep view: the point with the digits that tell its pixels apart.
    if (const std::shared_ptr<const TPreciseWindow> precise = PreciseWindow(); precise && precise->IsDeep())
        text = DeepMouseText(*precise, px, py, PaintBox->width(), PaintBox->height(), separator);
    if (FHost)
        FHost->SetFramePanelText(0, text);
    if (FDragging) {
        DrawZoomRect();
        FZoomRect.Right = ClampToBox(x, PaintBox->width());
        FZoomRect.Bottom = ClampToBox(y, PaintBox->height());
        DrawZoomRect();
    }
}

void TKestrova::Copier1Click()
{
    QGuiApplication::clipboard()->setImage(FImage->Image());
}

void TKestrova::aperu1Click()
{
    FPreview = !FPreview;
    Aperuavantcalcul1->setChecked(FPreview);
}

void TKestrova::ShowColors()
{
    EditDocumentColors(*this);
}

bool TKestrova::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        AttachToSubWindow(qobject_cast<QMdiSubWindow*>(parentWidget()));
    return QWidget::event(event);
}

bool TKestrova::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PaintBox && ExploringEvent(event))
        return true;
    if (watched == PaintBox && event->type() == QEvent::Resize)
        FormResize();
    else if (event->type() == QEvent::Show && !FSizeApplied && watched == SubWindow())
        SetPreferences();
    return QWidget::eventFilter(watched, event);
}

void TKestrova::AttachToSubWindow(QMdiSubWindow* sub)
{
    if (sub == FSubWindow)
        return;
    if (FSubWindow) {
        disconnect(FSubWindow, nullptr, this, nullptr);
        FSubWindow->removeEventFilter(this);
    }
    FSubWindow = sub;
    if (!sub)
        return;
    FShownState = sub->windowState();
    connect(sub, &QMdiSubWindow::windowStateChanged, this, &TKestrova::SubWindowStateChanged);
    // The MDI area sizes a new sub-window from its contents; the preferred outer size is given
    // when it is first shown.
    sub->installEventFilter(this);
}

void TKestrova::SubWindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState)
{
    FShownState = newState;
    if ((newState & Qt::WindowActive) && !(oldState & Qt::WindowActive))
        FormActivate();
    const Qt::WindowStates shape = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    if ((oldState & shape) != (newState & shape)) {
        // A window first shown maximised takes its preferred size when it is first restored.
        if (!FSizeApplied && !(newState & shape))
            SetPreferences();
        FormResize();
        // The last status moves to where the new state shows it; the frame's panel keeps no
        // text of a document that is no longer maximised there.
        if ((oldState & Qt::WindowMaximized) && !(newState & Qt::WindowMaximized) && FHost)
            FHost->SetFramePanelText(1, QString());
        if (!(newState & Qt::WindowMinimized))
            Status(FLastStatus);
    }
}
