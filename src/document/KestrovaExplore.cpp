// The document's side of fluid exploring (document/Explorer.h): the moved picture, the
// computation that replaces a running one, the pan computed from the picture before, and the
// exploring items of the "Zoom" menu.
#include "base/DateTime.h"
#include "base/Prefs.h"
#include "document/Computation.h"
#include "document/DocumentHost.h"
#include "document/Explorer.h"
#include "document/HistoryView.h"
#include "document/Kestrova.h"
#include "document/KeyTable.h"
#include "document/ViewPreview.h"
#include "engine/ArithmeticChoice.h"
#include "engine/BitmapRanged.h"
#include "engine/CalculatorThread.h"
#include "engine/PanReuse.h"
#include "engine/ViewMotion.h"
#include "ui/PaintBoxRanged.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <functional>

namespace {
bool SameFactors(const TPlaneMapping& a, const TPlaneMapping& b)
{
    return a.FXScale == b.FXScale && a.FXOffset == b.FXOffset && a.FYScale == b.FYScale &&
           a.FYOffset == b.FYOffset;
}
} // namespace

void TKestrova::ShowMovedPicture(const TPlaneMapping& to)
{
    const TPlaneMapping from = FImage->Mapping();
    if (SameFactors(from, to) || !CanMovePicture(from, to) || FImage->Width() <= 0 || FImage->Height() <= 0)
        return;
    FImage->Image() = MovedPicture(FImage->Image(), from, to, FImage->Width(), FImage->Height(),
                                   Panel1->palette().color(QPalette::Window));
    FImage->Mapping() = to;
    // The old indices no longer go with the picture, nor does a finished computation.
    FColorSource.Valid = false;
    FCompleted.reset();
    RepaintDocument();
}

void TKestrova::StartOrReplace()
{
    FModified = true;
    if (FComputing && FThreadRunning) {
        if (!FReplacing) {
            FReplacing = true;
            if (FThread->Suspended())
                FThread->Resume();
            FThread->RequestStop();
        }
        // Meanwhile the picture already shows the newest view.
        if (FMotion && FMotion->Mapping.FWindow == PaintBox->Window() && FMotion->Width == FImage->Width() &&
            FMotion->Height == FImage->Height())
            ShowMovedPicture(FMotion->Mapping);
        return;
    }
    if (!FComputing)
        Compute();
}

bool TKestrova::ComputePannedView(int dx, int dy, std::int64_t* computed)
{
    const TIntRect imageRect = FWindowResolution ? FDrawRect : FImageRect;
    const int w = FImage->Width(), h = FImage->Height();
    if (FComputing || !FCompleted || !FMotion || PreciseWindow() || imageRect.Right != w ||
        imageRect.Bottom != h || FCompleted->Width != w || FCompleted->Height != h ||
        FCompleted->MaxIter != FMaxIter || !SameFactors(FCompleted->Mapping, FImage->Mapping()) ||
        FIndices.Width() != w || FIndices.Height() != h)
        return false;
    if (!PanKeepsPoints(FCompleted->Mapping, FMotion->Mapping, w, h, dx, dy))
        return false;
    // A large move is computed by the worker, in the background, as any view.
    std::int64_t strips = 0;
    for (const QRect& r : PanStrips(w, h, dx, dy))
        strips += std::int64_t(r.width()) * r.height();
    if (strips * 4 > std::int64_t(w) * h)
        return false;
    TComputation c = BuildComputation(ComputationRequest(imageRect));
    if (c.Check.Advice != aaNone || c.Check.Arithmetic != FCompleted->Arithmetic)
        return false;
    c.SetArithmetic(c.Check.Arithmetic);
    std::optional<TPanResult> result = ComputePanned(*c.Job, FIndices, dx, dy);
    if (!result)
        return false;

    FArithmetic = c.Check.Arithmetic;
    PaintBox->SetWindow(c.Window);
    FImage->Image() = std::move(result->Image);
    FImage->Mapping() = c.Mapping;
    FIndices = std::move(result->Indices);
    FComputedView = {c.Window, FMaxIter, FPalette, nullptr};
    FStatistics = result->Statistics;
    FStatistics.EndTime = DateTime::Time();
    FColorSource = {true, FMaxIter, result->LowestBorderCount};
    FCompleted = TCompletedView{c.Mapping, w, h, FMaxIter, FArithmetic};
    FHasResult = true;
    EnableResultCommands();
    RepaintDocument();
    Status(QStringLiteral("Terminé."));
    if (FStoreView && FExplorer->RunOpen())
        FExplorer->DeferRecord();
    else if (FStoreView)
        HistoryViewForm()->AddView(this);
    FStoreView = true;
    FModified = true;
    if (FHost)
        FHost->UpdateButtons();
    if (computed)
        *computed = result->Computed;
    emit ComputationFinished();
    return true;
}

void TKestrova::CreateExploringItems()
{
    Zoom1->addSeparator();
    Zoomavant1 = Zoom1->addAction(QStringLiteral("Zoom avant"));
    Zoomarriere1 = Zoom1->addAction(QStringLiteral("Zoom arrière"));
    Zoom1->addSeparator();
    Verslagauche1 = Zoom1->addAction(QStringLiteral("Vers la gauche"));
    Versladroite1 = Zoom1->addAction(QStringLiteral("Vers la droite"));
    Verslehaut1 = Zoom1->addAction(QStringLiteral("Vers le haut"));
    Verslebas1 = Zoom1->addAction(QStringLiteral("Vers le bas"));
    connect(Zoomavant1, &QAction::triggered, this, [this] { FExplorer->ZoomCentre(1); });
    connect(Zoomarriere1, &QAction::triggered, this, [this] { FExplorer->ZoomCentre(-1); });
    connect(Verslagauche1, &QAction::triggered, this, [this] { FExplorer->Step(-1, 0); });
    connect(Versladroite1, &QAction::triggered, this, [this] { FExplorer->Step(1, 0); });
    connect(Verslehaut1, &QAction::triggered, this, [this] { FExplorer->Step(0, -1); });
    connect(Verslebas1, &QAction::triggered, this, [this] { FExplorer->Step(0, 1); });
    // The keys of every item of the document's menus (the accelerators they have stay).
    QList<QAction*> all;
    const std::function<void(QMenu*)> collect = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu())
                collect(a->menu());
            else if (!a->isSeparator())
                all.append(a);
        }
    };
    for (QMenu* menu : {Fichier, Edition1, Calculer1, Vue1})
        collect(menu);
    AssignKeys(all);
}
