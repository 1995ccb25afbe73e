// The number edit boxes: their text syntax and error positions, Value on every read and write,
// and the check made when the user leaves a box.
#include "common/TestEnvironment.h"
#include "ui/DoubleEdit.h"
#include "ui/IntegerEdit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A new box holds a valid zero, so reading it untouched reports no error. The real box already
// shows its sixteen decimals.
TEST(NumberEdit, NewBoxesShowZero)
{
    TDoubleEdit real;
    TIntegerEdit integer;
    EXPECT_EQ(real.text(), "0.0000000000000000");
    EXPECT_EQ(integer.text(), "0");
    EXPECT_EQ(real.Value(), 0.0L);
    EXPECT_EQ(integer.Value(), 0);
    EXPECT_EQ(real.ErrorPos(), 0);
}

TEST(NumberEdit, RealTextsAndTheirErrorPositions)
{
    // Positions count from 1, and 0 means the text is good. A text that stops too early reports
    // one past its end: "1e" gives 3 and the empty text 1. Leading spaces are accepted, but the
    // trailing one in "1.5 " is an error at 4.
    const struct {
        const char* text;
        int errorPos;
        long double value;
    } cases[] = {
        {" 0.00000000000000E+0000", 0, 0.0L},
        {".5", 0, 0.5L},
        {"-7.43643887037159E-0001", 0, -0.743643887037159L},
        {"+12e3", 0, 12000.0L},
        {"5.", 3, 0},
        {"1,5", 2, 0},
        {"1.5 ", 4, 0},
        {"-", 2, 0},
        {"1e", 3, 0},
        {"", 1, 0},
        {"12a4", 3, 0},
    };
    // One box serves all cases, so a good text must also clear the position left by a bad one.
    TDoubleEdit edit;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        edit.setText(QString::fromLatin1(c.text));
        const long double value = edit.Value(); // reading converts and records the position
        EXPECT_EQ(edit.ErrorPos(), c.errorPos);
        EXPECT_EQ(edit.IsValid(), c.errorPos == 0);
        // For a bad text just the position is checked; the zeros in those rows are fillers.
        if (c.errorPos == 0) {
            EXPECT_EQ(value, c.value);
        }
        // The text stays as typed.
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.text));
    }
}

TEST(NumberEdit, RealValueIsWrittenWithSixteenDecimals)
{
    TDoubleEdit edit;
    edit.SetValue(1.0L / 3);
    EXPECT_EQ(edit.text(), "0." + QString(16, QLatin1Char('3')));
    edit.SetValue(-2);
    EXPECT_EQ(edit.text(), "-2.0000000000000000");
    // Far below the sixteenth decimal, so the written text is rounded to zero.
    edit.SetValue(1e-20L);
    EXPECT_EQ(edit.text(), "0.0000000000000000");
    EXPECT_EQ(edit.Value(), 0.0L); // the value is the text's, not the one written
}

TEST(NumberEdit, IntegerTextsAndTheirErrorPositions)
{
    // "$" introduces hexadecimal, so "$FF" is 255. 2147483648 is one above the largest int: the
    // error falls on its tenth and last digit. Unlike the real box's test, this one also requires
    // a bad text to read as 0.
    const struct {
        const char* text;
        int errorPos;
        int value;
    } cases[] = {
        {"$FF", 0, 255}, {"  -42", 0, -42}, {"2147483647", 0, 2147483647}, {"2147483648", 10, 0}, {"", 1, 0},
        {"12 ", 3, 0},   {"1.5", 2, 0},
    };
    TIntegerEdit edit;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        edit.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(edit.Value(), c.value);
        EXPECT_EQ(edit.ErrorPos(), c.errorPos);
    }
    edit.SetValue(-17);
    EXPECT_EQ(edit.text(), "-17");
}

// A window with two boxes and two buttons, shown and active, so focus moves as a user's would.
class ExitCheck : public ::testing::Test {
protected:
    // Runs before each test, so each one starts with fresh boxes and no leftover text.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(window.get());
        real = new TDoubleEdit(window.get());
        integer = new TIntegerEdit(window.get());
        other = new QPushButton(QStringLiteral("Autre"), window.get());
        cancel = new QPushButton(QStringLiteral("Annuler"), window.get());
        // Marks the button as one that may take the focus from a box with a bad text, without the
        // check.
        cancel->setProperty(TNumberEdit::NoExitCheckProperty, true);
        for (QWidget* w : std::initializer_list<QWidget*>{real, integer, other, cancel})
            layout->addWidget(w);
        window->show();
        window->activateWindow();
        // Focus goes to a widget only while its window is active; without this wait the hasFocus
        // checks would fail for the wrong reason.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Owns the widgets below through Qt's parent-child tree; the raw pointers are for access and
    // must not be deleted.
    std::unique_ptr<QWidget> window;
    TDoubleEdit* real = nullptr;
    TIntegerEdit* integer = nullptr;
    QPushButton* other = nullptr;
    QPushButton* cancel = nullptr;
};

TEST_F(ExitCheck, LeavingABadRealWarnsAndPutsTheCaretAtTheError)
{
    real->setFocus();
    real->setText(QStringLiteral("12a4"));
    // Moving the focus is what triggers the check. The scripted service answers the warning at
    // once, so its effects can be read on the next line.
    integer->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(testenv::Messages().Texts(), QStringList{"Vous devez rentrer un nombre réel"});
    EXPECT_EQ(testenv::Messages().Messages[0].Type, mtWarning);
    EXPECT_EQ(testenv::Messages().Messages[0].Buttons, mbOK);
    EXPECT_TRUE(real->hasFocus());
    // The caret counts from 0 and the error position from 1, so position 3 becomes caret 2.
    EXPECT_EQ(real->cursorPosition(), 2); // between the 2 and the a
    EXPECT_EQ(real->text(), "12a4");

    // A text that ended too early: the caret goes to its end.
    testenv::Messages().Clear();
    real->setText(QStringLiteral("1e"));
    integer->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(testenv::Messages().Messages.size(), 1u);
    EXPECT_EQ(real->cursorPosition(), 2);

    // A good text lets the focus go.
    testenv::Messages().Clear();
    real->setText(QStringLiteral("-0.5"));
    integer->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(testenv::Messages().Messages.empty());
    EXPECT_TRUE(integer->hasFocus());
}

TEST_F(ExitCheck, IntegerBoxHasItsOwnMessage)
{
    integer->setFocus();
    integer->setText(QStringLiteral("2147483648"));
    real->setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(testenv::Messages().Texts(), QStringList{"Vous devez rentrer un nombre entier"});
    EXPECT_TRUE(integer->hasFocus());
    // The overflow is reported at position 10, which puts the caret before the final 8.
    EXPECT_EQ(integer->cursorPosition(), 9);
}

TEST_F(ExitCheck, NoCheckForCancelAWindowSwitchOrAReplacedHandler)
{
    real->setFocus();
    real->setText(QStringLiteral("abc"));
    // The text is still bad; it is the property set on this button in SetUp that keeps the warning
    // away.
    cancel->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(testenv::Messages().Messages.empty());
    EXPECT_TRUE(cancel->hasFocus());

    // A form's own handler replaces the box's check.
    int calls = 0;
    real->setFocus();
    // The box still holds "abc", so the absence of a message shows that the handler runs instead
    // of the built-in check, not after it.
    real->OnExit = [&] { ++calls; };
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(testenv::Messages().Messages.empty());
}

TEST_F(ExitCheck, AClickThatTakesTheFocusFromABadBoxDoesNotActHalfWay)
{
    int clicks = 0;
    QObject::connect(other, &QPushButton::clicked, [&] { ++clicks; });
    real->setFocus();
    real->setText(QStringLiteral("1,5"));
    // The press takes the focus from the box, the check fails and the focus returns to it. The
    // button must then neither count a click nor stay pressed.
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(testenv::Messages().Messages.size(), 1u);
    EXPECT_TRUE(real->hasFocus());
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(other->isDown());
    // Lets any posted events run before the second attempt.
    QCoreApplication::processEvents();

    // Once the text is mended, the same click works.
    real->setText(QStringLiteral("1.5"));
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // The messages were not cleared in between, so a count still at one means the second click
    // raised no warning.
    EXPECT_EQ(testenv::Messages().Messages.size(), 1u);
}

} // namespace
