// The MDI frame: start-up state, opening files, numbering, duplication, menus, buttons,
// closing; the about box and the help window.
#include "app/QuorbitMDIFrame.h"
#include "base/AppInfo.h"
#include "base/Prefs.h"
#include "common/EventLoop.h"
#include "common/TestEnvironment.h"
#include "document/AboutDialog.h"
#include "document/HistoryView.h"
#include "document/JPEGQualityDialog.h"
#include "document/Kestrova.h"
#include "document/PageSetupForm.h"
#include "document/ParamFile.h"
#include "document/Statistics.h"
#include "engine/BitmapRanged.h"
#include "engine/CalculatorThread.h"
#include "engine/WorkerPool.h"
#include "paletteeditor/ColorBar.h"
#include "paletteeditor/PatternForm.h"
#include "toolbars/Docks.h"
#include "toolbars/XToolBar.h"
#include "ui/Help.h"
#include "ui/PaintBoxRanged.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace {

using testenv::Settle;
using testenv::WaitFor;

// A parameter file with a small palette.
QString WriteView(const QString& path, int maxIter, const TPlaneWindow& window)
{
    TColorBarsData palette;
    ResetColorBarsData(palette);
    // The bars run in ascending order from 0 to the limit, the middle one at half of it: a limit
    // of 50 gives 0, 25 and 50.
    palette.Bars[0] = {0, RGBColor(0, 0, 0)};
    palette.Bars[1] = {maxIter / 2, RGBColor(40, 120, 255)};
    palette.Bars[2] = {maxIter, RGBColor(255, 255, 255)};
    palette.MaxIter = maxIter;
    // The limit is stored in 16 bits, so callers must stay at or below 65535; the largest one used
    // here is 60000. The path is returned even when writing fails, the failure being already
    // reported.
    EXPECT_TRUE(WriteParamFile(path, std::uint16_t(maxIter), window, palette)) << path.toStdString();
    return path;
}

// Mostly inside the set: every pixel runs to the limit, so the computation takes a while.
constexpr TPlaneWindow SlowWindow{-0.35L, 0.2L, 0.15L, -0.2L};

// Documents opened next compute in the 80-bit arithmetic and at 640 × 480: the vector
// fixed-point kernels that the automatic choice takes would end such a view of the test's small
// size within a few milliseconds, and the 80-bit kernel at 160 × 120 within about 150 ms, often
// before a second document had begun (some ten seconds of work on 15 cores now; the tests stop
// them long before).
void ComputeSlowly(TQuorbitMDIFrame& frame)
{
    PrefAutoArithmetic = false;
    frame.FDefaultArithmetic = arFloat80;
    PrefWindowWidth = 640;
    PrefWindowHeight = 480;
}

// The titles keep their mnemonic ampersands, so expected values are written like "Fe&nêtres". The
// order is that of the bar, which shows where a document's menus are inserted.
QStringList MenuBarTitles(QMainWindow* w)
{
    QStringList titles;
    for (QAction* a : w->menuBar()->actions())
        titles << a->text();
    return titles;
}

// Keeps the order of the list given; comparing the whole result checks the number of documents,
// their names and their order at once.
QStringList Captions(const QList<TKestrova*>& docs)
{
    QStringList captions;
    for (TKestrova* d : docs)
        captions << d->Caption();
    return captions;
}

// Gives each test a visible frame with the application's dialogs, small documents, no beep and a
// temporary folder. PrefAutoCompute is left as start-up sets it, so a new document begins to
// compute at once; tests that only look at windows, menus or captions turn it off first. Dialogs
// and messages are answered by SetModalHook and testenv::Messages, never by a user.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = std::make_unique<TQuorbitMDIFrame>();
        CreateApplicationForms(frame.get());
        // After the frame's start-up, which resets the preferences: small quiet documents.
        PrefWindowWidth = 160;
        PrefWindowHeight = 120;
        PrefBeep = false;
        dir = testenv::NewTempDir();
        // The file behind "Paramètres par défaut". Its limit of 64 is how a test recognises a
        // document made from it.
        PrefDefaultsFile = WriteView(dir + QStringLiteral("/defaults.qbx"), 64, DefaultPlaneWindow);
        frame->show();
        Settle();
    }
    void TearDown() override
    {
        // The frame ends before the events are settled, so that deletions it has postponed happen
        // in this test and not in the next one.
        frame.reset();
        Settle();
    }

    // The buttons that need a document. DefaultButton, SpeedButton1 and PrefButton are left out
    // because they stay usable without one.
    QList<QToolButton*> DocumentButtons() const
    {
        return {frame->SaveImageButton, frame->SaveParamButton, frame->BackButton,    frame->CalcButton,
                frame->NextButton,      frame->ViewButton,      frame->PaletteButton, frame->OptionButton};
    }
    // The bars are visited as they stand on screen, from left to right (1, 3, 2), so the names
    // come out in the order the user sees.
    QStringList EnabledButtons() const
    {
        QStringList names;
        for (TXToolBar* bar : {frame->XToolBar1, frame->XToolBar3, frame->XToolBar2})
            for (QToolButton* b : bar->Buttons())
                if (b->isEnabled())
                    names << b->objectName();
        return names;
    }
    // Copies of one QIcon share their cache key, so this tells which of the frame's two icons the
    // button holds without comparing pixels. It works only while the button is given those very
    // icons and not others made from the same picture.
    bool ShowsLedOn() const { return frame->CalcButton->icon().cacheKey() == frame->LedOnImage.cacheKey(); }
    bool ShowsLedOff() const { return frame->CalcButton->icon().cacheKey() == frame->LedOffImage.cacheKey(); }

    std::unique_ptr<TQuorbitMDIFrame> frame;
    QString dir;
};

TEST_F(FrameTest, StartsWithNoDocumentAndOnlyTheFileButtons)
{
    // StartUp with no argument is the plain start: it must open no document, show no message and
    // take no number from the counter.
    frame->StartUp({});
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Quorbit"));
    EXPECT_EQ(frame->ApplicationTitle(), QStringLiteral("Quorbit"));
    EXPECT_TRUE(frame->Documents().isEmpty());
    EXPECT_FALSE(frame->FOpenCommandLine);
    EXPECT_EQ(frame->FChildCounter, 0);
    EXPECT_EQ(frame->FDefaultScanMode, smDefault);
    EXPECT_EQ(frame->FDefaultArithmetic, arFloat80);
    // "Préférences..." and its button are enabled from the start.
    EXPECT_EQ(EnabledButtons(), QStringList({QStringLiteral("DefaultButton"), QStringLiteral("SpeedButton1"),
                                             QStringLiteral("PrefButton")}));
    EXPECT_TRUE(frame->Prfrences1->isEnabled());
    EXPECT_TRUE(ShowsLedOff());
    EXPECT_TRUE(testenv::Messages().Messages.empty());
}

TEST_F(FrameTest, ToolbarsStandSideBySideWithTheirButtonsAndHints)
{
    struct Bar {
        TXToolBar* bar;
        const char* caption;
        int left, length;
        QStringList buttons, hints;
    };
    // The numbers follow from the buttons: four of 25 pixels plus 4 make 104, three plus 4 make
    // 79. Each bar starts 2 pixels after the one before it: 2 + 104 + 2 = 108, then 108 + 79 + 2 =
    // 189.
    const Bar bars[] = {
        {frame->XToolBar1,
         "Outils fichier",
         2,
         104,
         {"DefaultButton", "SpeedButton1", "SaveImageButton", "SaveParamButton"},
         {"Nouvelle fractale", "Ouverture d'un fichier paramètres", "Enregistrer l'image sous",
          "Enregistrer les paramètres sous"}},
        {frame->XToolBar3,
         "Outils navigation",
         108,
         79,
         {"BackButton", "CalcButton", "NextButton"},
         {"Vue précédente", "Lancer/arrêter le calcul", "Vue suivante"}},
        {frame->XToolBar2,
         "Outils",
         189,
         104,
         {"ViewButton", "PaletteButton", "OptionButton", "PrefButton"},
         {"Selectionner vue", "Editeur de palette", "Paramètres du calcul", "Préférences"}},
    };
    // The dock is exactly as high as a bar's top of 2 plus its height of 30.
    EXPECT_EQ(frame->Docks1->height(), 32);
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.bar->Caption(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.bar->geometry(), QRect(b.left, 2, b.length, 30));
        QStringList names, hints;
        for (QToolButton* button : b.bar->Buttons()) {
            names << button->objectName();
            hints << button->toolTip();
            EXPECT_EQ(button->size(), QSize(25, 25));
        }
        EXPECT_EQ(names, b.buttons);
        EXPECT_EQ(hints, b.hints);
    }
    // Panel 0 is at least 320 wide and holds a whole mouse readout.
    QLabel* readout = frame->StatusPanels[0];
    EXPECT_GE(readout->width(), 320);
    EXPECT_GE(readout->contentsRect().width(), readout->fontMetrics().horizontalAdvance(QStringLiteral(
                                                   "x=-0.000000000000000000  y=-0.000000000000000000")));
    EXPECT_GE(frame->StatusPanels[1]->width(), 50);
}

TEST_F(FrameTest, FrameMenusCarryTheirCaptionsAndShortcuts)
{
    struct Item {
        QMenu* menu;
        QStringList captions;
        QStringList shortcuts;
    };
    // An empty caption stands for a separator. "Fenêtres" ends with one, after which the list of
    // open documents is added when there are any.
    const Item items[] = {
        {frame->Fichier,
         {"Ouvrir un fichier paramètre...", "Paramètres par défaut", "", "Préférences...", "Quitter"},
         {"Ctrl+O", "Ctrl+N", "", "", "Alt+F4"}},
        {frame->Fentres1,
         {"Vue précédente", "Vue suivante", "Plein écran", "", "Dupliquer", "", "Fermer", "Fermer toutes", "",
          "Mosaïque", "Cascade", ""},
         {"Alt+Left", "Alt+Right", "F11", "", "Ctrl+D", "", "Ctrl+W", "", "", "", "", ""}},
        {frame->Aide1, {"Sommaire...", "", "A propos..."}, {"", "", ""}},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.menu->title().toStdString());
        QStringList captions, shortcuts;
        for (QAction* a : item.menu->actions()) {
            // A separator is recorded as an empty string, which keeps the positions of captions
            // and shortcuts in step.
            captions << (a->isSeparator() ? QString() : a->text());
            // The portable form does not change with the desktop's language. shortcut() gives the
            // first key only; further keys of a command are checked below the loop.
            shortcuts << a->shortcut().toString(QKeySequence::PortableText);
        }
        EXPECT_EQ(captions, item.captions);
        EXPECT_EQ(shortcuts, item.shortcuts);
    }
    // The accelerators that were there stay first; the exploring keys come after them.
    EXPECT_EQ(frame->Quitter1->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Alt+F4"), QKeySequence("Ctrl+Q")}));
    EXPECT_EQ(frame->BackAction->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Alt+Left"), QKeySequence("Ctrl+Z")}));
}

TEST_F(FrameTest, UntitledDocumentsAndOpenedFilesShareOneCounter)
{
    // Neither value is the one the frame starts with (smDefault and arFloat80), so a document that
    // has them can only have taken them from the frame.
    frame->FDefaultScanMode = smSkipLines;
    frame->FDefaultArithmetic = arFloat64;
    PrefAutoCompute = false;
    const QString file = WriteView(dir + QStringLiteral("/vue.qbx"), 50, DefaultPlaneWindow);

    TKestrova* d1 = frame->NewChild();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Quorbit - Sans titre1"));
    frame->Dfaut1Click();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Quorbit - Sans titre2"));
    TKestrova* opened = frame->OpenParamFile(file);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Quorbit - vue.qbx"));
    // The opened file has used up number 3 although its caption does not show it, so the next
    // untitled document is number 4.
    frame->Dfaut1Click();
    EXPECT_EQ(frame->ApplicationTitle(), QStringLiteral("Quorbit - Sans titre4"));

    const QList<TKestrova*> docs = frame->Documents();
    EXPECT_EQ(Captions(docs), (QStringList{"Sans titre1", "Sans titre2", "vue.qbx", "Sans titre4"}));
    EXPECT_EQ(frame->FChildCounter, 4);
    // A new document takes the preferred scan mode; "Paramètres par défaut" always the
    // recursive one; a file takes the preferred arithmetic and keeps no modified mark.
    EXPECT_EQ(d1->ScanMode(), smSkipLines);
    EXPECT_EQ(docs[1]->ScanMode(), smRecursive);
    EXPECT_EQ(docs[1]->MaxIter(), 64);
    EXPECT_EQ(opened->Arithmetic(), arFloat64);
    EXPECT_EQ(opened->MaxIter(), 50);
    EXPECT_FALSE(opened->Modified());
    EXPECT_FALSE(docs[1]->Modified());
    EXPECT_TRUE(opened->StoreView());
    // The last document opened is the active one.
    EXPECT_EQ(frame->ActiveDocument(), docs[3]);
}

TEST_F(FrameTest, OpenParamFileChecksExtensionThenExistence)
{
    PrefAutoCompute = false;
    WriteView(dir + QStringLiteral("/VUE.QBX"), 50, DefaultPlaneWindow);
    // This file and the next hold valid parameters, so nothing but their names can get them
    // refused.
    WriteView(dir + QStringLiteral("/vue.qbx.bak"), 50, DefaultPlaneWindow);
    WriteView(dir + QStringLiteral("/vue"), 50, DefaultPlaneWindow);
    // A folder with the right extension exists but is no file, and must be reported as not found.
    QDir(dir).mkdir(QStringLiteral("dossier.qbx"));
    WriteView(dir + QStringLiteral("/gros.qbx"), 50, DefaultPlaneWindow);
    // Lengthened to 17 MB behind a valid beginning, so that only the size can be the reason for
    // refusing it.
    QFile(dir + QStringLiteral("/gros.qbx")).resize(17 * 1024 * 1024);
    struct Case {
        const char* name;
        const char* message; // empty: opened
    };
    // "absent.txt" settles the order of the checks: it fails both, and the message must be the one
    // about the format. "VUE.QBX" shows that the case of the extension does not matter.
    const Case cases[] = {
        {"VUE.QBX", ""},
        {"vue.qbx.bak", "Format de fichier non reconnu.\r"},
        {"vue", "Format de fichier non reconnu.\r"},
        {"absent.qbx", "Fichier non trouvé.\r"},
        {"dossier.qbx", "Fichier non trouvé.\r"},
        {"absent.txt", "Format de fichier non reconnu.\r"},
        {"gros.qbx", "Impossible de lire le fichier (il dépasse la limite de 16 Mo).\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::Messages().Clear();
        const QString path = dir + QLatin1Char('/') + QLatin1String(c.name);
        // Both counts are taken before the attempt, because a refused file must neither leave a
        // document behind nor use up a number, which would show as a gap in the "Sans titre"
        // captions.
        const int before = frame->FChildCounter;
        const qsizetype docsBefore = frame->Documents().size();
        TKestrova* doc = frame->OpenParamFile(path);
        if (*c.message == 0) {
            ASSERT_NE(doc, nullptr);
            EXPECT_EQ(doc->Caption(), QString::fromUtf8(c.name));
            EXPECT_TRUE(testenv::Messages().Messages.empty());
            continue;
        }
        EXPECT_EQ(doc, nullptr);
        ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
        const TMessage& m = testenv::Messages().Messages[0];
        EXPECT_EQ(m.Text, QString::fromUtf8(c.message) + path);
        EXPECT_EQ(m.Type, mtError);
        EXPECT_EQ(m.Buttons, int(mbCancel));
        EXPECT_EQ(frame->FChildCounter, before);
        EXPECT_EQ(frame->Documents().size(), docsBefore);
    }
}

TEST_F(FrameTest, EachCommandLineArgumentIsAFileOpenedInOrderAndOnce)
{
    PrefAutoCompute = false;
    QDir(dir).mkdir(QStringLiteral("Mes fractales"));
    // The spaces in the folder and file names would split this argument in two if the command line
    // were ever joined and cut again.
    const QString a = WriteView(dir + QStringLiteral("/Mes fractales/vue 1.qbx"), 50, DefaultPlaneWindow);
    const QString b = WriteView(dir + QStringLiteral("/b.qbx"), 60, DefaultPlaneWindow);
    const QString absent = dir + QStringLiteral("/absent.qbx");
    // Written as valid parameters, so it is the extension alone that gets it refused.
    const QString notes = WriteView(dir + QStringLiteral("/notes.txt"), 50, DefaultPlaneWindow);
    const QStringList args = {a, absent, b, notes};

    // A missing file and one of another kind are said as any opening says them; the others
    // open, each in its own document, in the order given.
    frame->StartUp(args);
    EXPECT_EQ(Captions(frame->Documents()), (QStringList{"vue 1.qbx", "b.qbx"}));
    EXPECT_EQ(frame->Documents().at(1)->MaxIter(), 60);
    EXPECT_EQ(testenv::Messages().Texts(),
              (QStringList{QStringLiteral("Fichier non trouvé.\r") + absent,
                           QStringLiteral("Format de fichier non reconnu.\r") + notes}));
    // The command line is opened once only.
    frame->StartUp(args);
    EXPECT_EQ(frame->Documents().size(), 2);
}

TEST_F(FrameTest, OpenDialogOpensEverySelectedFileInOrder)
{
    PrefAutoCompute = false;
    WriteView(dir + QStringLiteral("/a.qbx"), 50, DefaultPlaneWindow);
    WriteView(dir + QStringLiteral("/b.qbx"), 60, DefaultPlaneWindow);
    QFileDialog* seen = nullptr;
    // The hook takes the place of the user: it receives the dialog that would have been run and
    // returns its result. Any other kind of dialog leaves seen null, which the assertion after the
    // click reports.
    SetModalHook([&](QDialog* d) {
        seen = qobject_cast<QFileDialog*>(d);
        if (!seen)
            return int(mrCancel);
        seen->setDirectory(dir);
        // Several names go in one quoted string, as typed in the dialog's name field. They are
        // deliberately not in alphabetical order, so that the order of opening can be seen to be
        // the order of selection.
        seen->selectFile(QStringLiteral("\"b.qbx\" \"a.qbx\""));
        return int(mrOk);
    });
    frame->SpeedButton1->click();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen, frame->OpenDialogParam);
    EXPECT_EQ(seen->windowTitle(), QStringLiteral("Ouvrir un fichier de paramètres"));
    EXPECT_EQ(seen->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(seen->nameFilters(), (QStringList{QStringLiteral("FichiersQuorbit (*.qbx)"),
                                                QStringLiteral("Images avec leur vue (*.png *.jpg *.jpeg)"),
                                                QStringLiteral("Tous fichiers (*.*)")}));
    EXPECT_EQ(Captions(frame->Documents()), (QStringList{"b.qbx", "a.qbx"}));

    // Cancelled: nothing opens.
    SetModalHook([](QDialog*) { return int(mrCancel); });
    frame->Ouvrirunfichierparamtre1->trigger();
    EXPECT_EQ(frame->Documents().size(), 2);
}

TEST_F(FrameTest, ComputationThroughTheFrameDrivesTheButtons)
{
    frame->DefaultButton->click();
    TKestrova* doc = frame->ActiveDocument();
    ASSERT_NE(doc, nullptr);
    // Computing: the lit LED, the document buttons that exist enabled.
    EXPECT_TRUE(doc->Computing());
    EXPECT_TRUE(ShowsLedOn());
    EXPECT_TRUE(frame->CalcButton->isEnabled());
    EXPECT_TRUE(frame->SaveParamButton->isEnabled());
    // Commands that the document does not offer yet keep their buttons disabled.
    EXPECT_EQ(frame->PaletteButton->isEnabled(), doc->Couleurs1->isEnabled());
    EXPECT_EQ(frame->OptionButton->isEnabled(), doc->ParamtresCalcul->isEnabled());
    EXPECT_TRUE(frame->SaveImageButton->isEnabled());
    // With an empty view history the navigation buttons stay off.
    EXPECT_FALSE(frame->BackButton->isEnabled());
    EXPECT_FALSE(frame->NextButton->isEnabled());
    EXPECT_FALSE(frame->ViewButton->isEnabled());

    ASSERT_TRUE(WaitFor([&] { return !doc->Computing(); }));
    EXPECT_EQ(doc->StatusLineText(), QStringLiteral("Terminé."));
    EXPECT_TRUE(ShowsLedOff());
    EXPECT_TRUE(frame->CalcButton->isEnabled());
    // Each pixel is counted once whatever the scan mode, so the total is width times height. The
    // product is formed in 64 bits.
    EXPECT_EQ(doc->Statistics().PixelCount, qint64(doc->Image().Width()) * doc->Image().Height());

    // The calculation button starts a computation, and stops it when pressed again.
    WriteView(PrefDefaultsFile, 20000, SlowWindow);
    doc->ReadParam(PrefDefaultsFile);
    frame->CalcButton->click();
    EXPECT_TRUE(doc->Computing());
    EXPECT_TRUE(ShowsLedOn());
    frame->CalcButton->click();
    // Stopping is a request that the worker answers later, so the end is awaited here and not
    // expected straight after the click.
    ASSERT_TRUE(WaitFor([&] { return !doc->Computing(); }));
    EXPECT_TRUE(ShowsLedOff());
    EXPECT_EQ(doc->StatusLineText(), QStringLiteral("Terminé."));
}

TEST_F(FrameTest, ToolbarButtonsAreEnabledExactlyWhenTheActionTheyRunIs)
{
    frame->DefaultButton->click();
    TKestrova* first = frame->ActiveDocument();
    ASSERT_NE(first, nullptr);
    // Each computation is awaited before going on, because its end changes the state of commands
    // and could otherwise switch a button in the middle of the checks below.
    ASSERT_TRUE(WaitFor([&] { return !first->Computing(); }));
    frame->DefaultButton->click();
    TKestrova* second = frame->ActiveDocument();
    ASSERT_NE(second, first);
    ASSERT_TRUE(WaitFor([&] { return !second->Computing(); }));
    Settle();

    // The frame's menu commands and the active document's: one switch for button and item.
    const std::pair<QToolButton*, QAction*> shared[] = {
        {frame->DefaultButton, frame->Dfaut1},     {frame->SpeedButton1, frame->Ouvrirunfichierparamtre1},
        {frame->PrefButton, frame->Prfrences1},    {frame->SaveImageButton, second->Enregistrerlimagesous1},
        {frame->PaletteButton, second->Couleurs1}, {frame->OptionButton, second->ParamtresCalcul}};
    for (auto [button, action] : shared) {
        SCOPED_TRACE(button->objectName().toStdString());
        ASSERT_TRUE(action->isEnabled());
        EXPECT_TRUE(button->isEnabled());
        // Switching the action off and on again shows that the button follows it at each change,
        // and did not just copy its state once.
        action->setEnabled(false);
        EXPECT_FALSE(button->isEnabled());
        action->setEnabled(true);
        EXPECT_TRUE(button->isEnabled());
    }

    // The document buttons follow the active document only.
    first->Couleurs1->setEnabled(false);
    EXPECT_TRUE(frame->PaletteButton->isEnabled());
    first->Couleurs1->setEnabled(true);
    // With the other document active the roles are exchanged: the button must let go of the second
    // one's action and follow the first one's.
    frame->ClientArea->setActiveSubWindow(first->SubWindow());
    Settle();
    ASSERT_EQ(frame->ActiveDocument(), first);
    second->Couleurs1->setEnabled(false);
    EXPECT_TRUE(frame->PaletteButton->isEnabled());
    first->Couleurs1->setEnabled(false);
    EXPECT_FALSE(frame->PaletteButton->isEnabled());
    // Both are switched on again so that the buttons found disabled after closing cannot owe it to
    // an action left off here.
    first->Couleurs1->setEnabled(true);
    second->Couleurs1->setEnabled(true);

    // Closing every document leaves them disabled, though the closed documents' actions were on.
    frame->Fermertoutes1->trigger();
    Settle();
    ASSERT_TRUE(frame->Documents().isEmpty());
    for (QToolButton* b : {frame->SaveImageButton, frame->PaletteButton, frame->OptionButton})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(FrameTest, DuplicateShowsTheSourceImageAtOnceAndComputesNothing)
{
    // The source comes from "Paramètres par défaut" and is therefore recursive. Giving new
    // documents another mode makes it visible below that the copy takes theirs and not the
    // source's.
    frame->FDefaultScanMode = smSkipLines;
    frame->Dfaut1Click();
    TKestrova* source = frame->ActiveDocument();
    ASSERT_TRUE(WaitFor([&] { return !source->Computing(); }));
    // Set once the computation is over, and different from what a new document gets, so that a
    // copied arithmetic would show.
    source->SetArithmetic(arFixed16);

    frame->Dupliquerfentre1Click();
    TKestrova* copy = frame->ActiveDocument();
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->Caption(), QStringLiteral("Sans titre2"));
    EXPECT_FALSE(copy->Computing());
    EXPECT_FALSE(copy->Modified());
    EXPECT_TRUE(copy->StoreView());
    EXPECT_EQ(copy->Image().Image(), source->Image().Image());
    EXPECT_EQ(copy->Image().Window(), source->Image().Window());
    EXPECT_EQ(copy->ColorMap(), source->ColorMap());
    // The plane window: the source's (no longer through a file's 18 significant digits).
    const TPlaneWindow cw = copy->Window(), sw = source->Window();
    for (auto [c, s] :
         {std::pair{cw.Left, sw.Left}, {cw.Top, sw.Top}, {cw.Right, sw.Right}, {cw.Bottom, sw.Bottom}})
        EXPECT_NEAR(double(c), double(s), 1e-15);
    EXPECT_EQ(copy->MaxIter(), source->MaxIter());
    EXPECT_EQ(copy->Palette(), source->Palette());
    // What a parameter file does not hold comes from a new document.
    EXPECT_EQ(copy->ScanMode(), smSkipLines);
    EXPECT_EQ(copy->Arithmetic(), arFixed32);
    // A computation that had merely been postponed to the event loop would begin here, so the
    // check is made a second time after it.
    Settle();
    EXPECT_FALSE(copy->Computing());
    EXPECT_TRUE(testenv::Messages().Messages.empty());

    // Without a document there is nothing to copy.
    frame->Fermertoutes1Click();
    Settle();
    frame->Dupliquerfentre1Click();
    EXPECT_TRUE(frame->Documents().isEmpty());
}

TEST_F(FrameTest, PaletteButtonRunsThePaletteEditorOnTheActiveDocument)
{
    PrefAutoCompute = false;
    frame->NewChild();
    TKestrova* second = frame->NewChild();
    ASSERT_EQ(frame->ActiveDocument(), second);
    // Only the second, active document gets a shift. The 7 read from the editor then proves that
    // it was loaded from this document and not from the first.
    second->SetColorShift(7);
    EXPECT_TRUE(frame->PaletteButton->isEnabled());
    // The editor is one of the dialogs made at start-up, owned by the frame.
    ASSERT_NE(PatternForm.data(), nullptr);
    EXPECT_EQ(PatternForm->parentWidget(), frame.get());
    QDialog* seen = nullptr;
    // A value that means the hook never saw the palette editor.
    int shift = -1;
    SetModalHook([&](QDialog* d) {
        seen = d;
        // The position has to be read while the dialog is up, since the editor is shared and
        // loaded for the document that runs it.
        if (d == PatternForm.data())
            shift = PatternForm->ColorBarShift->Position;
        return int(mrCancel);
    });
    frame->PaletteButton->click();
    EXPECT_EQ(seen, PatternForm.data());
    EXPECT_EQ(shift, 7);
}

TEST_F(FrameTest, ClosingTheLastDocumentDisablesTheDocumentButtons)
{
    PrefAutoCompute = false;
    frame->NewChild();
    EXPECT_TRUE(frame->CalcButton->isEnabled());
    EXPECT_TRUE(frame->SaveParamButton->isEnabled());
    frame->NewChild();
    // This document is closed through its own window and the last one through the frame's command:
    // both ways must lead to the same state.
    frame->ActiveDocument()->SubWindow()->close();
    Settle();
    ASSERT_EQ(frame->Documents().size(), 1);
    // One document is left and becomes active, so the buttons must stay on and follow it.
    EXPECT_FALSE(frame->FNoChild);
    EXPECT_TRUE(frame->CalcButton->isEnabled());
    EXPECT_NE(frame->windowTitle(), QStringLiteral("Quorbit"));

    frame->Fermer1Click();
    Settle();
    EXPECT_TRUE(frame->Documents().isEmpty());
    EXPECT_TRUE(frame->FNoChild);
    for (QToolButton* b : DocumentButtons())
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(frame->DefaultButton->isEnabled());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Quorbit"));
    // The application's title keeps its last value.
    EXPECT_EQ(frame->ApplicationTitle(), QStringLiteral("Quorbit - Sans titre1"));
    EXPECT_EQ(MenuBarTitles(frame.get()), (QStringList{"&Fichier", "Fe&nêtres", "&Aide"}));
}

// The document window's own menu takes the desktop's close keys (Ctrl+W on most): a key held
// twice in one window would do nothing, so "Fermer" of "Fenêtres" keeps it.
TEST_F(FrameTest, CtrlWClosesTheActiveDocument)
{
    PrefAutoCompute = false;
    frame->activateWindow();
    // Shortcuts reach only the active window, so a key sent earlier would be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    // QPointer turns null when the object is deleted, which is how the test sees that closing also
    // destroys the document.
    QPointer<TKestrova> first = frame->NewChild();
    QPointer<TKestrova> second = frame->NewChild();
    Settle();
    for (QAction* action : second->SubWindow()->systemMenu()->actions())
        EXPECT_FALSE(action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
            << action->text().toStdString();
    // The key is sent to the picture, where the focus is when a user explores, so it has to travel
    // from the document up to the frame's command.
    second->PaintBox->setFocus();
    QTest::keyClick(second->PaintBox, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return second.isNull(); }));
    EXPECT_FALSE(first.isNull());
}

TEST_F(FrameTest, ActiveDocumentMenusReplaceTheFileMenu)
{
    PrefAutoCompute = false;
    EXPECT_EQ(MenuBarTitles(frame.get()), (QStringList{"&Fichier", "Fe&nêtres", "&Aide"}));
    // The two "Fichier" menus have the same title, so the list of titles cannot tell them apart;
    // the identity of the menu's action can.
    EXPECT_EQ(frame->menuBar()->actions().first(), frame->Fichier->menuAction());

    TKestrova* first = frame->NewChild();
    TKestrova* second = frame->NewChild();
    Settle();
    EXPECT_EQ(MenuBarTitles(frame.get()),
              (QStringList{"&Fichier", "&Edition", "&Calcul", "&Image", "Fe&nêtres", "&Aide"}));
    EXPECT_EQ(frame->menuBar()->actions().first(), second->Fichier->menuAction());

    // The window list ends "Fenêtres": one checkable item per document, the active one checked.
    emit frame->Fentres1->aboutToShow();
    QStringList items;
    QList<bool> checked;
    for (QAction* a : frame->WindowListActions()) {
        items << a->text();
        checked << a->isChecked();
    }
    EXPECT_EQ(items, (QStringList{"&1 Sans titre1", "&2 Sans titre2"}));
    EXPECT_EQ(checked, (QList<bool>{false, true}));
    EXPECT_EQ(frame->Fentres1->actions().last(), frame->WindowListActions().last());

    // Choosing an item activates its document, and the title and the menus must change with it.
    frame->WindowListActions().first()->trigger();
    Settle();
    EXPECT_EQ(frame->ActiveDocument(), first);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Quorbit - Sans titre1"));
    EXPECT_EQ(frame->menuBar()->actions().first(), first->Fichier->menuAction());

    frame->Fermertoutes1Click();
    Settle();
    EXPECT_EQ(MenuBarTitles(frame.get()), (QStringList{"&Fichier", "Fe&nêtres", "&Aide"}));
    emit frame->Fentres1->aboutToShow();
    EXPECT_TRUE(frame->WindowListActions().isEmpty());
}

TEST_F(FrameTest, CloseAllAsksFromTheLastDocumentAndStopsAtARefusal)
{
    PrefAutoCompute = false;
    // Marked as modified so that each of them asks before closing; an unmodified document closes
    // without a question and would not show the order.
    for (int i = 0; i < 4; ++i)
        frame->NewChild()->SetModified(true);
    // The active one is not the last: every document is asked about, from the last.
    frame->ClientArea->setActiveSubWindow(frame->Documents().at(1)->SubWindow());
    // The answers are given in the order of the questions, so they must be queued before the
    // command runs.
    testenv::Messages().Answer(mrNo);     // Sans titre4 closes
    testenv::Messages().Answer(mrNo);     // Sans titre3 closes
    testenv::Messages().Answer(mrCancel); // Sans titre2 stays, and so does Sans titre1
    frame->Fermertoutes1->trigger();
    Settle();
    EXPECT_EQ(testenv::Messages().Texts(),
              (QStringList{"Voulez vous enregistrer les paramètres de Sans titre4 ?",
                           "Voulez vous enregistrer les paramètres de Sans titre3 ?",
                           "Voulez vous enregistrer les paramètres de Sans titre2 ?"}));
    EXPECT_EQ(Captions(frame->Documents()), (QStringList{"Sans titre1", "Sans titre2"}));

    // Without a refusal all of them close, the unmodified ones without a word.
    frame->Documents().at(0)->SetModified(false);
    testenv::Messages().Clear();
    testenv::Messages().Answer(mrNo);
    frame->Fermertoutes1->trigger();
    Settle();
    EXPECT_EQ(testenv::Messages().Texts(),
              QStringList{"Voulez vous enregistrer les paramètres de Sans titre2 ?"});
    EXPECT_TRUE(frame->Documents().isEmpty());
}

// "Enregistrer les paramètres sous..." renames the active document: the frame's title and the
// window list follow at once; another document's new name leaves the title alone.
TEST_F(FrameTest, SavingUnderAnotherNameRetitlesTheFrameAtOnce)
{
    PrefAutoCompute = false;
    TKestrova* first = frame->NewChild();
    TKestrova* second = frame->NewChild();
    Settle();
    ASSERT_EQ(frame->ActiveDocument(), second);
    const QString saved = dir + QStringLiteral("/nouveau nom.qbx");
    // Chooses the new name in the file dialog and cancels any other dialog.
    SetModalHook([&](QDialog* d) {
        if (auto* files = qobject_cast<QFileDialog*>(d)) {
            files->selectFile(saved);
            return int(mrOk);
        }
        return int(mrCancel);
    });
    // Called directly and not through its menu item, for its result: true says that the file was
    // really written under the new name.
    ASSERT_TRUE(second->Enregistrerlesparamtressous1Click());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Quorbit - nouveau nom.qbx"));
    // The window list is refreshed only when its menu is about to show, unlike the title, which
    // has to be right already.
    emit frame->Fentres1->aboutToShow();
    EXPECT_EQ(frame->WindowListActions().last()->text(), QStringLiteral("&2 nouveau nom.qbx"));

    // The first document is not active, so its new name must not reach the title.
    first->SetCaption(QStringLiteral("autre.qbx"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Quorbit - nouveau nom.qbx"));
}

TEST_F(FrameTest, FrameCloseIsRefusedWhenOneDocumentRefuses)
{
    PrefAutoCompute = false;
    frame->NewChild()->SetModified(true);
    frame->NewChild();
    testenv::Messages().Answer(mrCancel);
    // close() returns false when the event is refused. The second document, which has nothing to
    // save, must stay open as well: a refusal leaves everything as it was.
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(testenv::Messages().Texts(),
              QStringList{"Voulez vous enregistrer les paramètres de Sans titre1 ?"});
    EXPECT_EQ(frame->Documents().size(), 2);
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(FrameTest, ClosingTheFrameWhileTwoDocumentsComputeEndsCleanly)
{
    const QString slow = WriteView(dir + QStringLiteral("/slow.qbx"), 60000, SlowWindow);
    // The same file is opened twice, which gives two independent documents and so two computations
    // at a time.
    TKestrova* a = frame->OpenParamFile(slow);
    TKestrova* b = frame->OpenParamFile(slow);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->Computing() && b->Computing());
    QPointer<TKestrova> pa(a), pb(b);

    EXPECT_TRUE(frame->close());
    // Every worker has finished its work; the frame's end follows at once.
    for (TKestrova* doc : {a, b})
        EXPECT_TRUE(!doc->Thread() || doc->Thread()->Done());
    EXPECT_TRUE(testenv::Messages().Messages.empty());
    // The documents belong to the frame and go with it, which the two guarded pointers confirm
    // once the events are settled.
    frame.reset();
    Settle();
    EXPECT_TRUE(pa.isNull());
    EXPECT_TRUE(pb.isNull());
}

TEST_F(FrameTest, DestroyingTheFrameStopsRunningWorkers)
{
    // Has to come before the files are opened, since it sets what new documents take. The workers
    // must still be busy when the frame is destroyed.
    ComputeSlowly(*frame);
    const QString slow = WriteView(dir + QStringLiteral("/slow.qbx"), 60000, SlowWindow);
    std::vector<pid_t> threads; // the thread of each computation
    for (int i = 0; i < 2; ++i) {
        TKestrova* doc = frame->OpenParamFile(slow);
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(doc->Computing());
        // The identifier is 0 until the thread has really started, and is needed now because the
        // thread object disappears with the frame.
        ASSERT_TRUE(WaitFor([&] { return doc->Thread()->ThreadId() != 0; }));
        threads.push_back(doc->Thread()->ThreadId());
    }
    // (each takes helpers as soon as it computes, on a machine of more than one core)
    const int served = DefaultThreadCount() > 1 ? 2 : 0;
    EXPECT_TRUE(WaitFor([&] { return ComputationsServed() == served; }));
    // Destroyed without close(), so it is the destructors that must stop the workers and wait for
    // them.
    frame.reset();
    // Gone when the frame is: neither thread still runs, and the program's computing threads
    // work for nobody.
    for (pid_t tid : threads)
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(tid))) << tid;
    EXPECT_EQ(ComputationsServed(), 0);
    Settle();
}

TEST_F(FrameTest, TileMakesFullWidthStrips)
{
    PrefAutoCompute = false;
    frame->resize(700, 600);
    for (int i = 0; i < 3; ++i)
        frame->NewChild();
    Settle();
    frame->Mos1Click();
    const QRect area = frame->ClientArea->viewport()->rect();
    int top = 0;
    // Creation order is the order from top to bottom, so each window must begin exactly where the
    // previous one ends.
    for (QMdiSubWindow* sub : frame->ClientArea->subWindowList(QMdiArea::CreationOrder)) {
        EXPECT_EQ(sub->geometry().left(), 0);
        EXPECT_EQ(sub->geometry().width(), area.width());
        EXPECT_EQ(sub->geometry().top(), top);
        top += sub->geometry().height();
    }
    // The strips fill the area to its last pixel, even when its height does not divide by three.
    EXPECT_EQ(top, area.height());
}

TEST(FrameHistoryButtons, FollowThePositionInTheSharedHistory)
{
    struct Case {
        int position, count;
        THistoryButtonStates expected;
    };
    // The three states are back, next and view. Back needs a position above 0 and more than one
    // view, next a view after the position, view a history that is not empty. A position equal to
    // the count is the end, past the last entry: {2, 2} allows back but not next, and {1, 1}
    // allows neither since its one view is already shown.
    const Case cases[] = {
        {0, 0, {false, false, false}}, {1, 1, {false, false, true}}, {0, 1, {false, false, true}},
        {2, 2, {true, false, true}},   {0, 2, {false, true, true}},  {1, 2, {true, false, true}},
        {1, 3, {true, true, true}},    {2, 3, {true, false, true}},  {3, 3, {true, false, true}},
        {0, 3, {false, true, true}},   {2, 5, {true, true, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistoryButtonStates(c.position, c.count), c.expected) << c.position << "/" << c.count;
}

TEST_F(FrameTest, HistoryButtonsMoveThroughTheViewsAllDocumentsShare)
{
    frame->DefaultButton->click();
    TKestrova* doc = frame->ActiveDocument();
    ASSERT_TRUE(WaitFor([&] { return !doc->Computing(); }));
    // A reference to the history itself, not a copy, so the counts and positions below are the
    // current ones.
    const TViewHistory& history = HistoryView->History();
    // The first view is recorded by its computation, without any action of the user.
    ASSERT_EQ(history.Count(), 1);
    EXPECT_TRUE(frame->ViewButton->isEnabled());
    EXPECT_FALSE(frame->BackButton->isEnabled());
    EXPECT_FALSE(frame->NextButton->isEnabled());

    // Another window gives the next computation a second view to record.
    doc->SetWindow({-1.5L, 0.5L, 0.5L, -0.5L});
    frame->CalcButton->click();
    ASSERT_TRUE(WaitFor([&] { return !doc->Computing(); }));
    ASSERT_EQ(history.Count(), 2);
    EXPECT_TRUE(frame->BackButton->isEnabled());
    EXPECT_FALSE(frame->NextButton->isEnabled());

    // From the end, back passes over the last entry, which is the view on screen, and lands on
    // entry 0 of the two.
    frame->BackButton->click();
    // The window changes with the click itself; the computation that follows is awaited only
    // afterwards.
    EXPECT_EQ(doc->Window(), history.Entry(0).Window);
    ASSERT_TRUE(WaitFor([&] { return !doc->Computing(); }));
    EXPECT_EQ(history.Position(), 0);
    EXPECT_FALSE(frame->BackButton->isEnabled());
    EXPECT_TRUE(frame->NextButton->isEnabled());

    frame->NextButton->click();
    EXPECT_EQ(doc->Window(), history.Entry(1).Window);
    ASSERT_TRUE(WaitFor([&] { return !doc->Computing(); }));
    // Going forward stops on the index of the last entry, 1, and not on the end position 2 that
    // follows a newly recorded view.
    EXPECT_EQ(history.Position(), 1);
    EXPECT_EQ(history.Count(), 2); // navigation records nothing
    // Back on the last view: the first one is one click away again.
    EXPECT_TRUE(frame->BackButton->isEnabled());
    EXPECT_FALSE(frame->NextButton->isEnabled());
    // The same step as before but from position 1 instead of 2: both have to lead to entry 0.
    frame->BackButton->click();
    EXPECT_EQ(doc->Window(), history.Entry(0).Window);
    ASSERT_TRUE(WaitFor([&] { return !doc->Computing(); }));
    frame->NextButton->click();
    ASSERT_TRUE(WaitFor([&] { return !doc->Computing(); }));

    // A new document that has computed nothing yet reaches the shared history through the
    // button; closing the dialog on the last view returns the history to its end.
    PrefAutoCompute = false;
    TKestrova* other = frame->NewChild();
    Settle();
    // The document's own command is off while the button is on: unlike the palette button, this
    // one depends on the shared history and not on the active document's action.
    EXPECT_FALSE(other->Slectionner1->isEnabled());
    EXPECT_TRUE(frame->ViewButton->isEnabled());
    QString number;
    SetModalHook([&](QDialog* dialog) {
        EXPECT_EQ(dialog, HistoryView.data());
        // The dialog numbers the views from 1, so "2" is entry 1, the last one. The label is read
        // inside the hook, while the dialog is in use.
        number = HistoryView->NumberLabel->text();
        return int(mrOk);
    });
    frame->ViewButton->click();
    EXPECT_EQ(number, "2");
    EXPECT_EQ(other->Window(), history.Entry(1).Window);
    // Accepting the last of two views moves the position from 1 to 2, the end of the history, from
    // where the next back leads to entry 0.
    EXPECT_EQ(history.Position(), 2);
    EXPECT_TRUE(frame->BackButton->isEnabled());
}

TEST_F(FrameTest, AboutBoxIsModalAndItsLogoComesToRestAtTheCentre)
{
    QDialog* shown = nullptr;
    // Only notes which dialog the command runs; the hook answers at once, so the animation is not
    // seen here.
    SetModalHook([&](QDialog* d) {
        shown = d;
        return int(mrOk);
    });
    frame->Apropos2->trigger();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown, AboutDialog.data());
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("A propos"));

    // Shown for real, the logo slides in for one second, then the version appears.
    TAboutDialog* about = AboutDialog;
    // show() does not go through the modal hook, so the dialog really appears and its animation
    // runs.
    about->show();
    EXPECT_FALSE(about->Label2->isVisible());
    EXPECT_LT(about->Panel2->x(), 0);
    // Five seconds for a slide of one, which leaves room for a slow machine.
    ASSERT_TRUE(WaitFor([&] { return !about->Animating(); }, 5000));
    EXPECT_TRUE(about->Label2->isVisible());
    // The version --version shows, and the licence.
    EXPECT_EQ(about->Label2->text(), QStringLiteral("Quorbit ") + ProgramVersion());
    const QLabel* credits = about->findChild<QLabel*>(QStringLiteral("Credits"));
    ASSERT_NE(credits, nullptr);
    EXPECT_TRUE(credits->text().contains(QStringLiteral("GPL-3.0-or-later")));
    EXPECT_EQ(about->Panel2->x(), (about->Panel1->width() - about->Panel2->width()) / 2);
    about->hide();
}

TEST(AboutLogo, SlidesFromBeyondTheLeftEdgeAndSlowsDownToTheCentre)
{
    // Panel 320 wide, logo 220: x0 = -321, centre 50, distance 371.
    struct Case {
        double t;
        int left;
    };
    // The steps fit 1 - (1 - t)² of the distance: at t = 0.5 three quarters of 371 is 278.25,
    // giving -42.75, rounded to -43, which is -321 + 278. At 0.25 the share is 0.4375 and the logo
    // has come 162 pixels.
    const Case cases[] = {{0.0, -321}, {0.25, -321 + 162}, {0.5, -321 + 278}, {0.75, -321 + 348}, {1.0, 50}};
    for (const Case& c : cases)
        EXPECT_EQ(AboutLogoLeft(320, 220, c.t), c.left) << c.t;
    // Halves go to the even neighbour: panel 101, logo 0 gives x0 -102, centre 50.5 -> 50.
    EXPECT_EQ(AboutLogoLeft(101, 0, 1.0), 50);
}

TEST_F(FrameTest, ContentsOpenTheHelpWindowAtItsFirstTopic)
{
    EXPECT_EQ(HelpTopicPath(1), QStringLiteral(":/help/index.html"));
    // A topic that does not exist leads to the contents page, so a wrong number still opens the
    // help.
    EXPECT_EQ(HelpTopicPath(9999), QStringLiteral(":/help/index.html"));
    frame->Sommaire2->trigger();
    THelpWindow* help = HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->Browser()->source(), QUrl(QStringLiteral("qrc:/help/index.html")));
    // Words of the page are looked for because the address alone would be right even if nothing
    // had been loaded from it.
    const QString text = help->Browser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Ouvrir un fichier de paramètres")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pause/Reprise")));
    help->close();
}

} // namespace
namespace {
TEST_F(FrameTest, MaximisedDocumentWritesItsStatusIntoTheFramePanel)
{
    PrefAutoCompute = false;
    TKestrova* doc = frame->NewChild();
    Settle();
    doc->Status(QStringLiteral("normal"));
    EXPECT_EQ(doc->StatusLineText(), QStringLiteral("normal"));
    // While the document is not maximised the frame's panel must stay empty, or the same text
    // would appear twice.
    EXPECT_TRUE(frame->StatusPanels[1]->text().isEmpty());

    doc->SubWindow()->showMaximized();
    Settle();
    doc->Status(QStringLiteral("maximised"));
    EXPECT_EQ(frame->StatusPanels[1]->text(), QStringLiteral("maximised"));
    EXPECT_FALSE(doc->StatusBar1->isVisible());

    // Laying the maximised document out again keeps its own status line hidden.
    frame->resize(frame->width() + 200, frame->height() + 150);
    Settle();
    EXPECT_FALSE(doc->StatusBar1->isVisible());
    doc->Status(QStringLiteral("encore"));
    EXPECT_EQ(frame->StatusPanels[1]->text(), QStringLiteral("encore"));

    // Leaving the maximised state has to give the document its own status line back.
    doc->SubWindow()->showNormal();
    Settle();
    EXPECT_TRUE(doc->StatusBar1->isVisible());
}
TEST_F(FrameTest, OutputCommandsUseTheFramesDialogsAndPrinter)
{
    // The output dialogs exist once, made with the others at start-up.
    EXPECT_EQ(StatisticsForm->parent(), frame.get());
    EXPECT_EQ(PageSetupForm->parent(), frame.get());
    EXPECT_EQ(JPEGQualityDialog->parent(), frame.get());

    frame->DefaultButton->click();
    TKestrova* doc = frame->ActiveDocument();
    ASSERT_NE(doc, nullptr);
    // Output needs a finished image, so the commands are checked only once the computation is
    // over.
    ASSERT_TRUE(WaitFor([&] { return !doc->Computing(); }));
    EXPECT_TRUE(doc->Miseenpage1->isEnabled());
    EXPECT_TRUE(doc->Imprimer1->isEnabled());
    EXPECT_TRUE(doc->Statistiques1->isEnabled());

    // The image button runs the document's export.
    QList<QDialog*> seen;
    // Records each dialog in the order it is run and accepts it; a file dialog is first given a
    // name, whose extension asks for a BMP.
    SetModalHook([&](QDialog* dialog) {
        seen << dialog;
        if (auto* fd = qobject_cast<QFileDialog*>(dialog)) {
            fd->selectFile(dir + QStringLiteral("/vue.bmp"));
            return int(mrOk);
        }
        return int(mrOk);
    });
    frame->SaveImageButton->click();
    // Exactly one dialog: this format needs no further question, such as the quality of a JPEG.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], doc->SaveDialogImage);
    EXPECT_EQ(QImage(dir + QStringLiteral("/vue.bmp")).size(), doc->Image().Image().size());

    // The printer set-up and the print dialogs are the frame's, on its one printer; without any
    // printer the output goes to a PDF file.
    seen.clear();
    doc->Configurerlimpression1->trigger();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], frame->PrinterSetupDialog1);
    EXPECT_EQ(frame->PrinterSetupDialog1->printer(), frame->Printer());
    // Titled by its command, not "Mise en page" as the document's own page dialog is.
    EXPECT_EQ(frame->PrinterSetupDialog1->windowTitle(), QStringLiteral("Configurer l'impression"));

    // Sending the output to a PDF file lets the print command run to its end on a machine without
    // a printer.
    frame->Printer()->setOutputFormat(QPrinter::PdfFormat);
    frame->Printer()->setOutputFileName(dir + QStringLiteral("/page.pdf"));
    seen.clear();
    doc->Miseenpage1->trigger();
    doc->Imprimer1->trigger();
    // One dialog from each command, in the order they were triggered: page set-up belongs to the
    // application's forms, printing to the frame.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], PageSetupForm.data());
    EXPECT_EQ(seen[1], frame->PrintDialog1);
    EXPECT_EQ(frame->PrintDialog1->printer(), frame->Printer());
    EXPECT_TRUE(testenv::Messages().Messages.empty());
    // The file is looked at straight after the command, so printing must have finished within it;
    // a dialog accepted without any output would leave no file.
    EXPECT_GT(QFileInfo(dir + QStringLiteral("/page.pdf")).size(), 0);
}

} // namespace
