#pragma once
// "Mise en page": the printer's page in miniature with the image on it. The user sets the scale
// in percent, drags the image to its place or centres it, and confirms; the document then
// takes the scale and the image's place on the page. One dialog serves every document and
// keeps its scale and the image's place between uses.
#include "document/PrintLayout.h"
#include "ui/HelpContexts.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

class QFrame;
class QKeyEvent;
class QLabel;
class QPrinter;
class QPushButton;
class QSpinBox;
class TCatchPanel;

// The image in miniature: the picture stretched over the whole widget.
class TPreviewImage : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewImage(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return FPicture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FPicture;
};

class TPageSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TPageSetupForm(QWidget* parent = nullptr);

    static constexpr int HelpContext = hcPageSetup;
    static constexpr int MaxScale = 100000; // percent

    // What the dialog shows the next time: the image to place, and the printer whose page it
    // is placed on. Prepare runs what each showing does (page and image miniatures, printer's
    // name); the document calls it just before showing the dialog.
    void Prepare(const QImage& image, QPrinter* printer);

    // The page in printer pixels (the printable area) and the printer's name as shown.
    static QSize PageSize(const QPrinter* printer);
    static QString PrinterName(const QPrinter* printer);

    void LayoutPage();
    void DrawPreview();
    void ScaleSpinEditChange();
    void MaxSizeButtonClick();
    void CenterHButtonClick();
    void CenterVButtonClick();

    int Scale() const; // percent
    // The image's place on the page in printer pixels, from the miniature's place.
    QPoint PrintPosition() const;

    QLabel* Label4;     // the printer's name
    QFrame* BoundPanel; // 320 x 321
    QFrame* PagePanel;  // the page, white
    QFrame* ImagePanel; // the image's place on the page
    TCatchPanel* CatchPanel1;
    TPreviewImage* Image;
    QFrame* Panel1;
    QLabel* Label1;
    QSpinBox* ScaleSpinEdit;
    QPushButton* MaxSizeButton;
    QPushButton* CenterHButton;
    QPushButton* CenterVButton;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    double FRatioX = 0, FRatioY = 0, FPreviewRatio = 0;
    QImage FImage;
    double FPreviewScale = 0;
    QSize FPageSize; // printer pixels

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The application's page setup dialog (created with the other dialogs at start-up; created on
// first use when there is none).
extern QPointer<TPageSetupForm> PageSetupForm;
TPageSetupForm* PageSetupWindow();
