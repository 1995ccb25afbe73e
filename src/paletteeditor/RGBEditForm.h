#pragma once
// "Modifier le curseur": sets one cursor's colour with three vertical channel sliders (the top
// of a slider is 255, its bottom 0), or draws a random colour. Created once and kept, so the
// last colour stays between uses.
#include "base/Color.h"
#include "ui/HelpContexts.h"

#include <QDialog>
#include <QPointer>

class QFrame;
class QLabel;
class QPushButton;
class QSlider;

class TRGBEditForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = hcRGBEdit;

    explicit TRGBEditForm(QWidget* parent = nullptr);

    // Shows the colour: the panel takes it, each slider's position := 255 - its channel.
    void SetColor(TColor color);
    // The panel's colour.
    TColor GetColor() const { return FColor; }
    // Takes the three sliders into the panel and the value labels.
    void UpdateColor();

    void SurpriseClick();
    void HelpBtnClick();

    QFrame* Panel1;
    QLabel *Label2, *Label3, *Label4;
    QSlider *RedTrackBar, *GreenTrackBar, *BlueTrackBar;
    QLabel *RedLabel, *GreenLabel, *BlueLabel;
    QFrame* ColorPanel;
    QPushButton* Surprise;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

private:
    void ShowPanelColor();
    TColor FColor = 0;
};

// The dialog of the running program (created once, with the palette editor).
extern QPointer<TRGBEditForm> RGBEditForm;
