#pragma once
// "Format JPEG": the quality of a JPEG export, 1 (small file) to 100 (good picture). One dialog
// serves the application, so the last quality chosen is offered at the next export.
#include "ui/HelpContexts.h"

#include <QDialog>
#include <QPointer>

class QKeyEvent;
class QLabel;
class QPushButton;
class QSpinBox;

class TJPEGQualityDialog : public QDialog {
    Q_OBJECT
public:
    explicit TJPEGQualityDialog(QWidget* parent = nullptr);

    static constexpr int HelpContext = hcJPEGQuality;

    int Quality() const;

    QLabel* Label1; // "Qualité de l'image"
    QLabel* Label2; // "1=mauvaise, petit fichier"
    QLabel* Label3; // "100=bonne, gros fichier"
    QLabel* Label4; // "(Défaut: 80)"
    QSpinBox* QualitySpinEdit;
    QPushButton* OKBtn;
    QPushButton* CancelBtn; // hidden: the dialog always gives a quality
    QPushButton* HelpBtn;

    void HelpBtnClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The application's JPEG quality dialog (created with the other dialogs at start-up; created
// on first use when there is none).
extern QPointer<TJPEGQualityDialog> JPEGQualityDialog;
TJPEGQualityDialog* JPEGQualityWindow();
