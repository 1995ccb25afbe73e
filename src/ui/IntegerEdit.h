#pragma once
// An edit box holding a 32-bit signed integer as text (decimal, or "$" and hexadecimal
// digits). Value converts the text on every read and writes it in decimal.
#include "ui/NumberEdit.h"

#include <cstdint>

class TIntegerEdit : public TNumberEdit {
    Q_OBJECT
public:
    explicit TIntegerEdit(QWidget* parent = nullptr);

    // The text as an integer. A text that is not one reads as 0 and ErrorPos() tells where it
    // went wrong: callers check IsValid() first where a wrong number must not be taken.
    std::int32_t Value() const;
    void SetValue(std::int32_t value);

    // The exit check: "Vous devez rentrer un nombre entier".
    void TIntegerEditExit() { CheckExit(); }

protected:
    void Convert() const override;
    QString ErrorMessage() const override;
};
