// The help: every context number of the program's windows and controls has a topic of its
// own, the pages' links lead somewhere, unknown numbers fall back to the contents, and F1
// opens the topic of the focused control (then of its dialog, then of the frame).
#include "ui/Help.h"

#include "app/QuorbitMDIFrame.h"
#include "base/Prefs.h"
#include "common/TestEnvironment.h"
#include "document/Kestrova.h"
#include "ui/HelpContexts.h"
#include "ui/HelpKey.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <map>

// Tests the help from its number table up to the window the user sees. The table's numbers are
// turned into URLs and checked against the pages in the Qt resources, whose own links and anchors
// are then followed. The window tests go through ShowHelp, a simulated F1 or a click on an "&Aide"
// button, and read the topic back from the window that HelpWindow() returns. That window is shared
// between tests, so it is closed after each one and hidden or closed before each key press or
// click. The resources must be registered before the first page is read, which the fixture does
// once for the suite.
static void LoadHelpResources()
{
    // The macro declares an external function, so it cannot be used inside a namespace; this is
    // why the function stands before the unnamed one.
    Q_INIT_RESOURCE(help);
}

namespace {

// Every help context number that a window, a dialog or a control of the program carries,
// page by page (the page a control's number opens is the page of its window).
const std::map<int, const char*> Contexts = {
    {1, "index.html"},           {1000, "fractale.html"},
    {2, "preferences.html"},     {2003, "preferences.html"},
    {2004, "preferences.html"},  {2012, "preferences.html"},
    {2013, "preferences.html"},  {2014, "preferences.html"},
    {2015, "preferences.html"},  {2016, "preferences.html"},
    {2017, "preferences.html"},  {2018, "preferences.html"},
    {2019, "preferences.html"},  {2020, "preferences.html"},
    {2022, "preferences.html"},  {2023, "preferences.html"},
    {3, "palette.html"},         {3001, "palette.html"},
    {3003, "palette.html"},      {3004, "palette.html"},
    {3005, "palette.html"},      {3006, "palette.html"},
    {3008, "palette.html"},      {4, "curseur.html"},
    {4001, "curseur.html"},      {4002, "curseur.html"},
    {4003, "curseur.html"},      {24, "curseur.html"},
    {5, "historique.html"},      {5001, "historique.html"},
    {5002, "historique.html"},   {6, "jpeg.html"},
    {7, "miseenpage.html"},      {7001, "miseenpage.html"},
    {7002, "miseenpage.html"},   {7003, "miseenpage.html"},
    {7004, "miseenpage.html"},   {7005, "miseenpage.html"},
    {8, "aleatoire.html"},       {9, "statistiques.html"},
    {9001, "statistiques.html"}, {9002, "statistiques.html"},
    {9003, "statistiques.html"}, {9004, "statistiques.html"},
    {9005, "statistiques.html"}, {9006, "statistiques.html"},
    {9007, "statistiques.html"}, {9008, "statistiques.html"},
    {9014, "statistiques.html"}, {9015, "statistiques.html"},
    {9016, "statistiques.html"}, {9017, "statistiques.html"},
    {11, "ouvrir.html"},         {12, "enregistrer.html"},
    {13, "image.html"},          {14, "barres.html"},
    {16, "parametres.html"},     {1002, "parametres.html"},
    {1004, "parametres.html"},   {1005, "parametres.html"},
    {1006, "parametres.html"},   {1007, "parametres.html"},
    {1008, "parametres.html"},   {1009, "parametres.html"},
    {10001, "zoom.html"},        {10002, "memoriser.html"},
    {30, "rendu.html"},
};

QString ReadResource(const QString& path)
{
    // A page that cannot be opened gives a null string, so callers find a missing page and an
    // empty one with the same isEmpty() test.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Looks for the exact text name="...", so a place marked with an id attribute or with single
// quotes does not count as an anchor.
bool HasAnchor(const QString& page, const QString& anchor)
{
    return page.contains(QStringLiteral("name=\"%1\"").arg(anchor));
}

// Registers the resources once for the whole suite and closes the help window after each test, so
// that no test starts with a topic left open by the one before. HelpWindow() may be null when a
// test opened no help.
class HelpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadHelpResources(); }
    void TearDown() override
    {
        if (THelpWindow* help = HelpWindow())
            help->close();
    }
};

TEST_F(HelpTest, EveryContextNumberHasATopicOfItsOwn)
{
    // Holds whole URLs with their fragments: two numbers may share a page but not a place in it.
    // 2003 and 2004 both open preferences.html, so their fragments have to differ.
    QSet<QString> topics;
    for (const auto& [context, file] : Contexts) {
        SCOPED_TRACE(context);
        const QUrl url = HelpTopicUrl(context);
        EXPECT_EQ(url.scheme(), QStringLiteral("qrc"));
        EXPECT_EQ(url.path(), QStringLiteral("/help/") + QLatin1String(file));
        // The path of the qrc URL with a colon in front is the name QFile understands:
        // qrc:/help/jpeg.html becomes :/help/jpeg.html.
        const QString page = ReadResource(QLatin1Char(':') + url.path());
        ASSERT_FALSE(page.isEmpty());
        EXPECT_TRUE(page.contains(QStringLiteral("<h1>")));
        if (url.hasFragment()) {
            EXPECT_TRUE(HasAnchor(page, url.fragment())) << url.toString().toStdString();
        }
        EXPECT_FALSE(topics.contains(url.toString()))
            << "shared with another number: " << url.toString().toStdString();
        topics.insert(url.toString());
    }
    // The program's table has no number this list lacks.
    for (int context : HelpContextNumbers())
        EXPECT_TRUE(Contexts.count(context)) << context;
}

TEST_F(HelpTest, UnknownNumbersShowTheContents)
{
    // 0 is what a widget without a number reports, and 17 falls in a gap between the numbers in
    // use.
    for (int context : {0, -1, 17, 9999, 123456}) {
        EXPECT_EQ(HelpTopicPath(context), QStringLiteral(":/help/index.html"));
        EXPECT_EQ(HelpTopicUrl(context), QUrl(QStringLiteral("qrc:/help/index.html")));
    }
}

TEST_F(HelpTest, EveryLinkOfEveryPageLeadsToAPageAndPlace)
{
    const QStringList pages = QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")});
    // Keeps the loop from passing over an empty or partial listing; 18 is the number of different
    // pages named in Contexts.
    ASSERT_GE(pages.size(), 18);
    const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    for (const QString& name : pages) {
        SCOPED_TRACE(name.toStdString());
        const QString page = ReadResource(QStringLiteral(":/help/") + name);
        EXPECT_TRUE(page.contains(QStringLiteral("lang=\"fr\"")));
        // Every page but the contents leads back to it.
        if (name != QStringLiteral("index.html")) {
            EXPECT_TRUE(page.contains(QStringLiteral("href=\"index.html\"")));
        }
        for (auto it = href.globalMatch(page); it.hasNext();) {
            const QString link = it.next().captured(1);
            const QUrl url(link);
            // Only relative links are accepted: one with a scheme, such as http or qrc, stops the
            // test here, since its target could not be read as a neighbouring page.
            ASSERT_TRUE(url.scheme().isEmpty()) << link.toStdString();
            // A link made of a fragment alone has an empty path and points into the page being
            // read; otherwise the path names another page of the same directory.
            const QString target = url.path().isEmpty() ? name : url.path();
            const QString text = ReadResource(QStringLiteral(":/help/") + target);
            EXPECT_FALSE(text.isEmpty()) << link.toStdString();
            if (url.hasFragment()) {
                EXPECT_TRUE(HasAnchor(text, url.fragment())) << link.toStdString();
            }
        }
    }
}

TEST_F(HelpTest, TheHelpWindowOpensAtTheControlsPlace)
{
    ShowHelp(hcPrefSave);
    THelpWindow* help = HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->Browser()->source().path(), QStringLiteral("/help/preferences.html"));
    EXPECT_EQ(help->Browser()->source().fragment(), QStringLiteral("sauver"));
    // The place is far down the page: the page is scrolled to it.
    EXPECT_GT(help->Browser()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(help->Browser()->toPlainText().contains(QStringLiteral("Sauver en quittant")));
    // The window pointer from the first call is read again below, so ShowHelp has to reuse the
    // same window, and the scroll position of the earlier topic must not remain.
    ShowHelp(hcContents);
    EXPECT_EQ(help->Browser()->verticalScrollBar()->value(), 0);
}

// ---- F1 ------------------------------------------------------------------------------------------

QUrl ShownTopic()
{
    // A missing or hidden window gives an empty URL, so the page it last showed is not mistaken
    // for an answer to the latest key press.
    THelpWindow* help = HelpWindow();
    return help && help->isVisible() ? help->Browser()->source() : QUrl();
}

void PressF1(QWidget* target)
{
    // Closed first, so that a topic visible afterwards was opened by this key press and not by an
    // earlier one.
    if (THelpWindow* help = HelpWindow())
        help->close();
    QTest::keyClick(target, Qt::Key_F1);
}

TEST_F(HelpTest, F1OpensTheNearestContextFromTheFocusedControl)
{
    InstallHelpKey();
    InstallHelpKey(); // once is enough; twice changes nothing
    QDialog dialog;
    SetHelpContext(&dialog, hcPageSetup);
    auto* layout = new QVBoxLayout(&dialog);
    auto* scale = new QLineEdit(&dialog);
    auto* plain = new QLineEdit(&dialog);
    auto* button = new QPushButton(QStringLiteral("&Aide"), &dialog);
    layout->addWidget(scale);
    layout->addWidget(plain);
    layout->addWidget(button);
    SetHelpContext(scale, hcPageSetupScale);
    // OwnHelpContext looks at the widget alone, while HelpContextOf goes on to its parents: plain
    // has no number, so the first gives 0 and the second the dialog's hcPageSetup.
    EXPECT_EQ(OwnHelpContext(scale), hcPageSetupScale);
    EXPECT_EQ(OwnHelpContext(plain), 0);
    EXPECT_EQ(HelpContextOf(plain), hcPageSetup);
    // A shortcut on F1 in the dialog does not take the key.
    int shortcutRuns = 0;
    auto* other = new QAction(&dialog);
    other->setShortcut(Qt::Key_F1);
    dialog.addAction(other);
    QObject::connect(other, &QAction::triggered, [&] { ++shortcutRuns; });

    dialog.show();
    dialog.activateWindow();
    // Keyboard focus and the competing shortcut take effect only in an active window, so there is
    // no point in going on without it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    scale->setFocus();
    PressF1(scale);
    EXPECT_EQ(ShownTopic(), HelpTopicUrl(hcPageSetupScale));
    plain->setFocus();
    PressF1(plain);
    EXPECT_EQ(ShownTopic(), HelpTopicUrl(hcPageSetup));
    EXPECT_EQ(shortcutRuns, 0);

    // No context anywhere: the contents.
    SetHelpContext(&dialog, 0);
    PressF1(plain);
    EXPECT_EQ(ShownTopic(), QUrl(QStringLiteral("qrc:/help/index.html")));
    // Other keys pass.
    QTest::keyClick(plain, Qt::Key_A);
    EXPECT_EQ(plain->text(), QStringLiteral("a"));
}

TEST_F(HelpTest, F1OverAControlThatTakesNoFocusOpensItsTopic)
{
    InstallHelpKey();
    QDialog dialog;
    SetHelpContext(&dialog, hcStatistics);
    auto* layout = new QVBoxLayout(&dialog);
    auto* value = new QLabel(QStringLiteral("NA"), &dialog);
    auto* other = new QLabel(QStringLiteral("sans numéro"), &dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    // The casts give the braced list a single element type; with QLabel and QPushButton pointers
    // mixed it could not be deduced.
    for (QWidget* w : {static_cast<QWidget*>(value), static_cast<QWidget*>(other), static_cast<QWidget*>(ok)})
        layout->addWidget(w);
    SetHelpContext(value, hcStatPixels);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse); // it then takes a click's focus
    // A number without a topic of its own is passed over.
    SetHelpContext(other, 4242);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // The focus stays on this button to the end. It has no number yet, so the focus rule alone
    // would give the dialog's hcStatistics, and hcStatPixels can only come from the pointer.
    ok->setFocus();
    QCursor::setPos(value->mapToGlobal(value->rect().center()));
    // Also catches another window lying over the label, in which case the pointer would not be
    // over the control under test.
    if (QApplication::widgetAt(QCursor::pos()) != value)
        GTEST_SKIP() << "the platform does not place the pointer";
    PressF1(ok);
    EXPECT_EQ(ShownTopic(), HelpTopicUrl(hcStatPixels));
    // The label's 4242 has no topic, so the search goes on to the dialog and ends at hcStatistics
    // instead of the contents.
    QCursor::setPos(other->mapToGlobal(other->rect().center()));
    PressF1(ok);
    EXPECT_EQ(ShownTopic(), HelpTopicUrl(hcStatistics));
    // Over the focusable button: the focus rule.
    SetHelpContext(ok, hcStatTotalTime);
    // The focused button now has a number too, yet the label under the pointer still comes first.
    QCursor::setPos(value->mapToGlobal(value->rect().center()));
    PressF1(ok);
    EXPECT_EQ(ShownTopic(), HelpTopicUrl(hcStatPixels));
    QCursor::setPos(ok->mapToGlobal(ok->rect().center()));
    PressF1(ok);
    EXPECT_EQ(ShownTopic(), HelpTopicUrl(hcStatTotalTime));
}

TEST_F(HelpTest, F1InTheFrameOpensTheFrameOrTheDocumentTopic)
{
    TQuorbitMDIFrame frame;
    CreateApplicationForms(&frame);
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // No document is open yet, so the frame's own topic, the contents, is expected.
    PressF1(&frame);
    EXPECT_EQ(ShownTopic(), HelpTopicUrl(hcContents));
    PrefAutoCompute = false;
    TKestrova* doc = frame.NewChild();
    QCoreApplication::processEvents();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    doc->setFocus();
    // Same key inside the same frame, but the document's number is nearer than the frame's and
    // wins.
    PressF1(doc);
    EXPECT_EQ(ShownTopic(), HelpTopicUrl(hcDocument));
    EXPECT_EQ(ShownTopic().path(), QStringLiteral("/help/fractale.html"));
}

} // namespace

// Every dialog of the program with an "&Aide" button answers F1 too: the dialog carries a
// help number, so the key opens a topic of its own and not the contents.
TEST_F(HelpTest, EveryDialogWithAHelpButtonCarriesItsNumber)
{
    TQuorbitMDIFrame frame;
    CreateApplicationForms(&frame);
    int dialogs = 0;
    // Hidden widgets are listed too, so the dialogs need not be shown; one that is not yet
    // constructed at this point is not checked.
    for (QWidget* w : QApplication::allWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog || dialog->inherits("QMessageBox"))
            continue;
        bool hasHelpButton = false;
        // The button is recognised by its exact label, mnemonic included, at any depth in the
        // dialog.
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            hasHelpButton = hasHelpButton || b->text() == QStringLiteral("&Aide");
        if (!hasHelpButton)
            continue;
        ++dialogs;
        SCOPED_TRACE(dialog->objectName().toStdString() + " / " + dialog->windowTitle().toStdString());
        EXPECT_TRUE(HasHelpTopic(OwnHelpContext(dialog)));
    }
    // Without this the test would pass when no dialog was found at all.
    EXPECT_GT(dialogs, 0);
}

// The "&Aide" button of every dialog opens the dialog's own page, not the contents, and the
// page F1 opens on the dialog itself.
TEST_F(HelpTest, EveryHelpButtonOpensItsDialogsOwnPage)
{
    TQuorbitMDIFrame frame;
    CreateApplicationForms(&frame);
    // The list is a copy made before the loop, so widgets created by the clicks below are not
    // visited.
    for (QWidget* w : QApplication::allWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog || dialog->inherits("QMessageBox"))
            continue;
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            if (b->text() != QStringLiteral("&Aide"))
                continue;
            SCOPED_TRACE(dialog->objectName().toStdString() + " / " + dialog->windowTitle().toStdString());
            // Hidden so that ShownTopic() stays empty unless the click brings the window back.
            if (THelpWindow* help = HelpWindow())
                help->hide();
            // click() works on a button whose dialog is not shown, but does nothing on a disabled
            // one.
            b->click();
            ASSERT_NE(HelpWindow(), nullptr);
            EXPECT_NE(ShownTopic(), HelpTopicUrl(hcContents));
            // Only the paths are compared: the button may open a particular place in the dialog's
            // page. An empty topic, which would pass the check above, fails here.
            EXPECT_EQ(ShownTopic().path(), HelpTopicUrl(OwnHelpContext(dialog)).path());
        }
    }
}
