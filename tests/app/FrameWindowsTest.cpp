// The frame's windows as a desktop user handles them: where new documents open (also while one
// is maximised), "Cascade", the frame's own size and its place between runs, the title and the
// status panels, the open dialog's name and help, the defaults without their file, and a
// window minimised while a dialog waits.
#include "app/FrameGeometry.h"
#include "app/PreferencesFile.h"
#include "app/QuorbitMDIFrame.h"
#include "base/Prefs.h"
#include "common/EventLoop.h"
#include "common/TestEnvironment.h"
#include "document/Kestrova.h"
#include "document/ParamFile.h"
#include "engine/BitmapRanged.h"
#include "ui/FileDialogs.h"
#include "ui/Help.h"
#include "ui/PaintBoxRanged.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testenv::Settle;
using testenv::WaitFor;

// Writes a small view file and hands the path back, so the call can sit inside an open call. Its
// 50 iterations differ from the built-in 256, which lets a test tell which view was loaded. It
// checks with EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value.
QString WriteView(const QString& path)
{
    TColorBarsData palette;
    ResetColorBarsData(palette);
    palette.Bars[0] = {0, RGBColor(0, 0, 0)};
    palette.Bars[1] = {50, RGBColor(255, 255, 255)};
    palette.MaxIter = 50;
    EXPECT_TRUE(WriteParamFile(path, 50, DefaultPlaneWindow, palette));
    return path;
}

// Gives each test its own temporary folder and a running frame. A test plays a second run of the
// program by calling StartFrame() again: the folder stays, the frame is new.
class FrameWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // New documents keep their usual 480 x 360; nothing computes unless a test asks.
        PrefAutoCompute = false;
        PrefBeep = false;
        dir = testenv::NewTempDir();
        StartFrame();
    }
    void TearDown() override
    {
        frame.reset();
        Settle();
    }
    void StartFrame()
    {
        // The old frame goes before the new one is built. Assigning the new one directly would
        // construct it while the old one still existed, so two frames would overlap.
        frame.reset();
        Settle();
        frame = std::make_unique<TQuorbitMDIFrame>();
        CreateApplicationForms(frame.get());
        // Set again although SetUp() did it: starting a frame reloads the stored preferences,
        // which may replace the values chosen for the tests.
        PrefAutoCompute = false;
        PrefBeep = false;
        frame->show();
        Settle();
    }
    // Subwindow geometries are relative to the viewport, so its rectangle, which starts at (0, 0),
    // can be compared with them directly.
    QRect Area() const { return frame->ClientArea->viewport()->rect(); }
    QSize DocumentSize() const { return QSize(PrefWindowWidth, PrefWindowHeight); }
    // Expected top left corner of the k-th place in the cascade, counted from 0: k steps right and
    // k steps down, so Step(0) is the corner of the area.
    QPoint Step(int k) const { return QPoint(k, k) * frame->CascadeStep(); }

    std::unique_ptr<TQuorbitMDIFrame> frame;
    QString dir;
};

TEST_F(FrameWindowsTest, FrameOpensLargeEnoughForANewDocumentAndInsideTheScreen)
{
    // The available geometry leaves out task bars and panels, and frameGeometry() counts the
    // window's borders and title bar, so the decorated window is what has to fit.
    const QRect free = frame->screen()->availableGeometry();
    EXPECT_TRUE(free.contains(frame->frameGeometry()));
    // Room for one document plus three cascade steps, and at least 600 x 400. With documents of
    // 480 x 360 and a step of 30, for example, 570 x 450 becomes 600 x 450, since expandedTo()
    // takes the larger value for each side.
    EXPECT_EQ(frame->StartClientAreaSize(),
              (DocumentSize() + QSize(3, 3) * frame->CascadeStep()).expandedTo(QSize(600, 400)));

    // The first document is whole: no scroll bar, inside the area.
    TKestrova* doc = frame->NewChild();
    Settle();
    EXPECT_EQ(doc->SubWindow()->size(), DocumentSize());
    EXPECT_TRUE(Area().contains(doc->SubWindow()->geometry()));
    EXPECT_FALSE(frame->ClientArea->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(frame->ClientArea->verticalScrollBar()->isVisible());
    EXPECT_GE(Area().width(), 600);
    EXPECT_GE(Area().height(), 400);

    // Documents larger than the screen: the frame still fits on it.
    PrefWindowWidth = 3000;
    PrefWindowHeight = 2000;
    // A second frame is needed because the fixture's own was sized and shown under the earlier
    // preferences.
    auto big = std::make_unique<TQuorbitMDIFrame>();
    big->show();
    Settle();
    EXPECT_TRUE(free.contains(big->frameGeometry()));
}

TEST_F(FrameWindowsTest, NewDocumentWhileOneIsMaximisedOpensMaximisedAndRestoresToItsSize)
{
    TKestrova* first = frame->NewChild();
    Settle();
    first->SubWindow()->showMaximized();
    Settle();

    const QString file = WriteView(dir + QStringLiteral("/vue.qbx"));
    for (const char* how : {"Nouvelle fractale", "Ouvrir"}) {
        SCOPED_TRACE(how);
        // The first letter of the label picks the route: 'N' makes an empty document, the other
        // label opens the file. Both must treat a maximised neighbour alike.
        TKestrova* doc = *how == 'N' ? frame->NewChild() : frame->OpenParamFile(file);
        ASSERT_NE(doc, nullptr);
        Settle();
        QMdiSubWindow* sub = doc->SubWindow();
        EXPECT_TRUE(sub->isMaximized());
        EXPECT_EQ(sub->geometry(), Area());
        EXPECT_EQ(frame->ActiveDocument(), doc);
        // Qt adds the title of a maximised subwindow to the main window's title in square
        // brackets, so a bracket would show that this has crept in.
        EXPECT_FALSE(frame->windowTitle().contains(QLatin1Char('[')));
        // The others went back to their own size.
        for (TKestrova* other : frame->Documents()) {
            if (other != doc) {
                // Each pass has a window to bring back: the first document in the first pass, the
                // one opened by the first pass in the second.
                EXPECT_FALSE(other->SubWindow()->isMaximized());
                EXPECT_EQ(other->SubWindow()->size(), DocumentSize());
            }
        }
    }
    // Restored, each one is whole at its own step of the cascade.
    frame->ActiveDocument()->SubWindow()->showNormal();
    Settle();
    const QList<TKestrova*> docs = frame->Documents();
    ASSERT_EQ(docs.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The second and third documents opened maximised, yet each must have been given its own
        // cascade step and normal size to return to.
        EXPECT_EQ(docs[i]->SubWindow()->geometry(), QRect(Step(i), DocumentSize()));
    }
}

TEST_F(FrameWindowsTest, NewDocumentsCascadeFromTheTopLeftAndStayInsideTheArea)
{
    QList<QPoint> places;
    for (int i = 0; i < 8; ++i) {
        QMdiSubWindow* sub = frame->NewChild()->SubWindow();
        Settle();
        EXPECT_TRUE(Area().contains(sub->geometry())) << i;
        EXPECT_EQ(sub->size(), DocumentSize());
        places << sub->pos();
    }
    EXPECT_EQ(places[0], Step(0));
    EXPECT_EQ(places[1], Step(1));
    EXPECT_EQ(places[2], Step(2));
    // Once the steps are used up, the cascade goes round again from the top left.
    EXPECT_EQ(places.count(Step(0)), 2);

    // A closed window's step is the next one taken.
    frame->Documents()[1]->SubWindow()->close();
    Settle();
    EXPECT_EQ(frame->NewChild()->SubWindow()->pos(), Step(1));
}

TEST_F(FrameWindowsTest, CascadeStacksTheDocumentsAtTheirOwnSizeActiveOnTop)
{
    for (int i = 0; i < 3; ++i)
        frame->NewChild();
    Settle();
    // This list is a copy in creation order, so the indexes below keep meaning the same windows
    // after activation changes the stacking.
    QList<QMdiSubWindow*> subs = frame->ClientArea->subWindowList(QMdiArea::CreationOrder);
    // An odd size on one window shows that the cascade moves documents without resizing them.
    subs[1]->resize(300, 200);
    frame->ClientArea->setActiveSubWindow(subs[0]);
    subs[0]->showMaximized();
    Settle();

    frame->Cascade1Click();
    Settle();
    for (QMdiSubWindow* sub : subs)
        EXPECT_FALSE(sub->isMaximized());
    // Creation order, the active one last: on top, one step further.
    EXPECT_EQ(subs[1]->geometry(), QRect(Step(0), QSize(300, 200)));
    EXPECT_EQ(subs[2]->geometry(), QRect(Step(1), DocumentSize()));
    // This one was maximised when the cascade began, so it also has to get back the size it had
    // before that.
    EXPECT_EQ(subs[0]->geometry(), QRect(Step(2), DocumentSize()));
    // Qt lists the stacking order from the bottom up, so the last entry is the window on top.
    EXPECT_EQ(frame->ClientArea->subWindowList(QMdiArea::StackingOrder).last(), subs[0]);
    EXPECT_EQ(frame->ActiveDocument(), frame->Documents()[0]);
}

TEST_F(FrameWindowsTest, FrameKeepsItsPlaceAndMaximisedStateBetweenRuns)
{
    const QRect place(50, 60, 700, 480);
    frame->setGeometry(place);
    Settle();
    ASSERT_TRUE(frame->close());
    // The extra parentheses keep the comma inside the braces from being read as a separator of
    // macro arguments.
    EXPECT_EQ(ReadFrameGeometry(PreferencesFileName()), (TFrameGeometry{place, false}));

    StartFrame();
    EXPECT_EQ(frame->geometry(), place);
    frame->showMaximized();
    Settle();
    ASSERT_TRUE(frame->close());
    // The rectangle stored with the maximised flag is the normal one, not the full-screen size.
    // Otherwise the next run would have nothing to restore to.
    EXPECT_EQ(ReadFrameGeometry(PreferencesFileName()), (TFrameGeometry{place, true}));

    StartFrame();
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->normalGeometry(), place);

    // A place off every screen comes back onto this one.
    ASSERT_TRUE(WriteFrameGeometry(PreferencesFileName(), {QRect(5000, 4000, 700, 480), false}));
    // StartFrame() drops the running frame without calling close(), so the new one has to start
    // from the rectangle just written.
    StartFrame();
    EXPECT_TRUE(frame->screen()->availableGeometry().contains(frame->geometry()));
    // Only the position may be corrected; the stored size fits the screen and is kept.
    EXPECT_EQ(frame->size(), QSize(700, 480));
}

TEST_F(FrameWindowsTest, MaximisedDocumentLeavesTheTitleAsItIs)
{
    TKestrova* a = frame->NewChild();
    Settle();
    a->SubWindow()->showMaximized();
    Settle();
    // The whole title is compared, so anything Qt adds for a maximised subwindow makes this fail.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Quorbit - Sans titre1"));
    frame->NewChild();
    Settle();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Quorbit - Sans titre2"));
    frame->ActiveDocument()->SubWindow()->showNormal();
    Settle();
    // Restoring is checked too, because Qt also touches the main window's title when a subwindow
    // leaves the maximised state.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Quorbit - Sans titre2"));
}

TEST_F(FrameWindowsTest, StatusPanelsShareANarrowFrameAndEmptyWithTheLastDocument)
{
    TKestrova* doc = frame->NewChild();
    Settle();
    // Fills the first panel without a real mouse move, so that there is a readout to squeeze and
    // later to clear.
    doc->ShowMousePos(Qt::NoModifier, 10, 10);
    doc->SubWindow()->showMaximized();
    Settle();
    doc->Status(QStringLiteral("Calcul en cours..."));
    EXPECT_FALSE(frame->StatusPanels[0]->text().isEmpty());
    EXPECT_EQ(frame->StatusPanels[1]->text(), QStringLiteral("Calcul en cours..."));

    // Narrow: the readout gives room instead of running over its neighbour.
    frame->resize(300, frame->height());
    Settle();
    // QRect::right() is left + width - 1, so panels that merely touch pass: one at 0 with a width
    // of 100 ends at 99 and its neighbour may start at 100.
    EXPECT_LE(frame->StatusPanels[0]->geometry().right(), frame->StatusPanels[1]->geometry().left());
    EXPECT_LE(frame->StatusPanels[1]->geometry().right(), frame->StatusBar1->width());

    frame->Fermer1Click();
    Settle();
    EXPECT_TRUE(frame->StatusPanels[0]->text().isEmpty());
    EXPECT_TRUE(frame->StatusPanels[1]->text().isEmpty());
}

TEST_F(FrameWindowsTest, OpenDialogStartsWithNoNameAndHasItsHelp)
{
    WriteView(dir + QStringLiteral("/a.qbx"));
    WriteView(dir + QStringLiteral("/b.qbx"));
    QFileDialog* dialog = frame->OpenDialogParam;
    // The hook plays the user: it runs when the dialog would wait for an answer, and the number it
    // returns is taken as the dialog's result.
    SetModalHook([&](QDialog*) {
        dialog->setDirectory(dir);
        // Several names in one selection are written as quoted strings with spaces between them,
        // so this opens two documents.
        dialog->selectFile(QStringLiteral("\"a.qbx\" \"b.qbx\""));
        return int(mrOk);
    });
    frame->Ouvrirunfichierparamtre1Click();
    ASSERT_EQ(frame->Documents().size(), 2);
    // The dialog object outlives its use and still holds the old names. Without that, finding the
    // field empty at the next opening would prove nothing.
    ASSERT_EQ(FileNameEdit(dialog)->text(), QStringLiteral("\"a.qbx\" \"b.qbx\""));

    // Both starting values fail the checks below, so the test cannot pass if the hook is never
    // called.
    QString nameShown = QStringLiteral("(not shown)");
    qsizetype selectedShown = -1;
    SetModalHook([&](QDialog*) {
        nameShown = FileNameEdit(dialog)->text();
        selectedShown = 0;
        // A file dialog holds several item views, such as the list and the detailed tree, so the
        // selections of all those with a selection model are added up.
        for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
            if (view->selectionModel())
                selectedShown += view->selectionModel()->selectedIndexes().size();
        return int(mrCancel);
    });
    frame->Ouvrirunfichierparamtre1Click();
    EXPECT_EQ(nameShown, QString());
    EXPECT_EQ(selectedShown, 0);
    // The old names must not come back through Undo either, so the field's history has to be empty
    // as well.
    EXPECT_FALSE(FileNameEdit(dialog)->isUndoAvailable());

    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    QPushButton* help = buttons->button(QDialogButtonBox::Help);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), QStringLiteral("&Aide"));
    help->click();
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_TRUE(HelpWindow()->isVisible());
    EXPECT_EQ(HelpWindow()->Context(), TQuorbitMDIFrame::OpenDialogHelpContext);
    HelpWindow()->close();
}

TEST_F(FrameWindowsTest, DefaultsWithoutTheirFileShowTheBuiltInViewAndSaySo)
{
    PrefDefaultsFile = dir + QStringLiteral("/absent.qbx");
    frame->Dfaut1Click();
    TKestrova* doc = frame->ActiveDocument();
    ASSERT_NE(doc, nullptr);
    // ASSERT rather than EXPECT, because the next line takes the first message and would read past
    // the end of an empty list.
    ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
    const TMessage& m = testenv::Messages().Messages[0];
    EXPECT_TRUE(m.Text.startsWith(QStringLiteral("Le fichier des paramètres par défaut est introuvable :\r") +
                                  QDir::toNativeSeparators(PrefDefaultsFile) + QStringLiteral("\r")))
        << m.Text.toStdString();
    EXPECT_EQ(m.Type, mtWarning);
    // The whole set (equalised to the window), in colours: not the black of an empty palette.
    const TPlaneWindow w = doc->Window();
    // Top is the larger value, as the imaginary axis points up. The comparisons are inclusive
    // because fitting the view to the window's shape may widen it but must not cut into this area.
    EXPECT_TRUE(w.Left <= -2 && w.Right >= 1 && w.Top >= 1 && w.Bottom <= -1);
    EXPECT_EQ(doc->MaxIter(), 256);
    EXPECT_GT(ColorBarCount(doc->Palette()), 2);
    int coloured = 0;
    // The mask drops the top byte, so an entry of 0xFF000000 still counts as black. Of the 255
    // entries looked at, more than 200 must have a colour.
    for (int n = 1; n < 256; ++n)
        coloured += (doc->ColorMap()[n] & 0xFFFFFF) != 0;
    EXPECT_GT(coloured, 200);
    EXPECT_FALSE(doc->Modified());
    EXPECT_EQ(doc->ScanMode(), smRecursive);

    // With the file, nothing is said.
    testenv::Messages().Clear();
    // The file asks for 50 iterations, so the count checked below shows that it was read and not
    // the built-in view.
    PrefDefaultsFile = WriteView(dir + QStringLiteral("/defauts.qbx"));
    frame->Dfaut1Click();
    EXPECT_TRUE(testenv::Messages().Messages.empty());
    EXPECT_EQ(frame->ActiveDocument()->MaxIter(), 50);
}

TEST_F(FrameWindowsTest, AWindowMinimisedWhileADialogWaitsComesBack)
{
    // The dialog lives on the stack but has the frame as parent. It is destroyed at the end of the
    // test body, before TearDown() deletes the frame, so it is not deleted twice.
    QDialog dialog(frame.get());
    // Set before show(), since Qt applies a change of modality only when the window is next shown.
    // show() is used instead of exec() so that the test can go on.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    Settle();
    // The casts give the list one element type, which the braces need because the two pointers
    // differ.
    for (QWidget* w : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(frame.get())}) {
        w->showMinimized();
        // The window comes back through the event loop and not within showMinimized(), hence the
        // wait.
        EXPECT_TRUE(WaitFor([w] { return !w->isMinimized(); })) << w->metaObject()->className();
    }
    EXPECT_TRUE(dialog.isVisible());
    // With no dialog open, minimising is the user's to do.
    dialog.hide();
    frame->showMinimized();
    Settle();
    EXPECT_TRUE(frame->isMinimized());
    frame->showNormal();
}

} // namespace

TEST_F(FrameWindowsTest, AViewOpenedOrSavedWhileMaximisedComesBackUnchanged)
{
    // The maximised document hides its status line: the image is computed for the box it is
    // really shown in, and an open-and-save cycle keeps the view.
    PrefAutoCompute = true;
    // With this one maximised, the documents opened below come up maximised too.
    frame->NewChild()->SubWindow()->showMaximized();
    Settle();
    TKestrova* first = frame->OpenParamFile(WriteView(dir + QStringLiteral("/depart.qbx")));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !first->Computing(); }));

    QString file = dir + QStringLiteral("/vue0.qbx");
    ASSERT_TRUE(first->SaveParamAs(file));
    // The reference is what the first save wrote, not what WriteView() wrote, since opening may
    // already have fitted the view to the shape of the window.
    const TPlaneWindow saved = ReadParamFile(file).Window;
    for (int cycle = 1; cycle <= 2; ++cycle) {
        SCOPED_TRACE(cycle);
        TKestrova* doc = frame->OpenParamFile(file);
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(WaitFor([&] { return !doc->Computing(); }));
        Settle();
        ASSERT_TRUE(doc->SubWindow()->isMaximized());
        EXPECT_FALSE(doc->findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->isVisible());
        EXPECT_EQ(QSize(doc->Image().Width(), doc->Image().Height()), doc->PaintBox->size());
        // Each cycle opens the file the previous one saved: vue0 gives vue1, then vue1 gives vue2.
        // Both are compared with the first save, so a small drift per cycle would add up and show.
        file = dir + QStringLiteral("/vue%1.qbx").arg(cycle);
        ASSERT_TRUE(doc->SaveParamAs(file));
        const TPlaneWindow again = ReadParamFile(file).Window;
        EXPECT_NEAR(double(again.Left), double(saved.Left), 1e-9);
        EXPECT_NEAR(double(again.Right), double(saved.Right), 1e-9);
        EXPECT_NEAR(double(again.Top), double(saved.Top), 1e-9);
        EXPECT_NEAR(double(again.Bottom), double(saved.Bottom), 1e-9);
    }
}

// The open and save dialogs start in the folder a file was last chosen in, for the whole run
// and at the next start (the preferences file keeps it); a folder that is gone leaves them in
// the working folder.
TEST_F(FrameWindowsTest, FileDialogsStartInTheFolderLastUsed)
{
    QDir(dir).mkpath(QStringLiteral("vues"));
    QDir(dir).mkpath(QStringLiteral("images"));
    const QString views = QDir(dir).filePath(QStringLiteral("vues"));
    const QString images = QDir(dir).filePath(QStringLiteral("images"));
    WriteView(views + QStringLiteral("/a.qbx"));
    QStringList startedIn;
    auto choose = [&](const QString& file) {
        // The file name is captured by value because the hook runs after choose() has returned.
        // The list is captured by reference so that successive hooks add to the same one.
        SetModalHook([&startedIn, file](QDialog* d) {
            auto* files = qobject_cast<QFileDialog*>(d);
            // A dialog of another kind is cancelled and leaves no entry in the list.
            if (!files)
                return int(mrCancel);
            // Read before selectFile(), which can move the dialog to the folder of the chosen
            // file. The canonical form makes paths comparable when the temporary folder is reached
            // through a symbolic link.
            startedIn << QFileInfo(files->directory().absolutePath()).canonicalFilePath();
            files->selectFile(file);
            return int(mrOk);
        });
    };
    const QString working = QFileInfo(QDir::currentPath()).canonicalFilePath();
    // Resolved while the folders exist, because canonicalFilePath() returns an empty string for a
    // path that is gone.
    const QString viewsDir = QFileInfo(views).canonicalFilePath();
    const QString imagesDir = QFileInfo(images).canonicalFilePath();

    choose(views + QStringLiteral("/a.qbx"));
    frame->Ouvrirunfichierparamtre1Click();
    ASSERT_EQ(frame->Documents().size(), 1);
    TKestrova* doc = frame->Documents().first();
    choose(views + QStringLiteral("/b.qbx"));
    ASSERT_TRUE(doc->Enregistrerlesparamtressous1Click());
    choose(images + QStringLiteral("/vue.bmp"));
    ASSERT_TRUE(doc->Enregistrerlimagesous1Click());
    choose(images + QStringLiteral("/a.qbx"));
    frame->Ouvrirunfichierparamtre1Click(); // starts in the image folder, picks nothing there
    // Each entry is the folder of the choice before it: nothing yet, then views after the open,
    // views again after the parameter save, and images after the image save.
    EXPECT_EQ(startedIn, (QStringList{working, viewsDir, viewsDir, imagesDir}));

    // The next start begins where the last run stopped.
    ASSERT_TRUE(frame->close());
    // Forgets the value held in memory, so that only the preferences file can supply the folder to
    // the next frame.
    PrefLastFolder.clear();
    StartFrame();
    startedIn.clear();
    // Opening from here also makes the views folder the last one used, which the final part relies
    // on when it removes that folder.
    choose(views + QStringLiteral("/a.qbx"));
    frame->Ouvrirunfichierparamtre1Click();
    EXPECT_EQ(startedIn, QStringList{imagesDir});

    // A folder that has gone: the working folder.
    ASSERT_TRUE(frame->close());
    // Removed only after the close, so that the stored preferences name a folder that no longer
    // exists.
    ASSERT_TRUE(QDir(views).removeRecursively());
    StartFrame();
    startedIn.clear();
    choose(images + QStringLiteral("/x.qbx"));
    frame->Ouvrirunfichierparamtre1Click();
    EXPECT_EQ(startedIn, QStringList{working});
}
