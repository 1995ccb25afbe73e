/*
 * Builds a reusable dialog with two check boxes and three buttons. ZoomDialogForm creates it on
 * demand and keeps it in the global ZoomDialog, so the check boxes hold their state from one
 * showing to the next. OK and cancel close it through accept and reject, while help leaves it
 * open.
 */
#include "document/ZoomDialog.h"

#include "ui/DialogParts.h"
#include "ui/Help.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TZoomDialog> ZoomDialog;

TZoomDialog::TZoomDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ZoomDialog"));
    setWindowTitle(QStringLiteral("Zoom"));
    // A dialog frame: no minimise or maximise button.
    setWindowFlags(DialogFrameFlags);
    SetHelpContext(this, HelpContext);

    ZoomSquareCheckBox = new QCheckBox(QStringLiteral("Zoom carré"), this);
    ZoomSquareCheckBox->setObjectName(QStringLiteral("ZoomSquareCheckBox"));
    ZoomSquareCheckBox->setChecked(true);
    ZoomSquareCheckBox->setToolTip(
        QStringLiteral("Affiche l'image dans un repère orthonormal (sans déformation)"));
    StoreViewCheckBox = new QCheckBox(QStringLiteral("Mémoriser après calcul"), this);
    StoreViewCheckBox->setObjectName(QStringLiteral("StoreViewCheckBox"));
    StoreViewCheckBox->setChecked(true);
    // Until other code enables it, the user sees the tick but cannot change it.
    StoreViewCheckBox->setEnabled(false);
    StoreViewCheckBox->setToolTip(QStringLiteral("Affiche l'image dans une autre fenêtre"));

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Annuler"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new QPushButton(QStringLiteral("&Aide"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    // A push button in a dialog becomes the default when focused; this one does not, so it never
    // takes Enter from the others.
    HelpBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TZoomDialog::HelpBtnClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ZoomSquareCheckBox);
    layout->addWidget(StoreViewCheckBox);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The layout holds the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TZoomDialog::showEvent(QShowEvent* event)
{
    // Every band's question starts on OK, whatever button ended the last one: Enter confirms.
    OKBtn->setDefault(true);
    // Cancel is an auto-default button, so left with the focus it would take Enter from OK.
    OKBtn->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

void TZoomDialog::HelpBtnClick()
{
    ShowHelp(HelpContext);
}

TZoomDialog* ZoomDialogForm()
{
    if (!ZoomDialog) {
        ZoomDialog = new TZoomDialog;
        // Without a parent nothing else owns the dialog, so it is deleted as the application
        // object goes. If it has already gone the QPointer is null, and deleting null does
        // nothing.
        qAddPostRoutine([] { delete ZoomDialog.data(); });
    }
    return ZoomDialog;
}
