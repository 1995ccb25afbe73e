/*
 * Asks for the quality of a JPEG image in one small dialog, made at first use and then reused.
 * JPEGQualityWindow hands out that dialog and Quality reads its spin box, which keeps its value
 * between uses as long as the dialog lives. The help button and F1 both end in HelpBtnClick.
 */
#include "document/JPEGQualityDialog.h"

#include "ui/DialogParts.h"
#include "ui/Help.h"
#include "ui/HelpKey.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

QPointer<TJPEGQualityDialog> JPEGQualityDialog;

TJPEGQualityDialog* JPEGQualityWindow()
{
    // The window active at this call becomes the parent and deletes the dialog with itself. The
    // QPointer is then null, and the next call makes a new dialog that starts again at 80.
    if (!JPEGQualityDialog)
        JPEGQualityDialog = new TJPEGQualityDialog(QApplication::activeWindow());
    return JPEGQualityDialog;
}

TJPEGQualityDialog::TJPEGQualityDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("JPEGQualityDialog"));
    setWindowTitle(QStringLiteral("Format JPEG"));
    setWindowFlags(DialogFrameFlags);
    SetHelpContext(this, HelpContext);

    Label1 = new QLabel(QStringLiteral("Qualité de l'image"), this);
    QualitySpinEdit = new QSpinBox(this);
    QualitySpinEdit->setObjectName(QStringLiteral("QualitySpinEdit"));
    QualitySpinEdit->setRange(1, 100);
    // Steps stop at the ends of the range: from 80 up to 90 and 100, and down from 10 to 1, after
    // which a step up gives 11.
    QualitySpinEdit->setSingleStep(10);
    QualitySpinEdit->setValue(80);
    Label1->setBuddy(QualitySpinEdit);
    Label2 = new QLabel(QStringLiteral("1=mauvaise, petit fichier"), this);
    Label3 = new QLabel(QStringLiteral("100=bonne, gros fichier"), this);
    Label4 = new QLabel(QStringLiteral("(Défaut: 80)"), this);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Annuler"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Hidden, the button takes no room in the layout; Escape still rejects the dialog, through
    // QDialog::keyPressEvent.
    CancelBtn->hide();
    HelpBtn = new QPushButton(QStringLiteral("&Aide"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(QualitySpinEdit, 0, 1);
    fields->addWidget(Label2, 1, 0, 1, 2);
    fields->addWidget(Label3, 2, 0, 1, 2);
    fields->addWidget(Label4, 3, 0, 1, 2);
    fields->setRowStretch(4, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int TJPEGQualityDialog::Quality() const
{
    return QualitySpinEdit->value();
}

void TJPEGQualityDialog::HelpBtnClick()
{
    ShowHelp(HelpContext);
}

void TJPEGQualityDialog::keyPressEvent(QKeyEvent* event)
{
    // Only F1 without modifiers is taken; the other keys must reach QDialog, which handles Enter
    // and Escape.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        HelpBtnClick();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
