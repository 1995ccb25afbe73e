/*
 * Builds a small fixed-size dialog that warns about losing the current palette and asks for a
 * number of cursors. It creates no palette itself: OK and Annuler only set the dialog's result,
 * and the number stays in NColorBarsSpinEdit for the caller to read after OK.
 */
#include "paletteeditor/RandomPatternForm.h"

#include "palette/ColorBars.h"
#include "ui/DialogParts.h"
#include "ui/Help.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

// Becomes null by itself if the dialog is destroyed, so test it before use.
QPointer<TRandomPatternForm> RandomPatternForm;

TRandomPatternForm::TRandomPatternForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RandomPatternForm"));
    setWindowTitle(QString::fromUtf8("Palette aléatoire"));
    SetHelpContext(this, HelpContext);
    setFixedSize(473, 149);
    setWindowFlags(DialogFrameFlags);

    Bevel = new QFrame(this);
    Bevel->setObjectName(QStringLiteral("Bevel"));
    Bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel->setGeometry(8, 8, 353, 127);

    Label1 = new QLabel(QString::fromUtf8("Vous êtes sur le point de créer une palette aléatoire."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(32, 24);
    Label2 = new QLabel(QString::fromUtf8("Cette opération détruira la palette courante."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(32, 40);
    Label3 = new QLabel(QStringLiteral("Combien de curseurs ?"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->move(120, 72);

    NColorBarsSpinEdit = new QSpinBox(this);
    NColorBarsSpinEdit->setObjectName(QStringLiteral("NColorBarsSpinEdit"));
    NColorBarsSpinEdit->setGeometry(144, 88, 81, 26);
    // The upper bound is the capacity of a palette record, so a number accepted here fits in one.
    // Zero is allowed too, and is what the first showing offers; RandomPalette answers it with no
    // cursor.
    NColorBarsSpinEdit->setRange(0, MaxColorBars);
    NColorBarsSpinEdit->setValue(0);
    Label3->setBuddy(NColorBarsSpinEdit);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(369, 8, 93, 31);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Annuler"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(369, 46, 93, 31);
    // Keeps Enter on OK even while this button has the focus; the help button is treated the same
    // way.
    CancelBtn->setAutoDefault(false);
    HelpBtn = new QPushButton(QStringLiteral("&Aide"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setGeometry(369, 84, 93, 30);
    HelpBtn->setAutoDefault(false);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TRandomPatternForm::HelpBtnClick);
}

void TRandomPatternForm::HelpBtnClick()
{
    ShowHelp(HelpContext);
}
