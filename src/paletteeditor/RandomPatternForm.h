#pragma once
// "Palette aléatoire": asks how many cursors a random palette gets. Created once and kept, so
// the last number is offered again.
#include "ui/HelpContexts.h"

#include <QDialog>
#include <QPointer>

class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;

class TRandomPatternForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = hcRandomPalette;

    explicit TRandomPatternForm(QWidget* parent = nullptr);

    void HelpBtnClick();

    QFrame* Bevel;
    QLabel *Label1, *Label2, *Label3;
    // A palette holds at most 100 cursors: the box offers 0..100.
    QSpinBox* NColorBarsSpinEdit;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;
};

extern QPointer<TRandomPatternForm> RandomPatternForm;
