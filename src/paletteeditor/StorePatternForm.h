#pragma once
// "Mémoriser la palette": asks for the name the palette is stored under. Created once and kept,
// so the last name is offered again. OK with a name that cannot name a file says why and keeps
// the dialog open.
#include "ui/HelpContexts.h"

#include <QDialog>
#include <QPointer>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TStorePatternForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = hcStorePalette;

    explicit TStorePatternForm(QWidget* parent = nullptr);

    void HelpBtnClick();
    void accept() override;

    QFrame* Bevel;
    QLabel* Label1;
    QLineEdit* NameEdit;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

protected:
    void showEvent(QShowEvent* event) override;
};

extern QPointer<TStorePatternForm> StorePatternForm;
