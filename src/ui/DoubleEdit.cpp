/*
 * Converts the box's text to and from a real; FErrorPos, 0 after a good parse, carries the outcome
 * from the parser to the callers.
 */
#include "ui/DoubleEdit.h"

#include "base/NumberText.h"

TDoubleEdit::TDoubleEdit(QWidget* parent) : TNumberEdit(parent)
{
    SetValue(0);
    OnExit = [this] { TDoubleEditExit(); };
}

Extended TDoubleEdit::Value() const
{
    const Extended value = NumberText::ParseStrictReal(text(), &FErrorPos);
    return FErrorPos == 0 ? value : Extended(0);
}

void TDoubleEdit::SetValue(Extended value)
{
    setText(NumberText::FormatEdit16(value));
}

void TDoubleEdit::Convert() const
{
    // Parses just to refresh FErrorPos; the number is dropped.
    NumberText::ParseStrictReal(text(), &FErrorPos);
}

QString TDoubleEdit::ErrorMessage() const
{
    return QStringLiteral("Vous devez rentrer un nombre réel");
}
