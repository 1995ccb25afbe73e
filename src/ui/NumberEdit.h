#pragma once
// The common part of the number edit boxes: a single-line edit that keeps its number only as
// text and checks the text when the user leaves the box. A text that does not convert is
// reported in a warning box, the box gets the focus back and the caret stands before the first
// character that was not accepted. The text itself is never corrected.
#include <QLineEdit>
#include <functional>

class TNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumberEdit(QWidget* parent = nullptr);

    // Result of the last conversion: 0 when the text was a number, else the 1-based position
    // of the first character not accepted (text length + 1 when the text ended too early).
    int ErrorPos() const { return FErrorPos; }
    // Converts the current text and tells whether it is a number (ErrorPos() is updated).
    bool IsValid() const;

    // Run when the box loses the focus to another control of its window. Set to the box's own
    // exit check at creation; a form may put its own handler here instead.
    std::function<void()> OnExit;

    // The exit check: converts the text; when it is not a number, shows the box's message,
    // gives the focus back and puts the caret before the first rejected character. Returns
    // whether the text was a number.
    bool CheckExit();

    // A control carrying this property set to true (a "Cancel" or help button) may take the
    // focus without the box being checked first.
    static constexpr const char* NoExitCheckProperty = "NoNumberExitCheck";

protected:
    // Converts text() and stores the result position in FErrorPos.
    virtual void Convert() const = 0;
    // "Vous devez rentrer un nombre ..." of the box's kind.
    virtual QString ErrorMessage() const = 0;

    void focusOutEvent(QFocusEvent* event) override;

    mutable int FErrorPos = 0;

private:
    bool FChecking = false;
};
