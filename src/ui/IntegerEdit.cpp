/*
 * Converts the box's text to and from a 32-bit integer, with FErrorPos recording where the last
 * parse failed.
 */
#include "ui/IntegerEdit.h"

#include "base/NumberText.h"

TIntegerEdit::TIntegerEdit(QWidget* parent) : TNumberEdit(parent)
{
    SetValue(0);
    OnExit = [this] { TIntegerEditExit(); };
}

std::int32_t TIntegerEdit::Value() const
{
    return NumberText::ParseStrictInteger(text(), &FErrorPos);
}

void TIntegerEdit::SetValue(std::int32_t value)
{
    setText(QString::number(value));
}

void TIntegerEdit::Convert() const
{
    // The result is dropped: the call is made for FErrorPos alone.
    NumberText::ParseStrictInteger(text(), &FErrorPos);
}

QString TIntegerEdit::ErrorMessage() const
{
    return QStringLiteral("Vous devez rentrer un nombre entier");
}
