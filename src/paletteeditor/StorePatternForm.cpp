/*
 * Asks for a palette name and closes with OK only once CheckPatternName accepts it. The dialog
 * stores nothing: the caller reads NameEdit after an accepted close. Each showing puts the focus
 * in the name box with the previous name selected, so typing replaces it.
 */
#include "paletteeditor/StorePatternForm.h"

#include "base/MessageService.h"
#include "palette/StoredPatterns.h"
#include "ui/DialogParts.h"
#include "ui/Help.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QPointer<TStorePatternForm> StorePatternForm;

TStorePatternForm::TStorePatternForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("StorePatternForm"));
    setWindowTitle(QString::fromUtf8("Mémoriser la palette"));
    SetHelpContext(this, HelpContext);
    setFixedSize(385, 143);
    setWindowFlags(DialogFrameFlags);

    Bevel = new QFrame(this);
    Bevel->setObjectName(QStringLiteral("Bevel"));
    Bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel->setGeometry(8, 8, 369, 97);

    Label1 = new QLabel(QStringLiteral("Entrez un nom:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(48, 32);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setGeometry(48, 48, 185, 24);
    Label1->setBuddy(NameEdit);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(62, 110, 93, 31);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Annuler"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(161, 110, 93, 31);
    CancelBtn->setAutoDefault(false);
    HelpBtn = new QPushButton(QStringLiteral("&Aide"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setGeometry(259, 110, 92, 30);
    HelpBtn->setAutoDefault(false);

    // The name box comes first in the tab order.
    setTabOrder(NameEdit, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, HelpBtn);

    // Goes to the override below, so a click on OK cannot skip the name check.
    connect(OKBtn, &QPushButton::clicked, this, &TStorePatternForm::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TStorePatternForm::HelpBtnClick);
}

// The focus and the selection are set here and not in the constructor because the dialog object is
// reused, and each new showing needs them again.
void TStorePatternForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    NameEdit->setFocus();
    NameEdit->selectAll();
}

// Everything that accepts the dialog, Enter included, passes through this virtual method.
void TStorePatternForm::accept()
{
    QString message;
    if (!CheckPatternName(NameEdit->text(), &message)) {
        MessageDlg(message, mtError, mbOK);
        // Returning without calling the base method leaves the dialog open with the typed text
        // intact, ready to be corrected.
        NameEdit->setFocus();
        return;
    }
    QDialog::accept();
}

void TStorePatternForm::HelpBtnClick()
{
    ShowHelp(HelpContext);
}
