#include "document/Kestrova.h"

#include "DocumentFixture.h"
#include "base/Prefs.h"
#include "common/TestEnvironment.h"
#include "document/Computation.h"
#include "document/ParamFile.h"
#include "engine/BitmapRanged.h"
#include "engine/CalculatorThread.h"
#include "engine/ImageDrawing.h"
#include "engine/WorkerPool.h"
#include "ui/PaintBoxRanged.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sys/stat.h>

namespace {

using testenv::WaitFor;

// A window well inside the main cardioid: at the highest limit every pixel runs 65 535
// iterations, so a computation lasts long enough to be paused and stopped.
constexpr TPlaneWindow InsideWindow{-0.2L, 0.1L, 0.1L, -0.1L};

class KestrovaTest : public DocumentFixture<120, 90> {
protected:
    // Starts a computation that will not end by itself for several seconds.
    void StartLongComputation()
    {
        doc->SetWindow(InsideWindow);
        doc->SetMaxIter(65535);
        doc->Compute();
        ASSERT_TRUE(doc->Computing());
        ASSERT_NE(doc->Thread(), nullptr);
    }
};

TEST_F(KestrovaTest, NewDocumentState)
{
    host.ScanMode = smSkipLines; // the frame's default scan mode is taken at creation
    TKestrova& d = MakeDocument();

    EXPECT_EQ(d.Caption(), "Quorbit");
    EXPECT_EQ(d.Window(), DefaultPlaneWindow);
    EXPECT_EQ(d.MaxIter(), 100);
    EXPECT_EQ(d.Arithmetic(), arFixed32);
    EXPECT_EQ(d.ScanMode(), smSkipLines);
    EXPECT_TRUE(d.WindowResolution());
    EXPECT_EQ(ColorBarCount(d.Palette()), 0);
    EXPECT_EQ(d.Palette().MaxIter, 100);
    EXPECT_EQ(d.Epsilon(), 1.0E-5L);
    EXPECT_EQ(d.SkipStepValue(), 20);
    EXPECT_EQ(d.ColorShift(), 0);
    EXPECT_FALSE(d.Preview());
    EXPECT_TRUE(d.StoreView());
    EXPECT_FALSE(d.Modified());
    EXPECT_FALSE(d.Computing());
    EXPECT_FALSE(d.HasResult());
    EXPECT_FALSE(d.Priorit1->isEnabled());

    // The draw rectangle (right and bottom exclusive) and the next image size are the whole
    // paint box; the empty image has the panel's colour.
    const TIntRect expected{0, 0, d.PaintBox->width(), d.PaintBox->height()};
    EXPECT_EQ(d.DrawRect(), expected);
    EXPECT_EQ(d.Image().Image().pixel(0, 0), d.Panel1->palette().color(QPalette::Window).rgb());
    // The paint box maps its window: column 0 is Left, the last column Right.
    EXPECT_EQ(d.PaintBox->PixelToPlaneX(0), -2.0L);
    EXPECT_NEAR(double(d.PaintBox->PixelToPlaneX(std::uint16_t(d.PaintBox->width() - 1))), 1.0, 1e-15);
}

TEST_F(KestrovaTest, NewWindowTakesThePreferredSize)
{
    PrefWindowWidth = 333;
    PrefWindowHeight = 222;
    auto* area = new QMdiArea;
    std::unique_ptr<QMdiArea> owner(area);
    area->resize(900, 700);
    area->show();
    auto* d = new TKestrova(&host);
    QMdiSubWindow* sub = area->addSubWindow(d);
    sub->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(sub->size(), QSize(333, 222));
}

// The smallest size accepted opens without a word, its picture at least 16 x 16 pixels inside
// the sub-window's title bar and the document's status bar.
TEST_F(KestrovaTest, SmallestPreferredSizeStillShowsAPicture)
{
    testenv::Messages().Clear();
    PrefWindowWidth = 80;
    PrefWindowHeight = 80;
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    auto* d = new TKestrova(&host);
    QMdiSubWindow* sub = area.addSubWindow(d);
    sub->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(testenv::Messages().Messages.empty());
    EXPECT_EQ(sub->size(), QSize(80, 80));
    EXPECT_GE(d->PaintBox->width(), 16);
    EXPECT_GE(d->PaintBox->height(), 16);
}

// A preferred size no image can have (a hand-edited quorbit.ini) gives way to the built-in
// size, with a message, instead of an image of 16777215 x 16777215 pixels asked for.
TEST_F(KestrovaTest, UnusablePreferredSizeFallsBackToTheBuiltInOne)
{
    const struct {
        int Width, Height;
        const char* Refusal;
    } cases[] = {
        {INT_MAX, INT_MAX, "Image trop grande (2147483647 x 2147483647 pixels) : la mémoire ne suffit pas."},
        {100000, 100000, "Image trop grande (100000 x 100000 pixels) : la mémoire ne suffit pas."},
        {0, 360, "Taille d'image incorrecte (0 x 360 pixels)."},
        {1, 1, "Taille trop petite (1 x 1 pixels) : une fenêtre mesure au moins 80 x 80 pixels."},
        {480, 79, "Taille trop petite (480 x 79 pixels) : une fenêtre mesure au moins 80 x 80 pixels."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Refusal);
        testenv::Messages().Clear();
        PrefWindowWidth = c.Width;
        PrefWindowHeight = c.Height;
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        auto* d = new TKestrova(&host);
        EXPECT_EQ(testenv::Messages().Texts(),
                  QStringList{"La taille des fenêtres des préférences ne convient pas.\r" +
                              QString::fromUtf8(c.Refusal) +
                              "\rLa fenêtre prend la taille de 480 x 360 pixels."});
        EXPECT_EQ(d->size(), QSize(480, 360));
        EXPECT_FALSE(d->Image().Image().isNull());
        EXPECT_LT(d->Image().Image().width(), 480);
        QMdiSubWindow* sub = area.addSubWindow(d);
        sub->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(sub->size(), QSize(480, 360));
        EXPECT_EQ(testenv::Messages().Messages.size(), 1u) << "said once";
        EXPECT_EQ(PrefWindowWidth, c.Width) << "the preference itself is left as it is";
    }
}

TEST_F(KestrovaTest, MenusCarryTheirCaptionsShortcutsAndState)
{
    TKestrova& d = MakeDocument();
    QStringList titles;
    for (QMenu* menu : d.Menus())
        titles << menu->title();
    EXPECT_EQ(titles, QStringList({"&Fichier", "&Edition", "&Calcul", "&Image"}));

    const struct {
        QAction* action;
        const char* caption;
        QKeySequence shortcut;
        bool enabled;
    } items[] = {
        {d.Paramtrespardfaut2, "Paramètres par défaut", QKeySequence("Ctrl+N"), true},
        {d.Nouvellefentre1, "Ouvrir...", QKeySequence("Ctrl+O"), true},
        {d.Enregistrerlesparamtressous1, "Enregistrer les paramètres sous...", QKeySequence("Ctrl+S"), true},
        {d.Enregistrerlimagesous1, "Enregistrer l'image sous...", {}, true},
        {d.Prferences1, "Préferences...", {}, true},
        {d.Miseenpage1, "Mise en page...", {}, false},
        {d.Configurerlimpression1, "Configurer l'impression...", {}, true},
        {d.Imprimer1, "Imprimer...", QKeySequence("Ctrl+P"), false},
        {d.Quitter1, "Quitter", QKeySequence("Alt+F4"), true},
        {d.Copier1, "Copier l'image", QKeySequence("Ctrl+C"), true},
        {d.Dupliquerfentre1, "Dupliquer fenêtre", QKeySequence("Ctrl+D"), true},
        {d.Lancerlecalcul1, "Lancer/arrêter le calcul", QKeySequence("Space"), true},
        {d.Pause1, "Pause/Reprise", QKeySequence(Qt::Key_Pause), true},
        {d.Aperuavantcalcul1, "Aperçu avant calcul", {}, true},
        {d.Priorit1->menuAction(), "Priorité", {}, false},
        {d.Tchedefond1, "Tâche de fond", {}, true},
        {d.Basse1, "Basse", {}, true},
        {d.Normale1, "Normale", {}, true},
        {d.Haute1, "Haute", {}, true},
        {d.Absolue1, "Absolue", {}, true},
        {d.ParamtresCalcul, "Options...", QKeySequence("F6"), true},
        {d.Statistiques1, "Statistiques...", QKeySequence("F9"), false},
        {d.Zoom1->menuAction(), "Zoom", {}, true},
        {d.Zoom111, "Zoom 1:1", {}, false},
        {d.Nondforme1, "Sans déformation", {}, false},
        {d.Zoomavant1, "Zoom avant", QKeySequence(Qt::Key_Plus), true},
        {d.Zoomarriere1, "Zoom arrière", QKeySequence(Qt::Key_Minus), true},
        {d.Verslagauche1, "Vers la gauche", QKeySequence(Qt::Key_Left), true},
        {d.Versladroite1, "Vers la droite", QKeySequence(Qt::Key_Right), true},
        {d.Verslehaut1, "Vers le haut", QKeySequence(Qt::Key_Up), true},
        {d.Verslebas1, "Vers le bas", QKeySequence(Qt::Key_Down), true},
        {d.Slectionner1, "Sélectionner vue...", QKeySequence("F8"), false},
        {d.Couleurs1, "Couleurs...", QKeySequence("F5"), true},
        {d.Copierlimage1, "Copier l'image", QKeySequence("Ctrl+C"), true},
        {d.LancerArrter1, "Lancer/Arrêter", {}, true},
        {d.PauseUnpause1, "Pause/Unpause", {}, true},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.caption);
        ASSERT_NE(item.action, nullptr);
        EXPECT_EQ(item.action->text(), QString::fromUtf8(item.caption));
        EXPECT_EQ(item.action->shortcut(), item.shortcut);
        EXPECT_EQ(item.action->isEnabled(), item.enabled);
    }
    // The accelerators that were there stay first; the exploring keys come after them.
    EXPECT_EQ(d.Quitter1->shortcuts(), (QList<QKeySequence>{QKeySequence("Alt+F4"), QKeySequence("Ctrl+Q")}));
    EXPECT_EQ(d.Nondforme1->statusTip(), "Ne déforme pas l'image");
    EXPECT_TRUE(d.Normale1->isChecked());
}

TEST_F(KestrovaTest, FrameCommandsGoToTheHost)
{
    TKestrova& d = MakeDocument();
    const struct {
        QAction* action;
        const char* command;
    } items[] = {{d.Paramtrespardfaut2, "defaults"},
                 {d.Nouvellefentre1, "open"},
                 {d.Prferences1, "preferences"},
                 {d.Quitter1, "quit"},
                 {d.Dupliquerfentre1, "duplicate"}};
    for (const auto& item : items) {
        SCOPED_TRACE(item.command);
        item.action->trigger();
        EXPECT_EQ(host.Commands[QString::fromLatin1(item.command)], 1);
    }
    EXPECT_EQ(host.Commands.size(), 5u);
}

TEST_F(KestrovaTest, FullComputationDrawsTheWholeImageOfItsJob)
{
    TKestrova& d = MakeDocument();
    // A two-cursor palette: red at 0 to blue at 100.
    d.Palette().Bars[0] = {0, RGBColor(255, 0, 0)};
    d.Palette().Bars[1] = {100, RGBColor(0, 0, 255)};
    d.Changed(); // builds the map, equalises and, with automatic computation, starts
    ASSERT_TRUE(d.Computing());
    EXPECT_TRUE(d.Modified());
    EXPECT_TRUE(d.Priorit1->isEnabled());
    EXPECT_EQ(host.UpdateButtonsCount, 1);
    ASSERT_TRUE(WaitForEnd());

    EXPECT_EQ(d.StatusLineText(), "Terminé.");
    EXPECT_TRUE(d.HasResult());
    EXPECT_FALSE(d.Priorit1->isEnabled());
    EXPECT_EQ(host.UpdateButtonsCount, 2);
    EXPECT_EQ(d.Thread(), nullptr);
    EXPECT_EQ(d.Arithmetic(), arFixed32); // the automatic choice at this magnification

    // The image has the window-resolution size, the whole paint box, and the paint box's
    // equalised window: the two mappings are the same.
    const QImage& image = d.Image().Image();
    EXPECT_EQ(image.width(), d.PaintBox->width());
    EXPECT_EQ(image.height(), d.PaintBox->height());
    EXPECT_EQ(d.Image().Window(), d.Window());
    const TPlaneMapping& pb = d.PaintBox->Mapping();
    EXPECT_NEAR(double(std::fabs(pb.FXScale)), double(std::fabs(pb.FYScale)), 1e-9);
    EXPECT_EQ(d.Statistics().PixelCount, std::int64_t(image.width()) * image.height());
    EXPECT_GT(d.Statistics().TotalIterations, 0);
    EXPECT_EQ(d.Image().Mapping().FXScale, pb.FXScale);
    // Shown pixel for pixel up to the last column and row: no strip of the panel's colour.
    const QImage shown = d.PaintBox->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), image.size());
    const int w = image.width(), h = image.height();
    for (const QPoint p : {QPoint(w - 1, h / 2), QPoint(w / 2, h - 1), QPoint(w - 1, h - 1)})
        EXPECT_EQ(shown.pixel(p), image.pixel(p)) << p.x() << "," << p.y();

    // The computation of the document's parameters, run on its own, gives the same mapping and
    // the same picture, pixel for pixel.
    TComputationRequest request;
    request.Window = d.Window();
    request.ViewWidth = d.PaintBox->width();
    request.ViewHeight = d.PaintBox->height();
    request.Width = image.width();
    request.Height = image.height();
    request.MaxIter = d.MaxIter();
    request.Palette = d.Palette();
    request.Arithmetic = d.Arithmetic();
    request.ScanMode = d.ScanMode();
    const TComputation computation = BuildComputation(request);
    EXPECT_EQ(computation.Window, d.Image().Window());
    EXPECT_EQ(computation.Job->FXScale, d.Image().Mapping().FXScale);
    EXPECT_EQ(computation.Job->FYOffset, d.Image().Mapping().FYOffset);
    EXPECT_TRUE(computation.Job->ColorMap == d.ColorMap());
    TImageCalcDocument reference(image.width(), image.height());
    TCalculatorThread worker(&reference, *computation.Job);
    worker.Execute();
    EXPECT_TRUE(image == reference.Image().convertToFormat(image.format()));
}

// The document keeps each pixel's colour index beside its image: the indices coloured through
// the computation's map (the document's own, with no colour shift) give the image drawn. The
// computation runs on every core.
TEST_F(KestrovaTest, IndicesDrawnBesideTheImageRecolourIntoIt)
{
    TKestrova& d = MakeDocument(160, 120);
    d.Palette().Bars[0] = {0, RGBColor(255, 0, 0)};
    d.Palette().Bars[1] = {60, RGBColor(0, 0, 255)};
    d.Palette().Bars[2] = {100, RGBColor(0, 255, 0)};
    d.SetScanMode(smRecursive);
    d.Changed();
    ASSERT_TRUE(d.Computing());
    EXPECT_EQ(d.Thread()->Threads(), DefaultThreadCount());
    ASSERT_TRUE(WaitForEnd());
    const QImage& image = d.Image().Image();
    ASSERT_EQ(d.Indices().Width(), image.width());
    ASSERT_EQ(d.Indices().Height(), image.height());
    EXPECT_TRUE(RecolorImage(d.Indices(), d.ColorMap().data()) == image);
    // The inside share is over the image's pixels: those with index 0.
    std::int64_t inside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inside += d.Indices().At(x, y) == 0;
    EXPECT_GT(inside, 0);
    EXPECT_EQ(d.Statistics().InsideCount, inside);
}

TEST_F(KestrovaTest, ComputeTogglesIntoAStop)
{
    TKestrova& d = MakeDocument(320, 240);
    StartLongComputation();
    d.Lancerlecalcul1->trigger(); // a second start stops
    // The stop returned: the worker is done, its end handled now or soon.
    if (d.Computing()) {
        EXPECT_EQ(d.StatusLineText(), "Calul interrompu");
    }
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(d.StatusLineText(), "Terminé.");
    EXPECT_TRUE(d.HasResult());
    // Only part of the image was computed before the stop.
    EXPECT_LT(d.Statistics().TotalIterations,
              std::int64_t(65535) * d.Image().Image().width() * d.Image().Image().height());
}

TEST_F(KestrovaTest, PauseAndResumeTwiceThenStopWhilePaused)
{
    TKestrova& d = MakeDocument(320, 240);
    d.PauseResume(); // idle: nothing happens
    EXPECT_EQ(d.StatusLineText(), "");
    StartLongComputation();
    TCalculatorThread* worker = d.Thread();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        d.Pause1->trigger();
        EXPECT_TRUE(worker->Suspended());
        EXPECT_EQ(d.StatusLineText(), "Suspendu");
        ASSERT_TRUE(WaitFor([&] { return worker->Parked(); }));
        d.PauseUnpause1->trigger();
        EXPECT_FALSE(worker->Suspended());
        EXPECT_EQ(d.StatusLineText(), "Reprise du calcul");
        ASSERT_TRUE(WaitFor([&] { return !worker->Parked(); }));
    }
    d.PauseResume();
    ASSERT_TRUE(WaitFor([&] { return worker->Parked(); }));
    d.StopComputing(); // resumes the worker, then stops it
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(d.StatusLineText(), "Terminé.");
}

TEST_F(KestrovaTest, PriorityItemsFollowTheLevelTheWorkerReallyHas)
{
    TKestrova& d = MakeDocument(320, 240);
    StartLongComputation();
    TCalculatorThread* worker = d.Thread();
    ASSERT_TRUE(WaitFor([&] { return worker->ThreadId() != 0; }));
    const pid_t tid = worker->ThreadId();
    EXPECT_EQ(worker->PriorityLevel(), tpNormal);
    EXPECT_TRUE(d.Normale1->isChecked());
    // The checked item is the level the system reports for the worker thread.
    auto checked = [&]() -> TThreadPriority {
        const std::pair<QAction*, TThreadPriority> items[] = {{d.Tchedefond1, tpIdle},
                                                              {d.Basse1, tpLowest},
                                                              {d.Normale1, tpNormal},
                                                              {d.Haute1, tpHighest},
                                                              {d.Absolue1, tpTimeCritical}};
        for (const auto& [item, level] : items)
            if (item->isChecked())
                return level;
        return TThreadPriority(99);
    };

    d.Basse1->trigger(); // lowering is always allowed
    EXPECT_EQ(ReadThreadPriority(tid), tpLowest);
    EXPECT_EQ(checked(), tpLowest);
    EXPECT_TRUE(testenv::Messages().Messages.empty());

    // "Absolue" asks first; Cancel keeps the level and checks its item again.
    testenv::Messages().Answer(mrCancel);
    d.Absolue1->trigger();
    ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
    const TMessage& warning = testenv::Messages().Messages[0];
    EXPECT_TRUE(warning.Text.startsWith("Si vous donnez la priorité absolue,\r"));
    EXPECT_FALSE(warning.Text.contains("Windows"));
    EXPECT_EQ(warning.Type, mtWarning);
    EXPECT_EQ(warning.Buttons, mbOK | mbCancel);
    EXPECT_EQ(ReadThreadPriority(tid), tpLowest);
    EXPECT_EQ(checked(), tpLowest);

    // Raising needs privileges: either the worker gets the level, or it keeps its own, the
    // menu says so and the user is told why.
    for (QAction* raise : {d.Normale1, d.Haute1}) {
        testenv::Messages().Clear();
        const TThreadPriority before = ReadThreadPriority(tid);
        raise->trigger();
        const TThreadPriority now = ReadThreadPriority(tid);
        EXPECT_EQ(checked(), now);
        EXPECT_EQ(worker->PriorityLevel(), now);
        if (now == before) {
            ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
            EXPECT_TRUE(testenv::Messages().Messages[0].Text.startsWith("Impossible de changer la priorité"));
        } else {
            EXPECT_TRUE(testenv::Messages().Messages.empty());
        }
    }

    d.Tchedefond1->trigger();
    EXPECT_EQ(ReadThreadPriority(tid), tpIdle);
    EXPECT_EQ(checked(), tpIdle);
    d.StopComputing();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_FALSE(d.Priorit1->isEnabled());
}

TEST_F(KestrovaTest, ChangedWithoutAutomaticComputation)
{
    PrefAutoCompute = false;
    TKestrova& d = MakeDocument(303, 192 + 40);
    d.Palette().Bars[0] = {0, RGBColor(10, 20, 30)};
    d.Palette().Bars[1] = {50, RGBColor(200, 100, 0)};
    d.Changed();
    EXPECT_FALSE(d.Computing());
    EXPECT_TRUE(d.Modified());
    EXPECT_EQ(d.ColorMap(), BuildColorMap(d.Palette()));
    // Normalised: both axes now have the same scale magnitude.
    const TPlaneMapping& m = d.PaintBox->Mapping();
    EXPECT_NEAR(double(std::fabs(m.FXScale)), double(std::fabs(m.FYScale)), 1e-9);

    PrefNormalize = false;
    const TPlaneWindow skewed{-3.0L, 1.0L, 1.0L, -1.0L};
    d.SetWindow(skewed);
    d.Changed();
    EXPECT_EQ(d.Window(), skewed);
}

TEST_F(KestrovaTest, ComputeRefusesAnImageTooLargeAndChangesNothing)
{
    TKestrova& d = MakeDocument();
    const TPlaneWindow skewed{-3.0L, 1.0L, 1.0L, -1.0L};
    d.SetWindow(skewed);
    d.SetWindowResolution(false);
    d.SetImageRect({0, 0, 200000, 200000});
    const QImage before = d.Image().Image();
    d.Compute();
    EXPECT_FALSE(d.Computing());
    ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
    EXPECT_EQ(testenv::Messages().Messages[0].Type, mtError);
    EXPECT_TRUE(testenv::Messages().Messages[0].Text.startsWith("Image trop grande (200000 x 200000 pixels)"))
        << testenv::Messages().Messages[0].Text.toStdString();
    EXPECT_EQ(d.Window(), skewed);
    EXPECT_TRUE(d.Image().Image() == before);
    EXPECT_EQ(host.UpdateButtonsCount, 0);
}

TEST_F(KestrovaTest, UserSizedImageIsComputedAtItsSize)
{
    TKestrova& d = MakeDocument();
    d.SetWindowResolution(false);
    d.SetImageRect({0, 0, 40, 30});
    d.Compute();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(d.Image().Image().size(), QSize(40, 30));
    EXPECT_EQ(d.Statistics().PixelCount, 40 * 30);
}

TEST_F(KestrovaTest, SmallestWindowStillGivesAnImageWithAScaleOnBothAxes)
{
    // The image is one pixel smaller than the paint box on each axis; a one-pixel image would
    // map its whole row or column onto a single plane value (a scale of zero).
    TKestrova& d = MakeDocument();
    d.StatusBar1->hide();
    d.resize(1, 1);
    QCoreApplication::processEvents();
    d.Compute();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_GE(d.Image().Image().width(), 2);
    EXPECT_GE(d.Image().Image().height(), 2);
    EXPECT_NE(d.Image().Mapping().FXScale, 0.0L);
    EXPECT_NE(d.Image().Mapping().FYScale, 0.0L);
    EXPECT_TRUE(std::isfinite(d.Image().Mapping().PixelToPlaneY(0)));
}

TEST_F(KestrovaTest, StatusFollowsTheWindowState)
{
    auto area = std::make_unique<QMdiArea>();
    area->resize(800, 600);
    area->show();
    auto* d = new TKestrova(&host);
    QMdiSubWindow* sub = area->addSubWindow(d);
    sub->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(host.Activated, d); // activation reaches the frame

    d->Status("normal");
    EXPECT_EQ(d->StatusLineText(), "normal");
    EXPECT_TRUE(host.Panels[1].isEmpty());

    sub->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(d->StatusBar1->isHidden());
    d->Status("maximised");
    d->ShowStatus("worker"); // the worker's texts follow the same rule
    EXPECT_EQ(host.Panels[1], "worker");
    EXPECT_EQ(d->StatusLineText(), "normal");
    EXPECT_EQ(d->DrawRect().Right, d->PaintBox->width()); // the rectangle follows the box

    // Leaving the maximised state takes the document's text out of the frame's panel.
    sub->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(host.Panels[1], "");
    d->Status("minimised");
    EXPECT_EQ(host.Panels[1], "");
    EXPECT_EQ(d->StatusLineText(), "normal");

    // Shown again, the window shows its last status, given while it was minimised.
    sub->showNormal();
    QCoreApplication::processEvents();
    EXPECT_FALSE(d->StatusBar1->isHidden());
    EXPECT_EQ(d->StatusLineText(), "minimised");
    d->Status("back");
    EXPECT_EQ(d->StatusLineText(), "back");
    EXPECT_EQ(host.Panels[1], "");

    // Maximised again, its last status goes to the frame's panel at once.
    sub->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_EQ(host.Panels[1], "back");
}

TEST_F(KestrovaTest, MouseReadoutUsesTheLocaleSeparator)
{
    TKestrova& d = MakeDocument();
    d.resize(d.width() + 301 - d.PaintBox->width(), d.height());
    QCoreApplication::processEvents();
    ASSERT_EQ(d.PaintBox->width(), 301);

    const struct {
        QLocale locale;
        const char* atLeft;
        const char* atRight;
    } cases[] = {
        {QLocale::c(), "x=-2.000000000000000000  y=", "x=1.000000000000000000  y="},
        {QLocale(QLocale::French, QLocale::France),
         "x=-2,000000000000000000  y=", "x=1,000000000000000000  y="},
    };
    const QLocale saved;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.atLeft);
        QLocale::setDefault(c.locale);
        d.ShowMousePos(Qt::NoModifier, 0, 0);
        EXPECT_TRUE(host.Panels[0].startsWith(QString::fromLatin1(c.atLeft))) << host.Panels[0].toStdString();
        // A real mouse move over the box gives the readout of its column.
        QMouseEvent move(QEvent::MouseMove, QPointF(300, 0), d.PaintBox->mapToGlobal(QPointF(300, 0)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(d.PaintBox, &move);
        EXPECT_TRUE(host.Panels[0].startsWith(QString::fromLatin1(c.atRight)))
            << host.Panels[0].toStdString();
    }
    QLocale::setDefault(saved);
    // The y part at row 0 is the window's Top.
    d.ShowMousePos(Qt::NoModifier, 0, 0);
    EXPECT_TRUE(host.Panels[0].endsWith("y=1" + QString(QLocale().decimalPoint()) + "000000000000000000"))
        << host.Panels[0].toStdString();
}

TEST_F(KestrovaTest, CopyPutsTheImageAtItsOwnSize)
{
    TKestrova& d = MakeDocument();
    d.SetWindowResolution(false);
    d.SetImageRect({0, 0, 57, 33});
    d.Compute();
    ASSERT_TRUE(WaitForEnd());
    QGuiApplication::clipboard()->clear();
    d.Copier1->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(57, 33));
    EXPECT_TRUE(copied.convertToFormat(QImage::Format_RGB32) == d.Image().Image());
}

TEST_F(KestrovaTest, PreviewItemTogglesTheFlag)
{
    TKestrova& d = MakeDocument();
    d.Aperuavantcalcul1->trigger();
    EXPECT_TRUE(d.Preview());
    EXPECT_TRUE(d.Aperuavantcalcul1->isChecked());
    d.Aperuavantcalcul1->trigger();
    EXPECT_FALSE(d.Preview());
    EXPECT_FALSE(d.Aperuavantcalcul1->isChecked());
}

TEST_F(KestrovaTest, ParameterFileRoundTrip)
{
    TKestrova& source = MakeDocument();
    const TPlaneWindow window{-0.74364388703715112L, 0.13182590420533001L, -0.74364388703714001L,
                              0.13182590420532001L};
    source.SetWindow(window);
    source.SetMaxIter(5000);
    source.Palette().Bars[0] = {0, RGBColor(1, 2, 3)};
    source.Palette().Bars[1] = {700, RGBColor(4, 5, 6)};
    source.Palette().Bars[2] = {5000, RGBColor(7, 8, 9)};
    const QString file = testenv::NewTempDir() + "/vue.qbx";
    ASSERT_TRUE(source.SaveParamAs(file));

    TKestrova target(&host);
    const TPlaneMapping mappingBefore = target.PaintBox->Mapping();
    EXPECT_TRUE(target.ReadParam(file));
    EXPECT_EQ(target.MaxIter(), 5000);
    EXPECT_EQ(target.Palette().MaxIter, 5000);
    EXPECT_EQ(ColorBarCount(target.Palette()), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(target.Palette().Bars[i], source.Palette().Bars[i]) << i;
    const TPlaneWindow read = target.Window();
    for (auto [a, b] : {std::pair{read.Left, window.Left},
                        {read.Top, window.Top},
                        {read.Right, window.Right},
                        {read.Bottom, window.Bottom}})
        EXPECT_NEAR(double(a - b), 0.0, 1e-17);
    // Reading changes nothing else: no recomputed mapping, no change mark, no computation.
    EXPECT_EQ(target.PaintBox->Mapping().FXScale, mappingBefore.FXScale);
    EXPECT_EQ(target.PaintBox->Mapping().FXOffset, mappingBefore.FXOffset);
    EXPECT_FALSE(target.Modified());
    EXPECT_FALSE(target.Computing());
}

// A file that is there but is not read (a FIFO is not waited on): the document says why and
// keeps what it had.
TEST_F(KestrovaTest, UnreadableParameterFileIsReportedAndChangesNothing)
{
    const QString fifo = testenv::NewTempDir() + "/tube.qbx";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TKestrova& d = MakeDocument();
    d.SetMaxIter(777);
    d.SetWindow({-1.5L, 0.5L, 0.5L, -0.5L});
    EXPECT_FALSE(d.ReadParam(fifo));
    EXPECT_EQ(testenv::Messages().Texts(),
              QStringList{"Impossible de lire le fichier (ce n'est pas un fichier ordinaire).\r" + fifo});
    EXPECT_EQ(testenv::Messages().Messages[0].Type, mtError);
    EXPECT_EQ(d.MaxIter(), 777);
    EXPECT_EQ(d.Window(), (TPlaneWindow{-1.5L, 0.5L, 0.5L, -0.5L}));
}

TEST_F(KestrovaTest, WindowWithoutExtentReadsAsTheDefaultAndSavesNumbers)
{
    // Equal opposite bounds (or one beyond the reals) leave no scale to equalise with.
    const QString dir = testenv::NewTempDir();
    const struct {
        const char* name;
        QByteArray keys;
    } cases[] = {
        {"equal left and right", "Bord Gauche=0.5\r\nBord Droit=0.5\r\n"},
        {"equal top and bottom", "Bord Sup\xE9rieur=-1\r\n"},
        {"a bound beyond the reals", "Bord Droit=1e99999\r\n"},
    };
    TKestrova& d = MakeDocument();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::WriteBytes(dir + "/plat.qbx", "[Calcul]\r\nMaxIter=50\r\n[Fen\xEAtre]\r\n" + c.keys);
        d.SetWindow({-1.5L, 0.5L, 0.5L, -0.5L});
        d.ReadParam(dir + "/plat.qbx");
        EXPECT_EQ(d.MaxIter(), 50);
        EXPECT_EQ(d.Window(), DefaultPlaneWindow);

        // What the document does next with it stays a window of numbers, and so does its file.
        PrefAutoCompute = false;
        d.Changed();
        const TPlaneWindow w = d.Window();
        for (Extended bound : {w.Left, w.Top, w.Right, w.Bottom})
            EXPECT_TRUE(std::isfinite(bound));
        ASSERT_TRUE(d.SaveParamAs(dir + "/copie.qbx"));
        EXPECT_FALSE(testenv::ReadBytes(dir + "/copie.qbx").toUpper().contains("NAN"));
    }
}

TEST_F(KestrovaTest, SaveCommandRenamesAndRecordsTheFile)
{
    TKestrova& d = MakeDocument();
    d.SetCaption("Sans titre1");
    const QString dir = testenv::NewTempDir();
    QString proposed;
    SetModalHook([&](QDialog* dialog) {
        auto* fd = qobject_cast<QFileDialog*>(dialog);
        EXPECT_NE(fd, nullptr);
        if (!fd)
            return int(mrCancel);
        EXPECT_EQ(fd->windowTitle(), "Enregistrer les paramètres");
        EXPECT_EQ(fd->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(fd->nameFilters(), QStringList({"Fichiers texte (*.qbx)", "Tous fichiers (*.*)"}));
        EXPECT_EQ(fd->defaultSuffix(), "qbx");
        EXPECT_TRUE(fd->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_FALSE(fd->testOption(QFileDialog::DontConfirmOverwrite));
        const QStringList selected = fd->selectedFiles();
        proposed = selected.isEmpty() ? QString() : QFileInfo(selected.first()).fileName();
        fd->selectFile(dir + "/vue.qbx");
        return int(mrOk);
    });
    EXPECT_TRUE(d.Enregistrerlesparamtressous1Click());
    EXPECT_EQ(proposed, "Sans titre1.qbx"); // the caption, with the default suffix
    EXPECT_TRUE(QFile::exists(dir + "/vue.qbx"));
    EXPECT_EQ(d.Caption(), "vue.qbx");
    EXPECT_EQ(host.RecentFiles, QStringList({dir + "/vue.qbx"}));

    // Cancelling the dialog changes nothing.
    SetModalHook([](QDialog*) { return int(mrCancel); });
    EXPECT_FALSE(d.Enregistrerlesparamtressous1Click());
    EXPECT_EQ(d.Caption(), "vue.qbx");
    EXPECT_EQ(host.RecentFiles.size(), 1);
}

// A document opened from an image offers a parameter file of the image's name: saved as
// proposed, it must not replace the image with text.
TEST_F(KestrovaTest, SaveCommandProposesAParameterFileForADocumentOpenedFromAnImage)
{
    TKestrova& d = MakeDocument();
    const struct {
        const char* Caption;
        const char* Proposed;
    } cases[] = {{"rouge.png", "rouge.qbx"},
                 {"Vue.d'ensemble.JPEG", "Vue.d'ensemble.qbx"},
                 {"vue.jpg", "vue.qbx"},
                 {"vue.qbx", "vue.qbx"},
                 {"Sans titre2", "Sans titre2.qbx"}};
    for (const auto& c : cases) {
        d.SetCaption(QString::fromUtf8(c.Caption));
        QString proposed;
        SetModalHook([&](QDialog* dialog) {
            if (auto* fd = qobject_cast<QFileDialog*>(dialog); fd && !fd->selectedFiles().isEmpty())
                proposed = QFileInfo(fd->selectedFiles().first()).fileName();
            return int(mrCancel);
        });
        EXPECT_FALSE(d.Enregistrerlesparamtressous1Click());
        EXPECT_EQ(proposed, QString::fromUtf8(c.Proposed)) << c.Caption;
    }
}

TEST_F(KestrovaTest, UnwritableSaveShowsItsMessageAndKeepsCaption)
{
    TKestrova& d = MakeDocument();
    d.SetCaption("Sans titre1");
    // A name longer than any file system takes: no file can be made, whoever runs the tests.
    const QString file = testenv::NewTempDir() + "/" + QString(300, QLatin1Char('v')) + ".qbx";
    SetModalHook([&](QDialog* dialog) {
        static_cast<QFileDialog*>(dialog)->selectFile(file);
        return int(mrOk);
    });
    EXPECT_FALSE(d.Enregistrerlesparamtressous1Click());
    ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
    const TMessage& m = testenv::Messages().Messages[0];
    EXPECT_EQ(m.Text, "Ne peut écrire dans " + file);
    EXPECT_EQ(m.Type, mtError);
    EXPECT_EQ(m.Buttons, mbOK);
    EXPECT_EQ(d.Caption(), "Sans titre1");
    EXPECT_TRUE(host.RecentFiles.isEmpty());
    EXPECT_FALSE(QFile::exists(file));
}

// The close query through the sub-window's close, for each answer.
TEST_F(KestrovaTest, CloseQueryHonoursEachAnswer)
{
    const struct {
        const char* name;
        int answer;
        bool saveDialogAccepts;
        bool closes;
        bool saved;
    } cases[] = {
        {"yes", mrYes, true, true, true},
        {"yes, save dialog cancelled", mrYes, false, false, false},
        {"no", mrNo, false, true, false},
        {"cancel", mrCancel, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::Messages().Clear();
        FakeDocumentHost frame;
        auto area = std::make_unique<QMdiArea>();
        area->show();
        auto* d = new TKestrova(&frame);
        d->SetCaption("Sans titre1");
        QMdiSubWindow* sub = area->addSubWindow(d);
        sub->show();
        QCoreApplication::processEvents();
        d->SetModified(true);

        const QString file = testenv::NewTempDir() + "/saved.qbx";
        SetModalHook([&](QDialog* dialog) {
            if (!c.saveDialogAccepts)
                return int(mrCancel);
            static_cast<QFileDialog*>(dialog)->selectFile(file);
            return int(mrOk);
        });
        testenv::Messages().Answer(c.answer);
        QPointer<QMdiSubWindow> watch(sub);
        sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
        const TMessage& m = testenv::Messages().Messages[0];
        EXPECT_EQ(m.Text, "Voulez vous enregistrer les paramètres de Sans titre1 ?");
        EXPECT_EQ(m.Type, mtConfirmation);
        EXPECT_EQ(m.Buttons, mbYes | mbNo | mbCancel);
        EXPECT_EQ(watch.isNull(), c.closes);
        EXPECT_EQ(frame.ClosingCount, c.closes ? 1 : 0);
        EXPECT_EQ(QFile::exists(file), c.saved);
        if (watch) {
            EXPECT_TRUE(watch->isVisible());
        }
    }
}

TEST_F(KestrovaTest, ClosingAsksNothingWhenUnmodifiedAndStopsTheWorker)
{
    TKestrova& d = MakeDocument(320, 240);
    StartLongComputation();
    EXPECT_TRUE(d.CanClose());
    EXPECT_TRUE(testenv::Messages().Messages.empty());
    EXPECT_FALSE(d.ThreadRunning() && !d.Thread()->Done());
    EXPECT_EQ(host.ClosingCount, 1);
    // The close that follows an agreed query asks nothing again.
    d.close();
    EXPECT_EQ(host.ClosingCount, 1);
    doc.reset(); // destroyed with its end maybe still unhandled: no hang, no crash
}

// A yes to the close query holds for the close that follows, not for a later one.
TEST_F(KestrovaTest, CloseAgreementDoesNotOutliveItsClose)
{
    TKestrova& d = MakeDocument();
    d.SetModified(true);
    testenv::Messages().Answer(mrNo);
    EXPECT_TRUE(d.CanClose()); // the frame asked, then another document refused
    QCoreApplication::processEvents();
    testenv::Messages().Answer(mrCancel);
    d.close();
    EXPECT_EQ(testenv::Messages().Messages.size(), 2u);
    EXPECT_TRUE(d.isVisible());
}

TEST_F(KestrovaTest, DestroyedWhileComputingAndPaused)
{
    TKestrova& d = MakeDocument(320, 240);
    StartLongComputation();
    d.PauseResume();
    ASSERT_TRUE(WaitFor([&] { return d.Thread()->Parked(); }));
    const int updates = host.UpdateButtonsCount;
    doc.reset(); // resumes, stops and joins the worker; no hang, no report to the frame
    EXPECT_EQ(host.UpdateButtonsCount, updates);
}

} // namespace

namespace {
// A document whose first worker cannot be made (no memory, or no thread left).
class TFailingWorkerDocument : public TKestrova {
public:
    using TKestrova::TKestrova;
    int Failures = 1;
    bool ThrowsMemory = true;

protected:
    TCalculatorThread* CreateWorker(const TCalcJob& job) override
    {
        if (Failures > 0) {
            --Failures;
            if (ThrowsMemory)
                throw std::bad_alloc();
            throw std::runtime_error("plus de fil d'exécution");
        }
        return TKestrova::CreateWorker(job);
    }
};
} // namespace

// A worker that cannot be made leaves the document not computing, says why, and a stop or a
// close that follows finds nothing to stop; the next start computes.
TEST(KestrovaWorker, AWorkerThatCannotBeMadeLeavesTheDocumentIdle)
{
    for (const bool memory : {true, false}) {
        SCOPED_TRACE(memory ? "memory" : "thread");
        testenv::Messages().Clear();
        FakeDocumentHost host;
        TFailingWorkerDocument d(&host);
        d.ThrowsMemory = memory;
        d.resize(160, 120);
        d.show();
        QCoreApplication::processEvents();
        d.Compute();
        EXPECT_FALSE(d.Computing());
        ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
        EXPECT_EQ(testenv::Messages().Messages[0].Text,
                  memory ? QStringLiteral("Le calcul n'a pas pu démarrer (mémoire insuffisante).")
                         : QStringLiteral("Le calcul n'a pas pu démarrer (plus de fil d'exécution)."));
        d.StopComputing();
        d.PauseResume();
        EXPECT_FALSE(d.Computing());
        // The next start computes and ends.
        d.Compute();
        EXPECT_TRUE(d.Computing());
        ASSERT_TRUE(testenv::WaitFor([&] { return !d.Computing(); }));
        EXPECT_TRUE(d.HasResult());
    }
}
