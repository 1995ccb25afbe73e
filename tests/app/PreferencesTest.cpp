// The preferences file and dialog: reading and writing quorbit.ini, the dialog's controls, and
// the frame filling the dialog, applying it and saving.
#include "app/PreferencesFile.h"
#include "app/PreferencesForm.h"
#include "app/QuorbitMDIFrame.h"
#include "app/RecentFiles.h"
#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/NumberText.h"
#include "base/Prefs.h"
#include "common/PaletteFixtures.h"
#include "common/TestEnvironment.h"
#include "document/Kestrova.h"
#include "document/ParamFile.h"
#include "ui/Help.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testenv::ReadBytes;
using testenv::WriteBytes;

// The interval is held as a fraction of a day, so the product has to be rounded, not cut. The
// saved text 0.0000231481481481481 times 86400000 gives 1999.999..., which truncation would turn
// into 1999 instead of 2000.
int RefreshMilliseconds()
{
    return int(NumberText::RoundHalfEven(static_cast<long double>(PrefRefreshInterval.load()) * 86400000));
}

// Every preference variable as one text, to see that nothing at all changed.
QString AllPreferences(const TQuorbitMDIFrame& frame)
{
    // The default scan mode and arithmetic come from the frame because they are its own fields,
    // unlike the global Pref variables beside them. The interval is printed with 17 significant
    // digits, enough to tell two neighbouring doubles apart, so even a rounding change in it shows
    // up in the comparison.
    return QStringList{QString::number(PrefAutoCompute),
                       QString::number(PrefNormalize),
                       QString::number(PrefProgressDisplay.load()),
                       QString::number(frame.FDefaultScanMode),
                       QString::number(frame.FDefaultArithmetic),
                       QString::number(PrefAutoArithmetic),
                       QString::number(PrefRefreshInterval.load(), 'g', 17),
                       QString::number(PrefBeep),
                       QString::number(PrefShowStatistics),
                       PrefDefaultsFile,
                       QString::number(PrefColorBarWidth),
                       QString::number(PrefShowRGB),
                       QString::number(PrefShowColorIndex),
                       QString::number(PrefShowNothing),
                       QString::number(PrefHistorySize),
                       QString::number(PrefRefreshPalette),
                       QString::number(PrefWindowWidth),
                       QString::number(PrefWindowHeight),
                       QString::number(PrefSaveOnExit),
                       QString::number(PrefShowHints)}
        .join(QLatin1Char('|'));
}

// quorbit.ini in the test's QUORBIT_HOME: removed before and after each test.
class PreferencesFileTest : public ::testing::Test {
protected:
    // Runs before the test as well as after it, so a file left by an aborted run cannot reach the
    // first load.
    void SetUp() override { Remove(); }
    void TearDown() override { Remove(); }
    static void Remove()
    {
        // Two calls because tests put different things at this path. The first takes away a plain
        // file or a FIFO and fails harmlessly on a directory; the second takes away the directory
        // that some tests create there to make writing fail.
        QFile::remove(PreferencesFileName());
        QDir(PreferencesFileName()).removeRecursively();
    }
    // Writes the text as the whole file and loads it. The two frame values start from the caller's
    // copy and are returned as the load left them, so a value that was refused can be told from
    // one that was taken. The global Pref variables are changed as a side effect and are checked
    // directly.
    static TFramePreferences Load(const QByteArray& text, TFramePreferences start = {})
    {
        WriteBytes(PreferencesFileName(), text);
        LoadPreferences(PreferencesFileName(), start);
        return start;
    }
};

// The frame started on that file, and the dialog run through the modal hook.
class PreferencesDialogTest : public PreferencesFileTest {
protected:
    void SetUp() override
    {
        // The base class must clear the file before the frame starts, because the start reads it
        // and would otherwise show another test's values in place of the defaults.
        PreferencesFileTest::SetUp();
        StartFrame();
    }
    void TearDown() override
    {
        // The frame goes before the file is removed, so no frame is left that could write the file
        // again after the clean-up.
        frame.reset();
        PreferencesFileTest::TearDown();
    }
    // A new start of the program: the preferences are set up again and read from the file.
    void StartFrame()
    {
        // Assigning make_unique directly would build the new frame while the old one still lived
        // and destroy the old one afterwards. Resetting first keeps the two from existing together
        // and from sharing the global preferences and forms.
        frame.reset();
        frame = std::make_unique<TQuorbitMDIFrame>();
        CreateApplicationForms(frame.get());
    }
    // Runs "Préférences..." with `edit` playing the user; returns the dialog that was shown.
    TPreferencesForm* Edit(const std::function<int(TPreferencesForm*)>& edit)
    {
        // Stays null when no dialog came up, and becomes null when the last dialog shown was of
        // another type. Such a dialog is cancelled without calling the edit function.
        TPreferencesForm* shown = nullptr;
        // The value returned by the edit function stands for the button the user pressed: after
        // mrOk the frame takes the controls and saves, after mrCancel it drops the edits. The
        // dialog itself is not shown by the hook, so a test that needs focus or visibility calls
        // show on it.
        SetModalHook([&](QDialog* d) {
            shown = qobject_cast<TPreferencesForm*>(d);
            return shown ? edit(shown) : int(mrCancel);
        });
        frame->Prfrences1->trigger();
        // The first hook holds references to the local variable and to the parameter, which end
        // with this function. It is replaced before returning so that a later dialog cannot call
        // it; the replacement captures nothing and cancels.
        SetModalHook([](QDialog*) { return int(mrCancel); });
        return shown;
    }
    // Made anew on each call, so a check that follows an edit does not go through an object
    // created before that edit.
    TIniFile Ini() const { return TIniFile(PreferencesFileName()); }

    std::unique_ptr<TQuorbitMDIFrame> frame;
};

TEST_F(PreferencesDialogTest, FirstRunWithoutAFileShowsTheDefaults)
{
    EXPECT_EQ(PrefProgressDisplay.load(), pdTimeLeft);
    EXPECT_TRUE(PrefAutoArithmetic);
    EXPECT_EQ(frame->FDefaultScanMode, smDefault);
    EXPECT_EQ(frame->FDefaultArithmetic, arFloat80);
    EXPECT_EQ(RefreshMilliseconds(), 2000);
    frame->show();
    TKestrova* doc = frame->NewChild();
    // The new document's window takes the default size of 480 by 360, the same numbers that the
    // dialog shows further down.
    EXPECT_EQ(doc->SubWindow()->size(), QSize(480, 360));

    // The button and the menu item are there from the start and show the one dialog.
    EXPECT_TRUE(frame->PrefButton->isEnabled());
    EXPECT_TRUE(frame->Prfrences1->isEnabled());
    TPreferencesForm* form = Edit([](TPreferencesForm* f) {
        EXPECT_EQ(f->CalcStatusCombo->currentText(), QStringLiteral("Temps restant"));
        EXPECT_EQ(f->CalcModeCombo->currentText(), QStringLiteral("(Automatique)"));
        EXPECT_EQ(f->ScanModeCombo->currentText(), QStringLiteral("Par défaut"));
        EXPECT_EQ(f->DeltaDateSpinEdit->value(), 2000);
        EXPECT_EQ(f->WidthEdit->text(), QStringLiteral("480"));
        EXPECT_EQ(f->HeightEdit->text(), QStringLiteral("360"));
        EXPECT_EQ(f->FWindowWidth, 480);
        EXPECT_EQ(f->FWindowHeight, 360);
        // The built-in name, made absolute (the program's folder: the test is not installed).
        EXPECT_EQ(f->DefaultsFileEdit->text(), QCoreApplication::applicationDirPath() + "/Quorbit.qbx");
        EXPECT_EQ(f->WidthCBSpin->value(), 10);
        EXPECT_EQ(f->MaxViewSpin->value(), 80);
        // Pairs of check box and expected state, run through one loop; the object name in the
        // failure text tells which box was wrong.
        const std::pair<QCheckBox*, bool> boxes[] = {
            {f->BeepCheckBox, true},       {f->ShowStatsCheckBox, false}, {f->ShowRGBCheckBox, true},
            {f->RefreshPalCheckBox, true}, {f->ShowHintCheckBox, true},   {f->QuitSaveCheckBox, true}};
        for (auto [box, checked] : boxes)
            EXPECT_EQ(box->isChecked(), checked) << box->objectName().toStdString();
        return int(mrCancel);
    });
    // Edit returns the dialog that the hook met. It has to be the one created with the
    // application's forms, not a fresh one built by the menu item.
    EXPECT_EQ(form, PreferencesForm.data());
    int shown = 0;
    SetModalHook([&](QDialog* d) {
        // Adds one only when the dialog is the same object as before. The tool button and the
        // document's own menu item each show it once, hence 2.
        shown += d == form;
        return int(mrCancel);
    });
    frame->PrefButton->click();
    doc->Prferences1->trigger();
    EXPECT_EQ(shown, 2);
    // Three showings, each of them cancelled, leave no file behind: the start and the dialog do
    // not write the defaults on their own.
    EXPECT_FALSE(QFile::exists(PreferencesFileName()));
}

TEST_F(PreferencesFileTest, SaveWritesEveryKeyInOrder)
{
    PrefAutoCompute = false;
    PrefProgressDisplay = pdSteps;
    PrefAutoArithmetic = false;
    // Two seconds as a fraction of a day, 2000 / 86400000. In the file it has 15 significant
    // digits and no exponent, 0.0000231481481481481, although the number is small enough for many
    // formatters to switch to the E form.
    PrefRefreshInterval = 2000 / MillisecondsPerDay;
    PrefLimitSteps = 12;
    PrefBeep = false;
    PrefShowStatistics = true;
    PrefDefaultsFile = QStringLiteral("/home/moi/vue.qbx");
    PrefColorBarWidth = 7;
    PrefShowRGB = false;
    PrefShowNothing = true;
    PrefHistorySize = 25;
    PrefRefreshPalette = false;
    PrefWindowWidth = 640;
    PrefWindowHeight = 400;
    PrefShowHints = false;
    PrefSaveOnExit = false; // not stored
    // The scan mode and the arithmetic travel in the struct and not in globals. Both happen to be
    // written as 3, one under Balayage and one under Mode de calcul.
    ASSERT_TRUE(SavePreferences(PreferencesFileName(), {smProgressive, arFixed32}));
    // Of the keys for the progress display, a new file gets just the one for the choice in force,
    // here Montrer Passages. The accented letters are single Latin-1 bytes. The literal is cut
    // after \xEE because a hex escape takes in every hex digit that follows, and the c of "chir"
    // would become part of it.
    const QByteArray expected = "[Calcul]\r\n"
                                "Calcul Auto=0\r\n"
                                "Normaliser=1\r\n"
                                "Montrer Passages=1\r\n"
                                "Balayage=3\r\n"
                                "Mode de calcul=3\r\n"
                                "Choix automatique du mode de calcul=0\r\n"
                                "Rafraichissement=0.0000231481481481481\r\n"
                                "Passages=0\r\n"
                                "ProcessMessages=1\r\n"
                                "Limite progressive=1\r\n"
                                "Etapes limite=12\r\n"
                                "Beep=0\r\n"
                                "Montrer statistiques=1\r\n"
                                "Defaut=/home/moi/vue.qbx\r\n"
                                "\r\n"
                                "[Images/Couleurs]\r\n"
                                "Largeur barres-couleur=7\r\n"
                                "Montrer RGB=0\r\n"
                                "Montrer index couleur=0\r\n"
                                "Ne rien montrer=1\r\n"
                                "Taille Historique=25\r\n"
                                "Rafra\xEE"
                                "chir palette=0\r\n"
                                "\r\n"
                                "[Application]\r\n"
                                "Largeur=640\r\n"
                                "Hauteur=400\r\n"
                                "Montrer infobulles=0\r\n"
                                "\r\n"
                                "[Exploration]\r\n"
                                "Zoomer sans confirmation=0\r\n"
                                "Recalculer \xE0 chaque changement de taille=1\r\n"
                                "Crans de molette par zoom 2x=3\r\n";
    // Turning both sides into strings byte by byte keeps the comparison exact, since each Latin-1
    // byte maps to one character, and gives a readable text when it fails.
    EXPECT_EQ(QString::fromLatin1(ReadBytes(PreferencesFileName())), QString::fromLatin1(expected));
}

TEST_F(PreferencesFileTest, ExploringPreferencesAndTheResizeRuleForAnOlderFile)
{
    struct Case {
        const char* Text; // nullptr: no file at all
        bool ZoomWithoutConfirm, RecomputeOnResize;
        int Notches;
    };
    // The resize rule has two defaults. Without a file it is on; with a file that lacks the key it
    // is off, so people who already had preferences keep the stretched picture. The notch counts 0
    // and 21 are refused and leave the current 3, while 5 is accepted.
    const Case cases[] = {
        {nullptr, false, true, 3},                   // a new user
        {"[Calcul]\r\nBeep=1\r\n", false, false, 3}, // a file from before: the picture is stretched
        {"[Exploration]\r\nZoomer sans confirmation=1\r\nRecalculer \xE0 chaque changement de taille=1\r\n"
         "Crans de molette par zoom 2x=5\r\n",
         true, true, 5},
        {"[Exploration]\r\nCrans de molette par zoom 2x=0\r\n", false, false, 3}, // out of range: kept
        {"[Exploration]\r\nCrans de molette par zoom 2x=21\r\n", false, false, 3},
    };
    for (const Case& c : cases) {
        // Without this reset the 5 notches of the third case would still be in force in the
        // fourth, where the refused 0 keeps the current value, and the expected 3 would not
        // appear.
        ResetAllPreferences();
        // Needed for the case with a null text, which must find no file at all; an empty file
        // would count as an existing one.
        Remove();
        if (c.Text)
            WriteBytes(PreferencesFileName(), c.Text);
        TFramePreferences frame;
        LoadPreferences(PreferencesFileName(), frame);
        SCOPED_TRACE(c.Text ? c.Text : "(no file)");
        EXPECT_EQ(PrefZoomWithoutConfirm, c.ZoomWithoutConfirm);
        EXPECT_EQ(PrefRecomputeOnResize, c.RecomputeOnResize);
        EXPECT_EQ(PrefWheelNotchesPerDoubling, c.Notches);
    }
    // What is saved reads back.
    PrefZoomWithoutConfirm = true;
    // The values saved here are set apart from the built-in ones where it matters: true against
    // false for the zoom and 7 against 3 for the wheel. After the reset below they can only come
    // back from the file.
    PrefRecomputeOnResize = false;
    PrefWheelNotchesPerDoubling = 7;
    ASSERT_TRUE(SavePreferences(PreferencesFileName(), {}));
    ResetAllPreferences();
    TFramePreferences frame;
    LoadPreferences(PreferencesFileName(), frame);
    EXPECT_TRUE(PrefZoomWithoutConfirm);
    EXPECT_FALSE(PrefRecomputeOnResize);
    EXPECT_EQ(PrefWheelNotchesPerDoubling, 7);
    // The preferences are global to the process, so the values loaded last are dropped before
    // another test runs.
    ResetAllPreferences();
}

TEST_F(PreferencesFileTest, SaveReplacesKeysInPlaceAndKeepsTheRest)
{
    // Section and key names differ in case from those the program writes. They must be matched
    // without regard to case and keep their spelling, or the save would add a second Calcul
    // section and a second Beep key.
    WriteBytes(PreferencesFileName(), "; notes\r\n"
                                      "[Recent]\r\n"
                                      "File1=/tmp/a.qbx\r\n"
                                      "[CALCUL]\r\n"
                                      "BEEP=0\r\n"
                                      "Montrer Passages=1\r\n"
                                      "Inconnu=x\r\n"
                                      "[Application]\r\n"
                                      "Hauteur=1\r\n");
    PrefProgressDisplay = pdPercent;
    ASSERT_TRUE(SavePreferences(PreferencesFileName(), {}));
    // Splitting on the full CR LF pair also checks the line ends: a line ended by a bare LF would
    // stay joined to the next one and the list would not match.
    const QStringList lines =
        QString::fromLatin1(ReadBytes(PreferencesFileName())).split(QStringLiteral("\r\n"));
    // The old lines keep their places (changed values in place); new keys follow in their
    // section; "Montrer Passages" keeps its 1 next to the new "Montrer pourcentage".
    EXPECT_EQ(lines.mid(0, 9),
              (QStringList{"; notes", "[Recent]", "File1=/tmp/a.qbx", "[CALCUL]", "BEEP=1",
                           "Montrer Passages=1", "Inconnu=x", "Calcul Auto=1", "Normaliser=1"}));
    EXPECT_EQ(lines.at(9), QStringLiteral("Montrer pourcentage=1"));
    // Only the key of the display in force is added. The keys of the other choices are neither
    // created nor set to 0, which is why an old one can stay at 1.
    EXPECT_FALSE(lines.contains(QStringLiteral("Montrer temps restant=1")));
    // The position is looked up because the number of keys added to the sections before it is not
    // what this part tests. Hauteur stays in front of Largeur, the reverse of a new file, since
    // the old line keeps its place and the new key follows it.
    const qsizetype app = lines.indexOf(QStringLiteral("[Application]"));
    ASSERT_GE(app, 0);
    EXPECT_EQ(lines.mid(app, 4),
              (QStringList{"[Application]", "Hauteur=360", "Largeur=480", "Montrer infobulles=1"}));
    // The section was absent from the file, so it has to be added, and once only, not once per
    // key.
    EXPECT_EQ(lines.count(QStringLiteral("[Images/Couleurs]")), 1);
}

TEST_F(PreferencesFileTest, ProgressDisplayFollowsThePercentThenTheStepsKey)
{
    struct Case {
        const char* keys;
        TProgressDisplay expected;
    };
    // Percent is looked at first, then steps, and the time left is what remains when neither is
    // on. The key for the time left has no say: set to 0 it still gives pdTimeLeft, and set to 1
    // it does not win over the steps. The text "oui" is no number and counts as off.
    const Case cases[] = {
        {"", pdTimeLeft},
        {"Montrer pourcentage=1\r\nMontrer Passages=1\r\n", pdPercent},
        {"Montrer Passages=1\r\nMontrer temps restant=1\r\n", pdSteps},
        {"Montrer temps restant=0\r\nMontrer Passages=0\r\n", pdTimeLeft},
        {"Montrer pourcentage=oui\r\n", pdTimeLeft},
    };
    for (const Case& c : cases) {
        // Starting from pdSteps shows that the display is decided afresh by each load. If a file
        // without these keys kept the current value, the first case would end with pdSteps and not
        // with pdTimeLeft.
        PrefProgressDisplay = pdSteps;
        Load(QByteArray("[Calcul]\r\n") + c.keys);
        EXPECT_EQ(PrefProgressDisplay.load(), c.expected) << c.keys;
    }
}

TEST_F(PreferencesFileTest, ScanModeAndArithmeticChangeOnlyWhenInRange)
{
    // Field start holds the values in force before the load. For a refused number the expected
    // value repeats the one in start; for an accepted one it differs, so the two outcomes can be
    // told apart.
    struct Case {
        const char* keys;
        TFramePreferences start;
        bool automatic;
        TScanMode scan;
        TArithmetic arithmetic;
    };
    // Examples of the two outcomes: with the automatic choice off, 2 becomes arFloat32, while 9 is
    // refused and arFloat64 stays. In the case with both number keys missing, smSkipLines and
    // arFixed16 give way to the modes numbered 0, smDefault and arFloat80. Balayage accepts 3 but
    // refuses 7 and -1.
    const Case cases[] = {
        // The automatic choice on: "Mode de calcul" is not read.
        {"Choix automatique du mode de calcul=1\r\nMode de calcul=2\r\n", {}, true, smDefault, arFloat80},
        {"Choix automatique du mode de calcul=0\r\nMode de calcul=2\r\n", {}, false, smDefault, arFloat32},
        {"Choix automatique du mode de calcul=0\r\nMode de calcul=9\r\n",
         {smDefault, arFloat64},
         false,
         smDefault,
         arFloat64},
        {"Choix automatique du mode de calcul=0\r\nMode de calcul=6\r\n",
         {},
         false,
         smDefault,
         arPerturbation},
        // 5 is the automatic choice's place in the list, no arithmetic of a document.
        {"Choix automatique du mode de calcul=0\r\nMode de calcul=5\r\n",
         {smDefault, arFloat64},
         false,
         smDefault,
         arFloat64},
        // A missing key reads as 0, which is in range.
        {"Choix automatique du mode de calcul=0\r\n", {smSkipLines, arFixed16}, false, smDefault, arFloat80},
        {"Balayage=7\r\n", {smSkipLines, arFloat80}, true, smSkipLines, arFloat80},
        {"Balayage=-1\r\n", {smRecursive, arFloat80}, true, smRecursive, arFloat80},
        {"Balayage=3\r\n", {}, true, smProgressive, arFloat80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Several cases switch the automatic choice off. Setting it on each time keeps that from
        // carrying over into the scan mode cases, which do not name the key and expect it on.
        PrefAutoArithmetic = true;
        const TFramePreferences got = Load(QByteArray("[Calcul]\r\n") + c.keys, c.start);
        EXPECT_EQ(PrefAutoArithmetic, c.automatic);
        EXPECT_EQ(got.DefaultScanMode, c.scan);
        EXPECT_EQ(got.DefaultArithmetic, c.arithmetic);
    }
}

TEST_F(PreferencesFileTest, RefreshIntervalIsADayFractionAndBadTextKeepsTheCurrentValue)
{
    struct Case {
        const char* text;
        int milliseconds;
    };
    // A comma is accepted as the decimal separator, and so is the exponent form. The text with
    // 1157... comes to slightly more than 1000 ms and is rounded down to it, and 1 is a whole day,
    // 86400000 ms, which still fits an int.
    const Case cases[] = {
        {"0.0000231481481481481", 2000},
        {"0,0000231481481481481", 2000},
        {"2.31481481481481E-5", 2000},
        {"0.0000115740740740741", 1000},
        {"1", 86400000},
        // Not a real number (or none a double holds): the current 2000 ms stay, and the keys
        // after it are still read.
        {"abc", 2000},
        {"", 2000},
        {"1e400", 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PrefRefreshInterval = DefaultRefreshInterval;
        // Beep is put on so that the Beep=0 written after the interval has something to change.
        // Should a bad interval text end the reading early, it would still be on afterwards.
        PrefBeep = true;
        Load(QByteArray("[Calcul]\r\nRafraichissement=") + c.text + "\r\nBeep=0\r\n");
        EXPECT_EQ(RefreshMilliseconds(), c.milliseconds);
        EXPECT_FALSE(PrefBeep);
    }
}

TEST_F(PreferencesFileTest, LoadReadsEveryStoredValueButNotTheWriteOnlyOnes)
{
    // Both variables are given values that differ from the file's Normaliser=0 and Passages=7.
    // They must be unchanged after the load, because these two keys are written by a save but not
    // taken back.
    PrefNormalize = true;
    PrefPasses = 0;
    // The step limit is given in hexadecimal with a leading dollar sign, $20, and must be read as
    // 32. The palette key is spelled here with the two UTF-8 bytes of the accented letter, where a
    // save writes the one Latin-1 byte; it has to be found in this form too.
    Load("[Calcul]\r\n"
         "Calcul Auto=0\r\n"
         "Normaliser=0\r\n"
         "Passages=7\r\n"
         "ProcessMessages=0\r\n"
         "Limite progressive=0\r\n"
         "Etapes limite=$20\r\n"
         "Beep=0\r\n"
         "Montrer statistiques=1\r\n"
         "Defaut=/data/vue.qbx\r\n"
         "[Images/Couleurs]\r\n"
         "Largeur barres-couleur=266\r\n"
         "Montrer RGB=0\r\n"
         "Montrer index couleur=1\r\n"
         "Ne rien montrer=1\r\n"
         "Taille Historique=12\r\n"
         "Rafra\xC3\xAE"
         "chir palette=0\r\n"
         "[Application]\r\n"
         "Largeur=800\r\n"
         "Hauteur=600\r\n"
         "Montrer infobulles=0\r\n");
    EXPECT_FALSE(PrefAutoCompute);
    EXPECT_TRUE(PrefNormalize);
    EXPECT_EQ(PrefPasses, 0);
    EXPECT_FALSE(PrefProcessMessages);
    EXPECT_FALSE(PrefProgressiveLimit);
    EXPECT_EQ(PrefLimitSteps, 32);
    EXPECT_FALSE(PrefBeep);
    EXPECT_TRUE(PrefShowStatistics);
    EXPECT_EQ(PrefDefaultsFile, QStringLiteral("/data/vue.qbx"));
    EXPECT_EQ(PrefColorBarWidth, 10); // 266 & 0xFF
    EXPECT_FALSE(PrefShowRGB);
    EXPECT_TRUE(PrefShowColorIndex);
    EXPECT_TRUE(PrefShowNothing);
    EXPECT_EQ(PrefHistorySize, 12);
    EXPECT_FALSE(PrefRefreshPalette);
    EXPECT_EQ(PrefWindowWidth, 800);
    EXPECT_EQ(PrefWindowHeight, 600);
    EXPECT_FALSE(PrefShowHints);
}

TEST_F(PreferencesDialogTest, PercentThenStepsLeavesBothKeysAndTheNextStartShowsThePercent)
{
    // The order matters: the first pass leaves Montrer pourcentage=1 in the file, and the second
    // adds Montrer Passages=1 without clearing it. The index in the list is also the value of the
    // enumeration, so one number serves for the control and for the check.
    for (int index : {int(pdPercent), int(pdSteps)}) {
        Edit([index](TPreferencesForm* f) {
            f->CalcStatusCombo->setCurrentIndex(index);
            return int(mrOk);
        });
        EXPECT_EQ(PrefProgressDisplay.load(), index);
    }
    const TIniFile ini = Ini();
    EXPECT_EQ(ini.ReadString("Calcul", "Montrer pourcentage", ""), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString("Calcul", "Montrer Passages", ""), QStringLiteral("1"));
    // Neither pass chose the time left, and a save writes no key for a display that was not
    // chosen.
    EXPECT_FALSE(ini.ValueExists("Calcul", "Montrer temps restant"));
    StartFrame();
    // In memory the steps were in force until this start. The load tests the percent key first and
    // finds the 1 left by the first pass, so the display changes although the user's last choice
    // was the steps.
    EXPECT_EQ(PrefProgressDisplay.load(), pdPercent);
}

TEST_F(PreferencesDialogTest, AutomaticChoiceKeepsTheStoredArithmetic)
{
    WriteBytes(PreferencesFileName(),
               "[Calcul]\r\nChoix automatique du mode de calcul=0\r\nMode de calcul=3\r\n");
    // The fixture has already started a frame with no file, so the text just written takes effect
    // only with a second start.
    StartFrame();
    ASSERT_FALSE(PrefAutoArithmetic);
    ASSERT_EQ(frame->FDefaultArithmetic, arFixed32);
    Edit([](TPreferencesForm* f) {
        EXPECT_EQ(f->CalcModeCombo->currentText(), QStringLiteral("Entiers 32 bits"));
        f->CalcModeCombo->setCurrentText(QStringLiteral("(Automatique)"));
        return int(mrOk);
    });
    EXPECT_TRUE(PrefAutoArithmetic);
    // Choosing the automatic entry sets a flag of its own and leaves the arithmetic alone. The
    // file therefore still holds 3 beside the flag, and not a number that stands for the automatic
    // entry.
    EXPECT_EQ(frame->FDefaultArithmetic, arFixed32);
    EXPECT_EQ(Ini().ReadString("Calcul", "Choix automatique du mode de calcul", ""), QStringLiteral("1"));
    EXPECT_EQ(Ini().ReadString("Calcul", "Mode de calcul", ""), QStringLiteral("3"));

    // Another arithmetic turns the automatic choice off.
    Edit([](TPreferencesForm* f) {
        f->CalcModeCombo->setCurrentIndex(1);
        return int(mrOk);
    });
    EXPECT_FALSE(PrefAutoArithmetic);
    EXPECT_EQ(frame->FDefaultArithmetic, arFloat64);

    // Perturbation: stored as its arithmetic's value, shown again, given to a new document.
    Edit([](TPreferencesForm* f) {
        // Chosen by its text because place and value part ways here: the entry has index 5 in the
        // list, but its arithmetic is stored as 6. Code that wrote the index would save 5, which a
        // load refuses.
        f->CalcModeCombo->setCurrentText(QStringLiteral("Perturbation (grande profondeur)"));
        return int(mrOk);
    });
    EXPECT_FALSE(PrefAutoArithmetic);
    EXPECT_EQ(frame->FDefaultArithmetic, arPerturbation);
    EXPECT_EQ(Ini().ReadString("Calcul", "Mode de calcul", ""), QStringLiteral("6"));
    // The way back needs the same translation, from the stored 6 to the entry at index 5. Using 6
    // as an index would show the automatic entry instead.
    Edit([](TPreferencesForm* f) {
        EXPECT_EQ(f->CalcModeCombo->currentText(), QStringLiteral("Perturbation (grande profondeur)"));
        return int(mrCancel);
    });
    const QString file = testenv::NewTempDir() + QStringLiteral("/vue.qbx");
    // The call that writes this file is given a size, a plane window and a palette but no
    // arithmetic, so the document opened from it is expected to work with the frame's default.
    ASSERT_TRUE(
        WriteParamFile(file, 100, DefaultPlaneWindow, testenv::Palette({{0, RGBColor(0, 0, 0)}}, 100)));
    TKestrova* doc = frame->OpenParamFile(file);
    ASSERT_TRUE(doc);
    EXPECT_EQ(int(doc->Arithmetic()), int(arPerturbation));
}

TEST_F(PreferencesDialogTest, ApplyTakesEveryControl)
{
    Edit([](TPreferencesForm* f) {
        f->BeepCheckBox->setChecked(false);
        f->ScanModeCombo->setCurrentIndex(smRecursive);
        f->DeltaDateSpinEdit->setValue(600);
        f->ShowStatsCheckBox->setChecked(true);
        f->DefaultsFileEdit->setText(QStringLiteral("/data/départ.qbx"));
        // The bar width is kept in 8 bits: 300 - 256 = 44. The spin box itself accepts 300, and
        // the cut happens when the value is taken, so the variable and the file both hold 44.
        f->WidthCBSpin->setValue(300); // low 8 bits: 44
        f->ShowRGBCheckBox->setChecked(false);
        f->MaxViewSpin->setValue(5);
        f->RefreshPalCheckBox->setChecked(false);
        EXPECT_FALSE(f->ZoomWithoutConfirmCheckBox->isChecked()); // the values in force are shown
        EXPECT_EQ(f->WheelNotchesSpin->value(), PrefWheelNotchesPerDoubling);
        f->ZoomWithoutConfirmCheckBox->setChecked(true);
        f->RecomputeOnResizeCheckBox->setChecked(!PrefRecomputeOnResize);
        f->WheelNotchesSpin->setValue(5);
        // The size boxes are plain text fields read as integers. Leading blanks are allowed, and a
        // dollar sign starts a hexadecimal number, so $F0 is 15 * 16 = 240.
        f->WidthEdit->setText(QStringLiteral("  320"));
        f->HeightEdit->setText(QStringLiteral("$F0"));
        // This choice is seen in the variable alone; it is not one of the keys in the preferences
        // file.
        f->QuitSaveCheckBox->setChecked(false);
        return int(mrOk);
    });
    EXPECT_FALSE(PrefBeep);
    EXPECT_EQ(frame->FDefaultScanMode, smRecursive);
    EXPECT_EQ(RefreshMilliseconds(), 600);
    EXPECT_TRUE(PrefShowStatistics);
    EXPECT_EQ(PrefDefaultsFile, QStringLiteral("/data/départ.qbx"));
    EXPECT_EQ(PrefColorBarWidth, 44);
    EXPECT_FALSE(PrefShowRGB);
    EXPECT_EQ(PrefHistorySize, 5);
    EXPECT_FALSE(PrefRefreshPalette);
    EXPECT_EQ(PrefWindowWidth, 320);
    EXPECT_EQ(PrefWindowHeight, 240);
    EXPECT_FALSE(PrefSaveOnExit);
    EXPECT_TRUE(PrefZoomWithoutConfirm);
    EXPECT_EQ(PrefWheelNotchesPerDoubling, 5);
    // Unchecking "Afficher RVB" stores the three label keys 0, 0, 1.
    const TIniFile ini = Ini();
    EXPECT_EQ(ini.ReadString("Images/Couleurs", "Montrer RGB", ""), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString("Images/Couleurs", "Montrer index couleur", ""), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString("Images/Couleurs", "Ne rien montrer", ""), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString("Images/Couleurs", "Largeur barres-couleur", ""), QStringLiteral("44"));
    EXPECT_EQ(ini.ReadString("Calcul", "Defaut", ""), QStringLiteral("/data/départ.qbx"));
    EXPECT_EQ(ini.ReadString("Exploration", "Zoomer sans confirmation", ""), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString("Exploration", "Crans de molette par zoom 2x", ""), QStringLiteral("5"));
    // New documents take the new size.
    frame->show();
    EXPECT_EQ(frame->NewChild()->SubWindow()->size(), QSize(320, 240));
}

TEST_F(PreferencesDialogTest, RefreshIntervalSurvivesSaveAndReload)
{
    // The values go from the smallest useful step to a whole day. One millisecond is about
    // 1.157E-8 of a day, and the 15 digits kept in the file leave an error far below half a
    // millisecond even for 86400000, so rounding restores each number exactly.
    for (int ms : {2000, 1, 200, 12345, 86400000}) {
        SCOPED_TRACE(ms);
        Edit([ms](TPreferencesForm* f) {
            f->DeltaDateSpinEdit->setValue(ms);
            return int(mrOk);
        });
        // The restart between the two dialogs makes the second one show what was read from the
        // file. Without it the value could come straight from memory and a loss in the text form
        // would go unseen.
        StartFrame();
        Edit([ms](TPreferencesForm* f) {
            EXPECT_EQ(f->DeltaDateSpinEdit->value(), ms);
            return int(mrCancel);
        });
    }
}

TEST_F(PreferencesDialogTest, CancelChangesNeitherMemoryNorFile)
{
    // A file with a single key makes an unwanted save easy to see: it would add all the missing
    // keys, even if the values themselves were the same.
    WriteBytes(PreferencesFileName(), "[Calcul]\r\nBeep=1\r\n");
    StartFrame();
    // Taken after the restart, so it describes the state that the cancelled dialog was opened on.
    const QString before = AllPreferences(*frame);
    Edit([](TPreferencesForm* f) {
        f->BeepCheckBox->setChecked(false);
        f->CalcStatusCombo->setCurrentIndex(pdPercent);
        f->ScanModeCombo->setCurrentIndex(smProgressive);
        f->CalcModeCombo->setCurrentIndex(arFixed16);
        f->DeltaDateSpinEdit->setValue(10);
        f->DefaultsFileEdit->setText(QStringLiteral("autre.qbx"));
        f->ShowRGBCheckBox->setChecked(false);
        f->WidthEdit->setText(QStringLiteral("100"));
        f->ShowHintCheckBox->setChecked(false);
        f->QuitSaveCheckBox->setChecked(false);
        return int(mrCancel);
    });
    EXPECT_EQ(AllPreferences(*frame), before);
    EXPECT_EQ(ReadBytes(PreferencesFileName()), QByteArray("[Calcul]\r\nBeep=1\r\n"));
}

// Shown for real: "Sauver" with a size that is no integer says so and leaves the dialog open
// on the faulty box, every other edit kept; corrected, everything is taken and written.
TEST_F(PreferencesDialogTest, SizeThatIsNoIntegerKeepsTheDialogOpenOnItsBox)
{
    struct Case {
        const char* width;
        const char* height;
        bool widthIsWrong;
    };
    // A blank after the number is an error, unlike blanks before it, and so is an empty box. Each
    // case has just one faulty box, which fixes where the focus must go.
    const Case cases[] = {{"abc", "300", true}, {"640", "12 ", false}, {"", "300", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        // The previous case ended with changed variables; the restart brings back the defaults,
        // beep on and hints on among them, so that the checks at the end see this case's changes.
        StartFrame();
        testenv::Messages().Clear();
        Edit([&c](TPreferencesForm* f) {
            // Showing comes before the edits because each showing writes the handed size into the
            // two boxes and would overwrite the typed text. The window must also be active, or no
            // widget of it could hold the application's focus.
            f->show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
            // The size boxes live on the third tab. Starting from the first one makes the dialog
            // switch tabs by itself, as a hidden box could not take the focus; the ancestor check
            // below confirms that switch.
            f->PageControl1->setCurrentIndex(0);
            f->BeepCheckBox->setChecked(false);
            f->RefreshPalCheckBox->setChecked(false);
            f->WidthEdit->setText(QString::fromLatin1(c.width));
            f->HeightEdit->setText(QString::fromLatin1(c.height));
            f->ShowHintCheckBox->setChecked(false);
            f->QuitSaveCheckBox->setChecked(false);
            f->Button3->click();
            QLineEdit* faulty = c.widthIsWrong ? f->WidthEdit : f->HeightEdit;
            EXPECT_TRUE(f->isVisible());
            EXPECT_NE(f->result(), int(QDialog::Accepted));
            EXPECT_EQ(QApplication::focusWidget(), faulty);
            EXPECT_EQ(f->PageControl1->currentWidget()->isAncestorOf(faulty), true);
            EXPECT_FALSE(f->BeepCheckBox->isChecked());
            EXPECT_FALSE(f->QuitSaveCheckBox->isChecked());
            // The refusal comes before anything is stored, so no file has appeared at this point.
            EXPECT_FALSE(QFile::exists(PreferencesFileName()));

            // Only the faulty box is corrected. That the other edits are taken by the second click
            // proves that the refused one did not reset them.
            faulty->setText(QStringLiteral("500"));
            f->Button3->click();
            EXPECT_FALSE(f->isVisible());
            // The dialog was closed by its own button, so its result is passed on to the frame; a
            // fixed mrOk would hide a dialog that had not been accepted.
            return f->result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
        });
        // One message in all: the first click complains and the second, with 500 in the box, says
        // nothing.
        ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
        EXPECT_EQ(testenv::Messages().Messages[0].Text,
                  QStringLiteral("Vous devez rentrer un nombre entier"));
        EXPECT_EQ(testenv::Messages().Messages[0].Type, mtWarning);
        EXPECT_FALSE(PrefBeep);
        EXPECT_FALSE(PrefRefreshPalette);
        // The corrected box gives 500 and the other keeps its typed number: the first and third
        // cases end as 500 by 300, the second as 640 by 500.
        EXPECT_EQ(PrefWindowWidth, c.widthIsWrong ? 500 : 640);
        EXPECT_EQ(PrefWindowHeight, c.widthIsWrong ? 300 : 500);
        EXPECT_FALSE(PrefShowHints);
        EXPECT_FALSE(PrefSaveOnExit);
        EXPECT_TRUE(QFile::exists(PreferencesFileName()));
        // Removed so that the next case starts from defaults again and its check for a missing
        // file after the refusal means something.
        QFile::remove(PreferencesFileName());
    }
}

// A preferences file that is there but is not read (a FIFO is not waited on, an oversized file
// not loaded): the start says so, the defaults stay, and the file is never written over.
TEST_F(PreferencesDialogTest, UnreadableFileIsReportedAtStartAndKept)
{
    const struct {
        const char* Name;
        bool Fifo;
        QString Reason;
    } cases[] = {{"FIFO", true, QStringLiteral("ce n'est pas un fichier ordinaire")},
                 {"17 MiB", false, QStringLiteral("il dépasse la limite de 16 Mo")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The old frame is ended before its file is replaced, and StartFrame below then begins
        // with the unreadable file in place.
        frame.reset();
        Remove();
        testenv::Messages().Clear();
        // The two system calls below take a path in the file system's own encoding, not a QString.
        const QByteArray name = QFile::encodeName(PreferencesFileName());
        if (c.Fifo) {
            // Opening a FIFO for reading normally waits until somebody opens it for writing.
            // Nobody does here, so a start that simply opened the file would hang.
            ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
        } else {
            // The file begins with a valid width of 9. If the oversized file were read after all,
            // the width checked below would be 9 and not the default 480.
            WriteBytes(PreferencesFileName(), "[Application]\r\nLargeur=9\r\n");
            // Here truncate makes the file longer: it grows to 17 MiB, one above the limit, and
            // the added part reads as zeros without having to be written.
            ASSERT_EQ(::truncate(name.constData(), 17 * 1024 * 1024), 0);
        }
        StartFrame();
        // Comparing the whole list also rules out a second message for the same file.
        ASSERT_EQ(testenv::Messages().Texts(),
                  QStringList{QStringLiteral("Impossible de lire les préférences (%1).\r%2")
                                  .arg(c.Reason, QDir::toNativeSeparators(PreferencesFileName()))});
        EXPECT_EQ(PrefWindowWidth, 480);
        EXPECT_FALSE(frame->SavePreferences());
        // A save would leave a regular file of a few hundred bytes here. The FIFO is not a regular
        // file and the other one keeps its 17 MiB, so the condition is true only if one of them
        // was written over.
        EXPECT_FALSE(QFileInfo(PreferencesFileName()).isFile() &&
                     QFileInfo(PreferencesFileName()).size() < 1000);
    }
}

TEST_F(PreferencesDialogTest, FileThatCannotBeWrittenIsReported)
{
    // A directory where the file should be.
    ASSERT_TRUE(QDir().mkpath(PreferencesFileName()));
    Edit([](TPreferencesForm* f) {
        f->BeepCheckBox->setChecked(false);
        return int(mrOk);
    });
    ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
    EXPECT_EQ(testenv::Messages().Messages[0].Text,
              QStringLiteral("Ne peut écrire dans ") + QDir::toNativeSeparators(PreferencesFileName()));
    EXPECT_EQ(testenv::Messages().Messages[0].Type, mtError);
    // The values in memory are already changed.
    EXPECT_FALSE(PrefBeep);
    EXPECT_FALSE(frame->SavePreferences());
}

TEST_F(PreferencesDialogTest, ClosingTheFrameSavesOnlyWhenAsked)
{
    // False comes first on purpose. A save keeps existing keys, so after a pass with true the
    // history key would already be in the file and the pass with false could not show that nothing
    // was saved.
    for (bool saveOnExit : {false, true}) {
        SCOPED_TRACE(saveOnExit);
        StartFrame();
        // Set after the start, because starting sets the preferences up again and would undo it.
        PrefSaveOnExit = saveOnExit;
        PrefHistorySize = 33;
        EXPECT_TRUE(frame->close());
        // (The file exists either way: the frame keeps its own place in it.)
        EXPECT_EQ(Ini().ValueExists("Images/Couleurs", "Taille Historique"), saveOnExit);
    }
    // This is the 33 written by the second pass, so closing saved the values in force at that
    // moment.
    EXPECT_EQ(Ini().ReadInteger("Images/Couleurs", "Taille Historique", 0), 33);

    // A file that cannot be written is reported, and the program still closes.
    Remove();
    ASSERT_TRUE(QDir().mkpath(PreferencesFileName()));
    StartFrame();
    // Cleared after the start, so that anything said about the directory while reading is not
    // mixed up with what closing says.
    testenv::Messages().Clear();
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(testenv::Messages().Texts(), QStringList{QStringLiteral("Ne peut écrire dans ") +
                                                       QDir::toNativeSeparators(PreferencesFileName())});
}

TEST_F(PreferencesDialogTest, HintsOffSilenceEveryToolTipAtOnce)
{
    frame->show();
    // Asks for the tool tip of the preferences button and returns the text that is visible
    // afterwards, or an empty string if none came up. The event is sent directly, so the result
    // depends neither on the mouse nor on the hover delay.
    auto showTip = [&] {
        QToolTip::hideText();
        QElapsedTimer clock;
        clock.start();
        // QToolTip hides its label a little later through a timer, so events are processed until
        // it is gone, for five seconds at most. Otherwise a tip left from the call before could be
        // taken for a new one.
        while (QToolTip::isVisible() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), frame->PrefButton->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(frame->PrefButton, &tip);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(showTip(), QStringLiteral("Préférences"));
    Edit([](TPreferencesForm* f) {
        f->ShowHintCheckBox->setChecked(false);
        return int(mrOk);
    });
    EXPECT_FALSE(PrefShowHints);
    // The same event that gave a tip a moment ago now gives none, with no restart in between, so
    // the setting acts on widgets that already exist.
    EXPECT_EQ(showTip(), QString());
    EXPECT_EQ(Ini().ReadString("Application", "Montrer infobulles", ""), QStringLiteral("0"));
    // Read back at the next start, and switched on again.
    StartFrame();
    frame->show();
    EXPECT_FALSE(PrefShowHints);
    EXPECT_EQ(showTip(), QString());
    Edit([](TPreferencesForm* f) {
        EXPECT_FALSE(f->ShowHintCheckBox->isChecked());
        f->ShowHintCheckBox->setChecked(true);
        return int(mrOk);
    });
    EXPECT_EQ(showTip(), QStringLiteral("Préférences"));
    // The last tip is hidden so that it does not outlast this test.
    QToolTip::hideText();
}

TEST_F(PreferencesDialogTest, HelpButtonAndF1OpenTheDialogsTopic)
{
    int fromButton = 0, fromF1 = 0, fromControl = 0;
    Edit([&](TPreferencesForm* f) {
        EXPECT_EQ(f->HelpButton->text(), QStringLiteral("&Aide"));
        f->HelpButton->click();
        // The context is read at once, because the next help request changes it. The -1 stands for
        // no help window and matches no expected number, so the check after the dialog fails
        // instead of a null pointer being used.
        fromButton = HelpWindow() ? HelpWindow()->Context() : -1;
        // F1 with "Sauver" focused, as at every opening: its own topic.
        f->show();
        f->Button3->setFocus();
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        // The key goes to the dialog itself, while the focus decides which topic is looked up.
        QApplication::sendEvent(f, &f1);
        fromF1 = HelpWindow() ? HelpWindow()->Context() : -1;
        // A control whose number has a topic opens that topic.
        f->DefaultsFileEdit->setProperty("HelpContext", TQuorbitMDIFrame::FrameHelpContext);
        f->DefaultsFileEdit->setFocus();
        fromControl = f->F1HelpContext();
        // Puts a number of its own back on the control, because the dialog belongs to the frame
        // and is used after this block.
        f->DefaultsFileEdit->setProperty("HelpContext", 2012);
        f->hide();
        return int(mrCancel);
    });
    EXPECT_EQ(fromButton, TPreferencesForm::HelpContext);
    EXPECT_EQ(fromF1, 2015);
    EXPECT_EQ(fromControl, TQuorbitMDIFrame::FrameHelpContext);
    // Closed here because the help window is reached through a global function and does not end
    // with the dialog.
    if (HelpWindow())
        HelpWindow()->close();
}

TEST_F(PreferencesDialogTest, BrowsePutsTheChosenFullPathIntoTheEdit)
{
    const QString dir = testenv::NewTempDir();
    WriteBytes(dir + QStringLiteral("/vue.qbx"), "[Calcul]\r\n");
    // The names typed into the file dialog, one per showing (empty: cancelled).
    QStringList picks;
    QFileDialog* fileDialog = nullptr;
    // One hook serves both dialogs and is entered twice in a nested way: it gets the preferences
    // dialog, clicks the browse button, and that click brings it the file dialog before the outer
    // call returns.
    auto hook = [&](QDialog* d) {
        if (auto* form = qobject_cast<TPreferencesForm*>(d)) {
            form->Button1->click();
            return int(mrOk);
        }
        fileDialog = qobject_cast<QFileDialog*>(d);
        // An exhausted list cancels the file dialog. This ends the exchange when the program asks
        // for a name again after a refusal, which could otherwise repeat without end.
        if (!fileDialog || picks.isEmpty())
            return int(mrCancel);
        const QString name = picks.takeFirst();
        if (name.isEmpty())
            return int(mrCancel);
        // The folder is set before the name, since a bare name such as vue.qbx is looked up in the
        // dialog's current folder.
        fileDialog->setDirectory(dir);
        fileDialog->selectFile(name);
        return int(mrOk);
    };

    // An existing file is taken at once.
    picks = {QStringLiteral("vue.qbx")};
    SetModalHook(hook);
    frame->EditPreferences();
    // The pointer was stored by the hook and is used after EditPreferences has returned, so these
    // checks need a file dialog that outlives the call.
    ASSERT_NE(fileDialog, nullptr);
    EXPECT_EQ(fileDialog->windowTitle(), QStringLiteral("Spécifier le fichier par défaut"));
    EXPECT_EQ(fileDialog->nameFilters(), (QStringList{QStringLiteral("FichiersQuorbit (*.qbx)"),
                                                      QStringLiteral("Tous fichiers (*.*)")}));
    EXPECT_EQ(fileDialog->defaultSuffix(), QStringLiteral("qbx"));
    EXPECT_TRUE(fileDialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(PrefDefaultsFile, dir + QStringLiteral("/vue.qbx"));
    EXPECT_TRUE(testenv::Messages().Messages.empty());

    // A missing one asks first; "Non" goes back to the choice, here cancelled: nothing changes.
    testenv::Messages().Answer(mrNo);
    // The first name leads to the question; after the "Non" the file dialog comes up again and
    // takes the empty name, which cancels it. The preferences dialog is still accepted, so the old
    // path must have stayed in its box.
    picks = {QStringLiteral("neuf"), QString()};
    SetModalHook(hook);
    frame->EditPreferences();
    EXPECT_EQ(PrefDefaultsFile, dir + QStringLiteral("/vue.qbx"));
    ASSERT_EQ(testenv::Messages().Messages.size(), 1u);
    EXPECT_EQ(testenv::Messages().Messages[0].Type, mtConfirmation);
    // The question names the full path with the suffix already added: "neuf" has become neuf.qbx
    // in the chosen folder.
    EXPECT_TRUE(testenv::Messages().Messages[0].Text.startsWith(dir + QStringLiteral("/neuf.qbx\r")));

    // Confirmed, the new name with its default extension is taken.
    testenv::Messages().Clear();
    testenv::Messages().Answer(mrYes);
    picks = {QStringLiteral("neuf")};
    SetModalHook(hook);
    frame->EditPreferences();
    // The file still does not exist; confirming accepts its name without creating it.
    EXPECT_EQ(PrefDefaultsFile, dir + QStringLiteral("/neuf.qbx"));
}

TEST(PreferencesForm, HoldsTheTabsControlsAndCaptions)
{
    TPreferencesForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Préférences"));
    QStringList tabs;
    for (int i = 0; i < form.PageControl1->count(); ++i)
        tabs << form.PageControl1->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Calcul", "Images/Couleurs", "Application"}));

    struct Combo {
        QComboBox* combo;
        const char* label;
        QStringList items;
    };
    // The order of the items is part of the behaviour, not just of the look: scan mode and
    // progress display use the index as the stored value, so a moved entry would change what
    // existing files mean. The arithmetic list is the exception, with its last entries numbered
    // differently.
    const Combo combos[] = {
        {form.ScanModeCombo,
         "Balayage par défaut:",
         {"Par défaut", "Saut de lignes", "Récursif", "Progressif"}},
        {form.CalcStatusCombo, "Avancement du calcul:", {"Etape", "Temps restant", "Pourcentage"}},
        {form.CalcModeCombo,
         "Arithmétique par défaut:",
         {"Réels 80 bits", "Réels 64 bits", "Réels 32 bits", "Entiers 32 bits", "Entiers 16 bits",
          "Perturbation (grande profondeur)", "(Automatique)"}},
    };
    // The caption of the label that names a control.
    auto labelOf = [&](QWidget* w) {
        for (QLabel* l : form.findChildren<QLabel*>())
            if (l->buddy() == w)
                return l->text();
        return QString();
    };
    for (const Combo& c : combos) {
        QStringList items;
        for (int i = 0; i < c.combo->count(); ++i)
            items << c.combo->itemText(i);
        EXPECT_EQ(items, c.items);
        EXPECT_FALSE(c.combo->isEditable());
        EXPECT_EQ(labelOf(c.combo), QString::fromUtf8(c.label));
    }
    EXPECT_EQ(labelOf(form.DeltaDateSpinEdit), QStringLiteral("Rafraichissement (ms):"));
    EXPECT_EQ(form.DeltaDateSpinEdit->singleStep(), 200);
    EXPECT_EQ(labelOf(form.DefaultsFileEdit), QStringLiteral("Paramètres par dé&faut:"));
    EXPECT_EQ(labelOf(form.WidthCBSpin), QStringLiteral("Largeur des curseurs:"));
    EXPECT_EQ(labelOf(form.MaxViewSpin), QStringLiteral("Nombre"));
    EXPECT_EQ(labelOf(form.WidthEdit), QStringLiteral("Taille"));
    EXPECT_EQ(form.WidthEdit->toolTip(), QStringLiteral("Largeur"));
    EXPECT_EQ(form.HeightEdit->toolTip(), QStringLiteral("Hauteur"));
    // No bounds on the numbers.
    for (QSpinBox* spin : {form.DeltaDateSpinEdit, form.WidthCBSpin, form.MaxViewSpin}) {
        EXPECT_EQ(spin->minimum(), INT_MIN);
        EXPECT_EQ(spin->maximum(), INT_MAX);
    }

    struct Box {
        QAbstractButton* button;
        const char* name;
        const char* caption;
        QGroupBox* group;
        bool enabled;
    };
    // A null group means that no group is checked for that button. The three boxes for single tool
    // bars are expected to be disabled, while the box for the tool bars as a whole can be used.
    const Box boxes[] = {
        {form.BeepCheckBox, "BeepCheckBox", "Beep", form.EndOfCalcGroup, true},
        {form.ShowStatsCheckBox, "ShowStatsCheckBox", "Statistiques", form.EndOfCalcGroup, true},
        {form.Button1, "Button1", "parcourir...", nullptr, true},
        {form.ShowRGBCheckBox, "ShowRGBCheckBox", "Afficher RVB", form.PaletteEditorGroup, true},
        {form.RefreshPalCheckBox, "RefreshPalCheckBox", "Rafraîchir en déplacement", form.PaletteEditorGroup,
         true},
        {form.ShowHintCheckBox, "ShowHintCheckBox", "Bulles d'information", form.MiscGroup, true},
        {form.ToolsBarCheckBox, "ToolsBarCheckBox", "Barre d'outils", form.MiscGroup, true},
        {form.FileToolBarCheckBox, "FileToolBarCheckBox", "Fichier", form.ToolBarsGroup, false},
        {form.NavToolBarCheckBox, "NavToolBarCheckBox", "Navigation", form.ToolBarsGroup, false},
        {form.DlgToolBarCheckBox, "DlgToolBarCheckBox", "Dialogues", form.ToolBarsGroup, false},
        {form.QuitSaveCheckBox, "QuitSaveCheckBox", "Sauver en quittant", nullptr, true},
        {form.Button3, "Button3", "Sauver", nullptr, true},
        {form.CancelButton, "CancelButton", "Annuler", nullptr, true},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(b.button->objectName(), QLatin1String(b.name));
        // Finding the button by name as well as through the member shows that it really is a child
        // of the form and that no other button found earlier carries the same name.
        EXPECT_EQ(form.findChild<QAbstractButton*>(QLatin1String(b.name)), b.button);
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.button->isEnabled(), b.enabled);
        if (b.group) {
            EXPECT_TRUE(b.group->isAncestorOf(b.button));
        }
    }
    const std::pair<QGroupBox*, const char*> groups[] = {{form.EndOfCalcGroup, "En fin de calcul"},
                                                         {form.PaletteEditorGroup, "&Editeur de palette"},
                                                         {form.HistoryGroup, "&Historique des vues"},
                                                         {form.WindowsGroup, "&Fenêtres"},
                                                         {form.MiscGroup, "&Divers"},
                                                         {form.ToolBarsGroup, "Barres d'outils"}};
    for (auto [group, title] : groups)
        EXPECT_EQ(group->title(), QString::fromUtf8(title));
    EXPECT_TRUE(form.WindowsGroup->isAncestorOf(form.HeightEdit));
    EXPECT_TRUE(form.HistoryGroup->isAncestorOf(form.MaxViewSpin));
    EXPECT_TRUE(form.PaletteEditorGroup->isAncestorOf(form.WidthCBSpin));
    EXPECT_TRUE(form.Button3->isDefault());
    // Which tab each control lives on.
    EXPECT_TRUE(form.PageControl1->widget(0)->isAncestorOf(form.DefaultsFileEdit));
    EXPECT_TRUE(form.PageControl1->widget(1)->isAncestorOf(form.MaxViewSpin));
    EXPECT_TRUE(form.PageControl1->widget(2)->isAncestorOf(form.WidthEdit));
    // Outside the tabs, so it stays in view whichever tab is open.
    EXPECT_FALSE(form.PageControl1->isAncestorOf(form.QuitSaveCheckBox));

    // The buttons close the dialog with their results.
    form.show();
    form.Button3->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    form.show();
    form.CancelButton->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST(PreferencesForm, EachShowingWritesTheWindowSizeAndFocusesSauver)
{
    TPreferencesForm form;
    // The caller hands the size over through these two fields, and the text boxes are filled from
    // them when the dialog is shown. Setting the fields alone does not change the boxes of an open
    // dialog.
    form.FWindowWidth = 640;
    form.FWindowHeight = 480;
    form.show();
    EXPECT_EQ(form.WidthEdit->text(), QStringLiteral("640"));
    EXPECT_EQ(form.HeightEdit->text(), QStringLiteral("480"));
    EXPECT_EQ(form.focusWidget(), form.Button3);
    // Typed values stay while the dialog is up; the next showing brings the handed size back.
    form.WidthEdit->setText(QStringLiteral("1"));
    form.hide();
    form.FWindowWidth = 800;
    form.show();
    EXPECT_EQ(form.WidthEdit->text(), QStringLiteral("800"));
    form.hide();
}

} // namespace

// An installed program started from another folder, on the preferences file of an older run
// that kept its names relative: the default view and the recent files are found, and every
// name the program keeps from then on is absolute.
TEST_F(PreferencesDialogTest, RelativeNamesOfAnOlderFileSurviveAStartFromAnotherFolder)
{
    // The temporary folder imitates an installed program: bin is the program's folder, with the
    // examples below it, and share/quorbit holds the default view.
    const QString root = testenv::NewTempDir();
    ASSERT_TRUE(QDir(root).mkpath("bin/examples"));
    ASSERT_TRUE(QDir(root).mkpath("share/quorbit"));
    const QString view = root + "/share/quorbit/Quorbit.qbx";
    const QString example = root + "/bin/examples/Spirale.qbx";
    for (const QString& file : {view, example})
        ASSERT_TRUE(
            WriteParamFile(file, 64, DefaultPlaneWindow,
                           testenv::Palette({{0, RGBColor(0, 0, 0)}, {64, RGBColor(255, 255, 255)}}, 64)));
    AppPaths::SetProgramDirOverride(root + "/bin");
    // A third folder, unrelated to the other two, becomes the current one. A relative name
    // resolved against the current folder would then point to nothing.
    const QString elsewhere = testenv::NewTempDir();
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(elsewhere);
    // The current folder and the program folder are shared by the whole process. The guard
    // restores both even when an ASSERT leaves the test early, which would skip clean-up code at
    // the end.
    const auto restore = qScopeGuard([&] {
        QDir::setCurrent(oldCurrent);
        AppPaths::SetProgramDirOverride(QString());
    });
    WriteBytes(PreferencesFileName(),
               "[Calcul]\r\nDefaut=Quorbit.qbx\r\n[Recent]\r\n0=examples/Spirale.qbx\r\n"
               "1=absent.qbx\r\n");
    StartFrame();

    // Quorbit.qbx is not in bin, so the name is completed from the shared folder where it exists.
    EXPECT_EQ(PrefDefaultsFile, view);
    TRecentFiles* recent = frame->findChild<TMDIRecentFiles*>();
    ASSERT_NE(recent, nullptr);
    // Each name is resolved by where its file is found: the example below bin, the default view in
    // share/quorbit. The missing absent.qbx is kept and made absolute too, with the shared folder
    // in front.
    EXPECT_EQ(recent->Files(), (QStringList{example, root + "/share/quorbit/absent.qbx"}));
    // "Paramètres par défaut" and the entry open their files without a word.
    frame->Dfaut1Click();
    ASSERT_EQ(recent->Entries().size(), 2);
    // This has to be the entry of Spirale.qbx, although Files() lists that one first: the missing
    // file could not produce the second document counted below.
    recent->Entries().last()->trigger();
    EXPECT_TRUE(testenv::Messages().Messages.empty()) << testenv::Messages().Texts().join("|").toStdString();
    EXPECT_EQ(frame->Documents().size(), 2);

    // A file opened by a relative name is kept absolute.
    WriteParamFile(elsewhere + "/ici.qbx", 64, DefaultPlaneWindow,
                   testenv::Palette({{0, RGBColor(0, 0, 0)}, {64, RGBColor(255, 255, 255)}}, 64));
    ASSERT_NE(frame->OpenParamFile("ici.qbx"), nullptr);
    // A name given while the program runs is completed from the current folder, unlike the names
    // in the preferences file, which are looked up from the program's folders. The file opened
    // last stands at the end of the list.
    EXPECT_EQ(recent->Files().last(), QDir(elsewhere).absoluteFilePath("ici.qbx"));
}
