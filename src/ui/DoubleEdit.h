#pragma once
// An edit box holding an 80-bit real as text. Value converts the text on every read and
// formats it on every write (fixed point, exactly 16 decimals).
#include "engine/EngineTypes.h"
#include "ui/NumberEdit.h"

class TDoubleEdit : public TNumberEdit {
    Q_OBJECT
public:
    explicit TDoubleEdit(QWidget* parent = nullptr);

    // The text as a real (leading blanks, optional sign, digits with an optional ".", an
    // optional exponent; nothing after it). A text that is not a real reads as 0; ErrorPos()
    // then tells where it went wrong.
    Extended Value() const;
    void SetValue(Extended value);

    // The exit check: "Vous devez rentrer un nombre réel".
    void TDoubleEditExit() { CheckExit(); }

protected:
    void Convert() const override;
    QString ErrorMessage() const override;
};
