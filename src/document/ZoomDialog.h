#pragma once
// The question asked when a zoom band has been drawn: "Zoom", with OK, "Annuler" and "&Aide".
#include "ui/HelpContexts.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QPushButton;

class TZoomDialog : public QDialog {
    Q_OBJECT
public:
    explicit TZoomDialog(QWidget* parent = nullptr);

    static constexpr int HelpContext = hcZoom;

    QCheckBox* ZoomSquareCheckBox; // "Zoom carré": shown, not consulted
    QCheckBox* StoreViewCheckBox;  // "Mémoriser après calcul": becomes the document's FStoreView
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    void HelpBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
};

// The zoom dialog of the running program, created at start-up.
extern QPointer<TZoomDialog> ZoomDialog;
// The zoom dialog; created (without a parent) at its first use when start-up has not made it.
TZoomDialog* ZoomDialogForm();
