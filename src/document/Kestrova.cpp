#include "document/Kestrova.h"

#include "base/FileAccess.h"
#include "base/MessageService.h"
#include "base/NumberText.h"
#include "base/Prefs.h"
#include "document/ChangePlan.h"
#include "document/ColorCycle.h"
#include "document/Computation.h"
#include "document/DeepView.h"
#include "document/DocumentColors.h"
#include "document/DocumentHost.h"
#include "document/Explorer.h"
#include "document/HistoryView.h"
#include "document/ParamDialog2.h"
#include "document/ParamFile.h"
#include "document/ViewGeometry.h"
#include "document/ViewPreview.h"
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
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <new>

namespace {

const QString AbsolutePriorityWarning =
    QStringLiteral("Si vous donnez la priorité absolue,\rle calcul passera avant tous les autres programmes, "
                   "qui pourront répondre lentement jusqu'à sa fin.\r\rVoulez vous continuer ?");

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

QAction* AddItem(QMenu* menu, const QString& caption, const QKeySequence& shortcut = QKeySequence(),
                 bool enabled = true)
{
    QAction* action = menu->addAction(caption);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    action->setEnabled(enabled);
    return action;
}

} // namespace

std::int64_t DocumentAllocationBytes(int width, int height, std::int64_t oldPixels)
{
    const std::int64_t pixels = std::int64_t(std::max(width, 0)) * std::int64_t(std::max(height, 0));
    if (pixels >= (std::int64_t(1) << 36))
        return std::int64_t(1) << 40; // refused whatever the machine
    return pixels * (4 + 2) + oldPixels * (4 + 2);
}

TKestrova::TKestrova(TDocumentHost* host, QWidget* parent)
    : QWidget(parent), FHost(host), FColorMap(std::make_unique<TColorMap>())
{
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
    FArithmetic = arFixed32;
    FDragging = false;
    FMaxIter = 100;
    // 3. The default plane window on the paint box's current size.
    QString sizeProblem;
    resize(PreferredWindowSize(&sizeProblem));
    layout->activate();
    panelLayout->activate();
    PaintBox->SetWindow(DefaultPlaneWindow);
    // 4. An empty image in the panel's colour, the paint box's size.
    FImage = std::make_unique<TBitmapRanged>();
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
    ResetColorBarsData(FPalette);
    FPalette.MaxIter = FMaxIter;
    // 7. The first computation is recorded in the view history; the window takes the preferred size.
    FStoreView = true;
    SetPreferences();
    // 8. The recent-files entries of "&Fichier" are registered by the frame's recent-files
    // list once it exists.

    PaintBox->OnPaint = [this](QPainter& painter) {
        painter.fillRect(PaintBox->rect(), Panel1->palette().color(QPalette::Window));
        // While a pan drag runs the picture follows the pointer.
        painter.drawImage(
            ToQRect(FDrawRect).translated(FExplorer->Panning() ? FExplorer->PanOffset() : QPoint()),
            FImage->Image());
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
    FExplorer = new TExplorer(this);
    PaintBox->installEventFilter(this);
    // Said once the document is whole.
    if (!sizeProblem.isEmpty())
        MessageDlg(sizeProblem, mtWarning, mbOK);
}

TKestrova::~TKestrova()
{
    // A document destroyed without its close query still ends its worker cleanly; its end is
    // not handled any more (nothing is reported from a document that is going away).
    if (FThreadRunning && FThread) {
        disconnect(FThread, nullptr, this, nullptr);
        if (FThread->Suspended())
            FThread->Resume();
        WaitForThread();
        FThread->wait();
        delete FThread;
        FThread = nullptr;
    }
}

void TKestrova::CreateMenus()
{
    Fichier = new QMenu(QStringLiteral("&Fichier"), this);
    Paramtrespardfaut2 = AddItem(Fichier, QStringLiteral("Paramètres par défaut"));
    Nouvellefentre1 = AddItem(Fichier, QStringLiteral("Ouvrir..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    Fichier->addSeparator(); // N1
    Enregistrerlesparamtressous1 = AddItem(Fichier, QStringLiteral("Enregistrer les paramètres sous..."));
    Enregistrerlimagesous1 = AddItem(Fichier, QStringLiteral("Enregistrer l'image sous..."));
    Fichier->addSeparator(); // N8
    Prferences1 = AddItem(Fichier, QStringLiteral("Préferences..."));
    Miseenpage1 = AddItem(Fichier, QStringLiteral("Mise en page..."), {}, false);
    Configurerlimpression1 = AddItem(Fichier, QStringLiteral("Configurer l'impression..."));
    Imprimer1 = AddItem(Fichier, QStringLiteral("Imprimer..."), {}, false);
    Fichier->addSeparator(); // N9
    Quitter1 = AddItem(Fichier, QStringLiteral("Quitter"), QKeySequence(Qt::ALT | Qt::Key_F4));

    Edition1 = new QMenu(QStringLiteral("&Edition"), this);
    Copier1 = AddItem(Edition1, QStringLiteral("Copier l'image"), QKeySequence(Qt::CTRL | Qt::Key_C));
    Dupliquerfentre1 =
        AddItem(Edition1, QStringLiteral("Dupliquer fenêtre"), QKeySequence(Qt::CTRL | Qt::Key_D));

    Calculer1 = new QMenu(QStringLiteral("&Calcul"), this);
    Lancerlecalcul1 = AddItem(Calculer1, QStringLiteral("Lancer/arrêter le calcul"));
    Pause1 = AddItem(Calculer1, QStringLiteral("Pause/Reprise"));
    Aperuavantcalcul1 = AddItem(Calculer1, QStringLiteral("Aperçu avant calcul"));
    Aperuavantcalcul1->setCheckable(true);
    Priorit1 = Calculer1->addMenu(QStringLiteral("Priorité"));
    Priorit1->setEnabled(false);
    PriorityGroup = new QActionGroup(this);
    PriorityGroup->setExclusive(true);
    const struct {
        QAction** item;
        const char* caption;
        TThreadPriority level;
    } priorities[] = {{&Tchedefond1, "Tâche de fond", tpIdle},
                      {&Basse1, "Basse", tpLowest},
                      {&Normale1, "Normale", tpNormal},
                      {&Haute1, "Haute", tpHighest},
                      {&Absolue1, "Absolue", tpTimeCritical}};
    for (const auto& p : priorities) {
        QAction* item = AddItem(Priorit1, QString::fromUtf8(p.caption));
        item->setCheckable(true);
        PriorityGroup->addAction(item);
        const int level = p.level;
        connect(item, &QAction::triggered, this, [this, level] { SetPriorityItem(level); });
        *p.item = item;
    }
    Normale1->setChecked(true);
    Calculer1->addSeparator(); // N2
    ParamtresCalcul = AddItem(Calculer1, QStringLiteral("Options..."), QKeySequence(Qt::Key_F6));
    Statistiques1 = AddItem(Calculer1, QStringLiteral("Statistiques..."), QKeySequence(Qt::Key_F9), false);

    Vue1 = new QMenu(QStringLiteral("&Image"), this);
    Zoom1 = Vue1->addMenu(QStringLiteral("Zoom"));
    Zoom111 = AddItem(Zoom1, QStringLiteral("Zoom 1:1"), {}, false);
    Nondforme1 = AddItem(Zoom1, QStringLiteral("Sans déformation"), {}, false);
    Nondforme1->setStatusTip(QStringLiteral("Ne déforme pas l'image"));
    Nondforme1->setToolTip(QStringLiteral("Ne déforme pas l'image"));
    Slectionner1 = AddItem(Vue1, QStringLiteral("Sélectionner vue..."), QKeySequence(Qt::Key_F8), false);
    Couleurs1 = AddItem(Vue1, QStringLiteral("Couleurs..."), QKeySequence(Qt::Key_F5));
    Cycledescouleurs1 = AddItem(Vue1, QStringLiteral("Cycle des couleurs"), QKeySequence(Qt::Key_F7), false);
    FColorCycler = new TColorCycler(*this, Cycledescouleurs1);
    CreateExploringItems();

    PopupMenu1 = new QMenu(this);
    Copierlimage1 = AddItem(PopupMenu1, QStringLiteral("Copier l'image"), QKeySequence(Qt::CTRL | Qt::Key_C));
    PopupMenu1->addSeparator(); // N6
    LancerArrter1 = AddItem(PopupMenu1, QStringLiteral("Lancer/Arrêter"));
    PauseUnpause1 = AddItem(PopupMenu1, QStringLiteral("Pause/Unpause"));

    // Frame commands.
    connect(Paramtrespardfaut2, &QAction::triggered, this, [this] {
        if (FHost)
            FHost->DefaultParamsCommand();
    });
    connect(Nouvellefentre1, &QAction::triggered, this, [this] {
        if (FHost)
            FHost->OpenParamFileCommand();
    });
    connect(Prferences1, &QAction::triggered, this, [this] {
        if (FHost)
            FHost->PreferencesCommand();
    });
    connect(Quitter1, &QAction::triggered, this, [this] {
        if (FHost)
            FHost->QuitCommand();
    });
    connect(Dupliquerfentre1, &QAction::triggered, this, [this] {
        if (FHost)
            FHost->DuplicateCommand();
    });
    // The document's own commands.
    connect(Enregistrerlesparamtressous1, &QAction::triggered, this,
            [this] { Enregistrerlesparamtressous1Click(); });
    connect(Enregistrerlimagesous1, &QAction::triggered, this, [this] { Enregistrerlimagesous1Click(); });
    connect(Miseenpage1, &QAction::triggered, this, [this] { PageSetup(); });
    connect(Configurerlimpression1, &QAction::triggered, this, [this] { Configurerlimpression1Click(); });
    connect(Imprimer1, &QAction::triggered, this, [this] { Imprimer1Click(); });
    connect(Statistiques1, &QAction::triggered, this, [this] { ShowStatistics(); });
    connect(Copier1, &QAction::triggered, this, [this] { Copier1Click(); });
    connect(Copierlimage1, &QAction::triggered, this, [this] { Copier1Click(); });
    connect(Lancerlecalcul1, &QAction::triggered, this, [this] { Compute(); });
    connect(LancerArrter1, &QAction::triggered, this, [this] { Compute(); });
    connect(Pause1, &QAction::triggered, this, [this] { PauseResume(); });
    connect(PauseUnpause1, &QAction::triggered, this, [this] { PauseResume(); });
    connect(Aperuavantcalcul1, &QAction::triggered, this, [this] { aperu1Click(); });
    connect(ParamtresCalcul, &QAction::triggered, this, [this] { EditOptions(); });
    connect(Zoom111, &QAction::triggered, this, [this] { zoom11Click(); });
    connect(Nondforme1, &QAction::triggered, this, [this] { SansDeformationClick(); });
    connect(Slectionner1, &QAction::triggered, this, [this] { ShowHistory(); });
    connect(Couleurs1, &QAction::triggered, this, [this] { ShowColors(); });
    connect(Cycledescouleurs1, &QAction::triggered, this, [this] { FColorCycler->Toggle(); });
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

TPlaneWindow TKestrova::Window() const
{
    return PaintBox->Window();
}

void TKestrova::SetWindow(const TPlaneWindow& window)
{
    PaintBox->SetWindow(window);
}

std::shared_ptr<const TPreciseWindow> TKestrova::PreciseWindow() const
{
    return PreciseFor(PaintBox->Window(), FPrecise);
}

void TKestrova::SetPreciseWindow(const std::shared_ptr<const TPreciseWindow>& window)
{
    if (!window)
        return;
    FPrecise = window;
    PaintBox->SetWindow(window->Nearest());
    // Factors from every digit: the 80-bit bounds of a deep view may coincide.
    PaintBox->Mapping() = window->Mapping(PaintBox->width(), PaintBox->height());
}

QMdiSubWindow* TKestrova::SubWindow() const
{
    // Not FSubWindow.data(): in its last events a sub-window being destroyed is only a QWidget,
    // and the typed pointer would downcast it. The cast through the parent says null then.
    return FSubWindow.isNull() ? nullptr : qobject_cast<QMdiSubWindow*>(parentWidget());
}

QString TKestrova::StatusLineText() const
{
    return StatusBar1->currentMessage();
}

// ---- Computation control ------------------------------------------------------------------

void TKestrova::Compute()
{
    if (FComputing) {
        StopComputing();
        return;
    }
    SettleLayout();
    // Refuse, before anything changes, an image the machine cannot hold.
    const TIntRect imageRect = FWindowResolution ? FDrawRect : FImageRect;
    QString sizeMessage;
    if (!CheckImageSize(
            imageRect.Right, imageRect.Bottom, &sizeMessage,
            DocumentAllocationBytes(imageRect.Right, imageRect.Bottom,
                                    std::int64_t(FImage->Width()) * std::int64_t(FImage->Height())))) {
        MessageDlg(sizeMessage, mtError, mbOK);
        return;
    }

    // The computation of the document's parameters: the plane window gets equal scales on
    // the paint box, the image its mapping of that window (the window is kept for a refusal).
    const TPlaneWindow window = PaintBox->Window();
    const std::shared_ptr<const TPreciseWindow> precise = PreciseWindow();
    const TComputationRequest request = ComputationRequest(imageRect);
    TComputation computation = BuildComputation(request);
    PaintBox->SetWindow(computation.Window);
    SetPreciseWindow(computation.Precise);
    // The old picture shows until the worker overwrites it: stretched to the paint box and
    // back when the image changes size, as it is when the size stays.
    const bool sameSize = FImage->Width() == imageRect.Right && FImage->Height() == imageRect.Bottom;
    const QImage previous = sameSize ? QImage()
                                     : FImage->Image().scaled(PaintBox->width(), PaintBox->height(),
                                                              Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!FImage->SetSize(imageRect.Right, imageRect.Bottom)) {
        PaintBox->SetWindow(window);
        SetPreciseWindow(precise);
        MessageDlg(ImageTooLargeMessage(imageRect.Right, imageRect.Bottom), mtError, mbOK);
        return;
    }
    FImageRect = imageRect;
    // A view of the same size shows at once the old picture moved and scaled to it.
    if (sameSize)
        ShowMovedPicture(computation.Mapping);
    FImage->Window() = computation.Window;
    if (request.Mapping)
        FImage->Mapping() = computation.Mapping; // a moved view keeps its factors to the last bit
    else
        FImage->UpdateMapping();
    if (!sameSize) {
        QPainter painter(&FImage->Image());
        painter.drawImage(QRect(0, 0, FImageRect.Right, FImageRect.Bottom), previous);
    }
    // The indices go with the picture: the old ones, stretched, until the worker draws.
    if (FIndices.Width() != FImage->Width() || FIndices.Height() != FImage->Height())
        FIndices = FIndices.Scaled(FImage->Width(), FImage->Height());

    FArithmetic = ApplyArithmeticCheck(computation.Check, FArithmetic);
    computation.SetArithmetic(FArithmetic);

    // The document counts as computing only once its worker exists.
    TCalculatorThread* thread = nullptr;
    QString failure;
    try {
        thread = CreateWorker(*computation.Job);
    } catch (const std::bad_alloc&) {
        failure = FileAccess::NoMemoryReason();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    if (!thread) {
        RepaintDocument();
        MessageDlg(QStringLiteral("Le calcul n'a pas pu démarrer (%1).")
                       .arg(failure.isEmpty() ? QStringLiteral("erreur inconnue") : failure),
                   mtError, mbOK);
        return;
    }
    FComputing = true;
    FColorSource.Valid = false;
    FThreadRunning = true;

    FComputedView = {FImage->Window(), FMaxIter, FPalette, computation.Precise};
    FThread = thread;
    // The end is handled on the GUI thread, after the worker's last synchronised call.
    connect(FThread, &QThread::finished, this, &TKestrova::ThreadDone, Qt::QueuedConnection);
    if (!FThread->Start()) {
        FThreadRunning = false;
        FComputing = false;
        delete FThread;
        FThread = nullptr;
        Status(QStringLiteral("Calcul impossible"));
        if (FHost)
            FHost->UpdateButtons();
        MessageDlg(QStringLiteral("Impossible de démarrer le calcul : le système ne peut pas créer de thread "
                                  "(mémoire insuffisante)."),
                   mtError, mbOK);
        return;
    }

    Priorit1->setEnabled(true);
    CheckPriorityItem();
    if (FHost)
        FHost->UpdateButtons();
}

TCalculatorThread* TKestrova::CreateWorker(const TCalcJob& job)
{
    return new TCalculatorThread(this, job);
}

TComputationRequest TKestrova::ComputationRequest(const TIntRect& imageRect) const
{
    TComputationRequest r;
    r.Window = PaintBox->Window();
    r.Precise = PreciseWindow();
    r.ViewWidth = PaintBox->width();
    r.ViewHeight = PaintBox->height();
    r.Width = imageRect.Right;
    r.Height = imageRect.Bottom;
    r.MaxIter = FMaxIter;
    r.Palette = FPalette;
    r.ColorMap = FColorMap.get();
    r.Arithmetic = FArithmetic;
    r.AutomaticArithmetic = PrefAutoArithmetic;
    r.ScanMode = FScanMode;
    r.Preview = FPreview;
    r.ColorShift = FColorShift;
    if (FMotion && FMotion->Mapping.FWindow == r.Window && FMotion->Width == r.Width &&
        FMotion->Height == r.Height && !r.Precise)
        r.Mapping = FMotion->Mapping;
    return r;
}

void TKestrova::ThreadDone()
{
    if (!FThreadRunning || sender() != FThread)
        return;
    Priorit1->setEnabled(false);
    FThreadRunning = false;
    if (FReplacing) {
        // Stopped for a newer view: nothing of it is kept; the newer view is computed now.
        FReplacing = false;
        FComputing = false;
        FThread->deleteLater();
        FThread = nullptr;
        ++FThreadDoneCount;
        Compute();
        return;
    }
    RepaintDocument();
    FStatistics.EndTime = DateTime::Time();
    if (!FThread->Failed() && !FThread->StopRequested())
        FCompleted = TCompletedView{FImage->Mapping(), FImage->Width(), FImage->Height(),
                                    FThread->Job().MaxIter, FThread->Job().Arithmetic};
    else
        FCompleted.reset();
    // A view of a run of notches or keys is recorded once the run is over.
    if (FStoreView && FExplorer->RunOpen())
        FExplorer->DeferRecord();
    else if (FStoreView)
        HistoryViewForm()->AddView(this);
    EnableResultCommands();
    FStoreView = true;
    Status(QStringLiteral("Terminé."));
    FComputing = false;

    const QString error = FThread->ErrorMessage();
    FColorSource = {true, FThread->Job().MaxIter, FStatistics.LowestBorderCount};
    FThread->deleteLater();
    FThread = nullptr;
    ++FThreadDoneCount;

    if (FHost)
        FHost->UpdateButtons();
    HasFinished();
    if (!error.isEmpty())
        MessageDlg(error, mtError, mbOK);
    emit ComputationFinished();
}

void TKestrova::StopComputing()
{
    if (!FThreadRunning)
        return;
    if (FThread->Suspended())
        FThread->Resume();
    const unsigned handledBefore = FThreadDoneCount;
    WaitForThread();
    // When the end was handled during the wait, its "Terminé." stays.
    if (FThreadDoneCount == handledBefore)
        Status(QStringLiteral("Calul interrompu"));
}

void TKestrova::WaitForThread()
{
    if (!FThreadRunning)
        return;
    const unsigned handledBefore = FThreadDoneCount;
    TCalculatorThread* thread = FThread;
    thread->RequestStop();
    // A short timer keeps the wait below responsive even when no other event arrives.
    QTimer tick;
    tick.start(20);
    // The worker object is released by ThreadDone: once that ran, it is not read again.
    while (FThreadDoneCount == handledBefore && !thread->Done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TKestrova::PauseResume()
{
    if (!FComputing || !FThreadRunning)
        return;
    if (FThread->Suspended()) {
        RepaintDocument();
        FThread->Resume();
        FThread->SetStatus(QStringLiteral("Reprise du calcul"));
    } else {
        FThread->Suspend();
        FThread->SetStatus(QStringLiteral("Suspendu"));
    }
}

void TKestrova::SetPriorityItem(int level)
{
    if (!FThreadRunning)
        return;
    const bool asked =
        level != tpTimeCritical || MessageDlg(AbsolutePriorityWarning, mtWarning, mbOK | mbCancel) == mrOk;
    QString refusal;
    // A level the system refuses leaves the worker at the one it has; the menu shows that one.
    if (asked && !FThread->SetPriorityLevel(TThreadPriority(level), &refusal)) {
        CheckPriorityItem();
        MessageDlg(refusal, mtWarning, mbOK);
    }
    CheckPriorityItem();
}

void TKestrova::CheckPriorityItem()
{
    if (!FThreadRunning)
        return;
    switch (FThread->PriorityLevel()) {
    case tpIdle:
        Tchedefond1->setChecked(true);
        break;
    case tpLowest:
        Basse1->setChecked(true);
        break;
    case tpNormal:
        Normale1->setChecked(true);
        break;
    case tpHighest:
        Haute1->setChecked(true);
        break;
    case tpTimeCritical:
        Absolue1->setChecked(true);
        break;
    default:
        break; // the levels without an item
    }
}

void TKestrova::EnableResultCommands()
{
    FHasResult = true;
    // The commands that need a finished image: the report, zoom 1:1, undistort, view
    // selection, page setup and printing. Each joins this list when it is built; until then it
    // stays disabled.
    const QList<QAction*> built{Zoom111,     Nondforme1, Slectionner1,     Statistiques1,
                                Miseenpage1, Imprimer1,  Cycledescouleurs1};
    for (QAction* action : built)
        action->setEnabled(true);
}

void TKestrova::HasFinished()
{
    if (PrefBeep)
        QApplication::beep();
    if (PrefShowStatistics)
        ShowStatistics();
}

void TKestrova::Changed()
{
    BuildColorMap(FPalette, *FColorMap);
    const TChangePlan plan = PlanChange(PrefNormalize, PrefAutoCompute, FComputing);
    SettleLayout();
    if (plan.Equalize) {
        if (const std::shared_ptr<const TPreciseWindow> precise = PreciseWindow()) {
            auto equalised = std::make_shared<TPreciseWindow>(*precise);
            equalised->Equalize(PaintBox->width(), PaintBox->height());
            SetPreciseWindow(equalised);
        } else {
            PaintBox->EqualizeWindow();
        }
    }
    if (plan.StopComputation)
        StopComputing();
    else if (plan.StartComputation)
        Compute();
    FModified = true;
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

// ---- Exploring -------------------------------------------------------------------------------

void TKestrova::PaintBoxMouseDown(Qt::MouseButton button, int x, int y)
{
    if (!StartsZoomBand(button) || FDragging)
        return;
    FDragging = true;
    const int px = ClampToBox(x, PaintBox->width()), py = ClampToBox(y, PaintBox->height());
    FZoomRect = {px, py, px, py};
    DrawZoomRect();
}

void TKestrova::PaintBoxMouseUp()
{
    if (!FDragging)
        return;
    DrawZoomRect(); // erases the band
    // Mapped with the mapping in force before the change; a band without width or height
    // (a click) has no window and asks nothing.
    std::optional<TPlaneWindow> window = ZoomWindow(PaintBox->Mapping(), FZoomRect);
    // A band that leads deeper than the 80-bit window holds, or one in a view held with every
    // digit: the window with every digit.
    std::shared_ptr<TPreciseWindow> deep;
    if (window) {
        std::optional<TPreciseWindow> precise = PreciseZoomWindow(
            PreciseOrExact(PaintBox->Window(), FPrecise), PaintBox->width(), PaintBox->height(), FZoomRect);
        if (precise && (precise->IsDeep() || PreciseWindow())) {
            if (BeyondDepthLimit(*precise)) {
                FDragging = false;
                RepaintDocument();
                MessageDlg(DepthLimitMessage(), mtInformation, mbOK);
                return;
            }
            deep = std::make_shared<TPreciseWindow>(std::move(*precise));
            window = deep->Nearest();
        }
    }
    // "Zoomer sans confirmation": the band applies at once with the dialog's last choices.
    if (!window || (!PrefZoomWithoutConfirm && RunModal(ZoomDialogForm()) != mrOk)) {
        FDragging = false;
        RepaintDocument();
        return;
    }
    NormalizeRect(FZoomRect);
    PaintBox->SetWindow(*window);
    SetPreciseWindow(deep);
    FDragging = false;
    FStoreView = ZoomDialogForm()->StoreViewCheckBox->isChecked();
    Changed();
}

void TKestrova::DrawZoomRect()
{
    FZoomBandShown = !FZoomBandShown;
    PaintBox->update();
}

namespace {
// The window that holds the document on the screen (its MDI sub-window, or the document). A
// maximised or minimised one is put back to its normal state, and laid out at once, before its
// sizes are read for a resize.
QWidget* ShowNormalLaidOut(TKestrova* doc)
{
    QWidget* outer = doc->SubWindow() ? static_cast<QWidget*>(doc->SubWindow()) : doc;
    if (outer->isMaximized() || outer->isMinimized()) {
        outer->showNormal();
        if (doc->layout())
            doc->layout()->activate();
    }
    return outer;
}
} // namespace

void TKestrova::ResizeWindowTo(int w, int h)
{
    ShowNormalLaidOut(this)->resize(w, h);
    PaintBox->UpdateMapping();
}

void TKestrova::ResizeWindow(int dw, int dh)
{
    const QWidget* outer = ShowNormalLaidOut(this);
    ResizeWindowTo(outer->width() + dw, outer->height() + dh);
}

void TKestrova::zoom11Click()
{
    ShowNormalLaidOut(this);
    const TSizeDelta d =
        OneToOneDelta(FImage->Width(), FImage->Height(), PaintBox->width(), PaintBox->height());
    ResizeWindow(d.DW, d.DH);
}

void TKestrova::NotSqueezed()
{
    ShowNormalLaidOut(this);
    const TSizeDelta d = NotSqueezedDelta(FImageRect, PaintBox->width(), PaintBox->height());
    ResizeWindow(d.DW, d.DH);
}

void TKestrova::ShowHistory()
{
    THistoryView* view = HistoryViewForm();
    if (view->History().Count() == 0)
        return;
    const int result = view->Execute();
    // Closing may have moved the history's position.
    if (FHost)
        FHost->UpdateButtons();
    if (result == mrOk)
        view->ApplyShown(this);
}

void TKestrova::EditOptions()
{
    TParamDialog2* dialog = ParamDialog2Form();
    // 1. The window is restored from this copy when the dialog is cancelled.
    const TPlaneWindow saved = PaintBox->Window();
    const std::shared_ptr<const TPreciseWindow> precise = PreciseWindow();
    dialog->FPaintBox = PaintBox;
    // 2. The dialog shows the document's settings.
    dialog->MaxIterSpinEdit->setValue(FMaxIter);
    dialog->EpsilonEdit->SetValue(FEpsilon);
    dialog->SetEdgeWindow(saved);
    dialog->FPrecise = precise;
    dialog->ShowPreciseTexts();
    dialog->NormalResolutionRadio->setChecked(FWindowResolution);
    dialog->UserResolutionRadio->setChecked(!FWindowResolution);
    dialog->WidthEdit->SetValue(FImageRect.Right);
    dialog->HeightEdit->SetValue(FImageRect.Bottom);
    dialog->CalcModeCombo->setCurrentIndex(FArithmetic == arPerturbation ? TParamDialog2::PerturbationItem
                                                                         : int(FArithmetic));
    dialog->CalcModeCombo->setEnabled(!PrefAutoArithmetic);
    dialog->ScanModeCombo->setCurrentIndex(FScanMode);
    // 3. Cancelled: the window the dialog may have moved goes back.
    const int result = dialog->Execute();
    const std::shared_ptr<const TPreciseWindow> typed = dialog->TypedPrecise();
    dialog->FPrecise = nullptr;
    dialog->FPaintBox = nullptr;
    if (result != mrOk) {
        PaintBox->SetWindow(saved);
        return;
    }
    // 4. Confirmed: the document takes the dialog's settings.
    PaintBox->SetWindow(dialog->EdgeWindow());
    // A deep view keeps every digit, those typed or those it had.
    if (typed)
        SetPreciseWindow(typed);
    else if (dialog->EdgeWindow() == saved)
        SetPreciseWindow(precise);
    FEpsilon = dialog->EpsilonEdit->Value();
    FMaxIter = std::uint16_t(std::clamp(dialog->MaxIterSpinEdit->value(), 1, 65535));
    if (dialog->WidthEdit->IsValid())
        FImageRect.Right = dialog->WidthEdit->Value();
    if (dialog->HeightEdit->IsValid())
        FImageRect.Bottom = dialog->HeightEdit->Value();
    FWindowResolution = dialog->NormalResolutionRadio->isChecked();
    const int arithmetic = dialog->CalcModeCombo->currentIndex();
    if (arithmetic >= arFloat80 && arithmetic <= arFixed16)
        FArithmetic = TArithmetic(arithmetic);
    else if (arithmetic == TParamDialog2::PerturbationItem)
        FArithmetic = arPerturbation;
    const int scan = dialog->ScanModeCombo->currentIndex();
    if (scan >= smDefault && scan <= smProgressive)
        FScanMode = TScanMode(scan);
    // 5. A new limit: the palette fitted to it (after asking how) and the view recorded.
    if (FMaxIter != FPalette.MaxIter) {
        FitColorBarsData(FPalette, FMaxIter, AskFitPalette() == mrYes);
        FPalette.MaxIter = FMaxIter;
        BuildColorMap(FPalette, *FColorMap);
        FStoreView = true;
    }
    // 6. An image of its own size: the window resized so that it is shown unsqueezed.
    if (!FWindowResolution)
        NotSqueezed();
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

// ---- Parameter files ---------------------------------------------------------------------

bool TKestrova::SaveParamAs(const QString& fileName)
{
    if (!WriteParamFile(fileName, FMaxIter, PaintBox->Window(), FPalette, PreciseWindow().get())) {
        MessageDlg(QStringLiteral("Ne peut écrire dans %1").arg(fileName), mtError, mbOK);
        return false;
    }
    return true;
}

bool TKestrova::ReadParam(const QString& fileName)
{
    QString reason;
    TParamFileData data;
    try {
        data = ReadParamFile(fileName, &reason);
    } catch (const std::bad_alloc&) {
        reason = FileAccess::NoMemoryReason();
    }
    if (!reason.isEmpty()) {
        MessageDlg(QStringLiteral("Impossible de lire le fichier (%1).\r%2").arg(reason, fileName), mtError,
                   mbOK);
        return false;
    }
    if (data.Precise && BeyondDepthLimit(*data.Precise)) {
        MessageDlg(DepthLimitMessage(), mtInformation, mbOK);
        data.Precise = nullptr;
    }
    SetParams(data);
    return true;
}

void TKestrova::SetParams(const TParamFileData& data)
{
    FMaxIter = data.MaxIter;
    // The mapping follows at the caller's Changed or Compute. A window without extent on an
    // axis (equal opposite bounds) or with a bound beyond the reals has no scale: equalising it
    // would fill the window with not-a-number, which the next save would write into the file.
    // The document then keeps the default window.
    PaintBox->Window() = IsUsableWindow(data.Window) || data.Precise ? data.Window : DefaultPlaneWindow;
    FPrecise = data.Precise;
    FPalette = data.Palette;
    FPalette.MaxIter = FMaxIter;
}

bool TKestrova::Enregistrerlesparamtressous1Click()
{
    if (!SaveDialogParam) {
        SaveDialogParam =
            new QFileDialog(this, QStringLiteral("Enregistrer les paramètres"), QDir::currentPath());
        SaveDialogParam->setOption(QFileDialog::DontUseNativeDialog, true);
        SaveDialogParam->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialogParam->setFileMode(QFileDialog::AnyFile);
        SaveDialogParam->setNameFilters(
            {QStringLiteral("Fichiers texte (*.qbx)"), QStringLiteral("Tous fichiers (*.*)")});
        SaveDialogParam->setDefaultSuffix(QStringLiteral("qbx"));
        PrepareFileDialog(SaveDialogParam);
        SetHelpContext(SaveDialogParam, hcSaveParamFile); // F1: the page on saving parameters
    }
    SaveDialogParam->selectFile(Caption());
    if (RunFileDialog(SaveDialogParam) != mrOk)
        return false;
    const QStringList files = SaveDialogParam->selectedFiles();
    if (files.isEmpty())
        return false;
    const QString fileName = files.first();
    if (!SaveParamAs(fileName))
        return false;
    SetCaption(QFileInfo(fileName).fileName());
    if (FHost)
        FHost->AddRecentFile(fileName);
    return true;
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
    PaintBox->UpdateMapping();
    if (const std::shared_ptr<const TPreciseWindow> precise = PreciseWindow())
        PaintBox->Mapping() = precise->Mapping(PaintBox->width(), PaintBox->height());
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
    if (watched == PaintBox && FExplorer->PaintBoxEvent(event))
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

// ---- The worker's callbacks ---------------------------------------------------------------

void TKestrova::Synchronize(const std::function<void()>& call)
{
    if (QThread::currentThread() == thread())
        call();
    else
        QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
}

void TKestrova::DrawLine(int y, const TColor* colors, const TColorIndex* indices, int count)
{
    if (FReplacing)
        return; // a computation stopping for a newer view draws nothing more
    DrawImageLine(FImage->Image(), &FIndices, y, colors, indices, count);
}

void TKestrova::DrawBlockLine(int y, int step, const TColor* colors, const TColorIndex* indices, int count)
{
    if (FReplacing)
        return; // a computation stopping for a newer view draws nothing more
    DrawImageBlockLine(FImage->Image(), &FIndices, y, step, colors, indices, count);
}

void TKestrova::DrawBlock(int x0, int y0, int x1, int y1, const TColor* block, const TColorIndex* indices,
                          int stride)
{
    if (FReplacing)
        return;
    DrawImageBlock(FImage->Image(), &FIndices, x0, y0, x1, y1, block, indices, stride);
}

void TKestrova::DrawSquares(const TSquareRec* squares, int count, const TPixelMask* computed)
{
    if (FReplacing)
        return; // a computation stopping for a newer view draws nothing more
    DrawImageSquares(FImage->Image(), &FIndices, squares, count, computed);
}

void TKestrova::RepaintDocument()
{
    PaintBox->update();
}

void TKestrova::ShowStatus(const QString& text)
{
    Status(text);
}

int TKestrova::SkipStep() const
{
    return FSkipStep;
}

std::int64_t TKestrova::PixelCount() const
{
    return std::int64_t(FImage->Image().width()) * std::int64_t(FImage->Image().height());
}

void TKestrova::PublishStatistics(const TCalcStatistics& statistics)
{
    FStatistics = statistics;
}
