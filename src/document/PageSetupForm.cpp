/*
 * Lets the user place and scale an image on a miniature of the printer's page. The chosen scale
 * lives in the spin box and the position in ImagePanel's place on PagePanel; there is no separate
 * copy of either. Prepare takes the image and the page, LayoutPage fits the page into the frame
 * and yields the preview ratio, and that ratio with the scale sizes the miniature. After OK the
 * caller reads Scale and PrintPosition, which converts the position back for the printer. The
 * window is kept between showings, so Prepare has to come before each one.
 */
#include "document/PageSetupForm.h"

#include "ui/CatchPanel.h"
#include "ui/DialogParts.h"
#include "ui/Help.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

QPointer<TPageSetupForm> PageSetupForm;

TPageSetupForm* PageSetupWindow()
{
    // The form belongs to the window active at its creation and is destroyed with it. The QPointer
    // then becomes null by itself, and the next call makes a new form.
    if (!PageSetupForm)
        PageSetupForm = new TPageSetupForm(QApplication::activeWindow());
    return PageSetupForm;
}

TPreviewImage::TPreviewImage(QWidget* parent) : QWidget(parent)
{
    // The panel below it does the dragging.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TPreviewImage::SetPicture(const QImage& picture)
{
    FPicture = picture;
    update();
}

// The picture is stretched over the whole widget, so the widget's size alone decides the scale
// seen. A null picture leaves the widget empty.
void TPreviewImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!FPicture.isNull())
        painter.drawImage(rect(), FPicture);
}

TPageSetupForm::TPageSetupForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PageSetupForm"));
    setWindowTitle(QStringLiteral("Mise en page"));
    SetHelpContext(this, HelpContext);
    setWindowFlags(DialogFrameFlags | Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint);

    Label4 = Named(new QLabel(this), "Label4");
    BoundPanel = Named(new QFrame(this), "BoundPanel");
    // The fixed size is in force at once, which LayoutPage needs: it reads this panel's size in
    // the constructor, before the dialog is laid out or shown.
    BoundPanel->setFixedSize(320, 321);
    BoundPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PagePanel = Named(new QFrame(BoundPanel), "PagePanel");
    PagePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Without the automatic fill the white set in the palette would not be painted.
    PagePanel->setAutoFillBackground(true);
    QPalette white = PagePanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    PagePanel->setPalette(white);
    ImagePanel = Named(new QFrame(PagePanel), "ImagePanel", hcPageSetupImage);
    // PagePanel has no layout, so the panel stays where it is put, and its position is measured
    // from the page's corner. That is what PrintPosition reads.
    ImagePanel->move(16, 121);
    CatchPanel1 = Named(new TCatchPanel(ImagePanel), "CatchPanel1");
    CatchPanel1->SetHasAParent(false);
    Image = Named(new TPreviewImage(CatchPanel1), "Image");
    // The two nested layouts without margins make the picture fill ImagePanel, so resizing that
    // panel is enough to resize the picture.
    auto* imageLayout = new QVBoxLayout(ImagePanel);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    imageLayout->addWidget(CatchPanel1);
    auto* catchLayout = new QVBoxLayout(CatchPanel1);
    catchLayout->setContentsMargins(0, 0, 0, 0);
    catchLayout->addWidget(Image);

    Panel1 = Named(new QFrame(this), "Panel1");
    Label1 = Named(new QLabel(QStringLiteral("Echelle (%)"), Panel1), "Label1");
    ScaleSpinEdit = Named(new QSpinBox(Panel1), "ScaleSpinEdit", hcPageSetupScale);
    ScaleSpinEdit->setRange(1, MaxScale);
    ScaleSpinEdit->setSingleStep(10);
    Label1->setBuddy(ScaleSpinEdit);
    MaxSizeButton =
        Named(new QPushButton(QStringLiteral("Maximum"), Panel1), "MaxSizeButton", hcPageSetupMaximum);
    CenterHButton =
        Named(new QPushButton(QStringLiteral("Centrer Horiz."), Panel1), "CenterHButton", hcPageSetupCenterH);
    CenterVButton =
        Named(new QPushButton(QStringLiteral("Centrer Vert."), Panel1), "CenterVButton", hcPageSetupCenterV);
    auto* controls = new QVBoxLayout(Panel1);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(Label1);
    controls->addWidget(ScaleSpinEdit);
    controls->addSpacing(8);
    controls->addWidget(MaxSizeButton);
    controls->addWidget(CenterHButton);
    controls->addWidget(CenterVButton);
    controls->addStretch();

    OKBtn = Named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = Named(new QPushButton(QStringLiteral("Annuler"), this), "CancelBtn");
    HelpBtn = Named(new QPushButton(QStringLiteral("&Aide"), this), "HelpBtn");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    buttons->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(Label4);
    left->addWidget(BoundPanel);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(Panel1);
    layout->addLayout(buttons);
    // Ties the dialog to the size its contents ask for, so the user cannot stretch it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ScaleSpinEdit, &QSpinBox::valueChanged, this, [this] { ScaleSpinEditChange(); });
    connect(MaxSizeButton, &QPushButton::clicked, this, [this] { MaxSizeButtonClick(); });
    connect(CenterHButton, &QPushButton::clicked, this, [this] { CenterHButtonClick(); });
    connect(CenterVButton, &QPushButton::clicked, this, [this] { CenterVButtonClick(); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [] { ShowHelp(HelpContext); });

    // FormCreate: an A4 page at 1200 dots per inch until a printer's page is given, 100 %.
    FPageSize = QPageSize(QPageSize::A4).sizePixels(1200);
    LayoutPage();
    // The change signal is already connected. Blocking it keeps the initial 100 from drawing a
    // preview before Prepare has supplied an image and a preview scale.
    const QSignalBlocker blocker(ScaleSpinEdit);
    ScaleSpinEdit->setValue(100);
}

// In the printer's own pixels. Unless the printer is in full page mode, QPrinter counts the
// printable area only, without the margins. Without a printer the size is invalid, and LayoutPage
// is called with that.
QSize TPageSetupForm::PageSize(const QPrinter* printer)
{
    if (!printer)
        return QSize();
    return QSize(printer->width(), printer->height());
}

QString TPageSetupForm::PrinterName(const QPrinter* printer)
{
    if (!printer)
        return QString();
    // A PDF has no printer to name, so the file is shown, without its folder.
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        const QString file = printer->outputFileName();
        return file.isEmpty() ? QStringLiteral("Fichier PDF")
                              : QStringLiteral("Fichier PDF : %1").arg(QFileInfo(file).fileName());
    }
    return printer->printerName();
}

// The order matters: the page size feeds LayoutPage, which sets the preview ratio, which gives the
// preview scale that DrawPreview uses. The scale and the panel's position are not reset, so a
// later showing starts from where the user left them.
void TPageSetupForm::Prepare(const QImage& image, QPrinter* printer)
{
    FImage = image;
    // FormActivate: the printer may have changed since the last showing.
    FPageSize = PageSize(printer);
    LayoutPage();
    FPreviewScale = PreviewScale(Scale(), FPreviewRatio);
    DrawPreview();
    Label4->setText(PrinterName(printer));
}

void TPageSetupForm::LayoutPage()
{
    // The :: is needed to reach the free function, which the method of the same name hides.
    const TPagePreview p = ::LayoutPage(BoundPanel->size(), FPageSize);
    FRatioX = p.RatioX;
    FRatioY = p.RatioY;
    FPreviewRatio = p.PreviewRatio;
    PagePanel->setGeometry(p.PagePanel);
}

// resize keeps the top left corner in place, so a change of scale grows or shrinks the image to
// the right and downwards, and an image centred before has to be centred again.
void TPageSetupForm::DrawPreview()
{
    const QSize size = PreviewImageSize(FImage.size(), FPreviewScale);
    ImagePanel->resize(size);
    Image->SetPicture(FImage);
}

int TPageSetupForm::Scale() const
{
    return ScaleSpinEdit->value();
}

void TPageSetupForm::ScaleSpinEditChange()
{
    FPreviewScale = PreviewScale(Scale(), FPreviewRatio);
    DrawPreview();
}

// The spin box limits the result to 1..MaxScale. If the value is the one already shown, no signal
// is sent, and the preview needs no redrawing.
void TPageSetupForm::MaxSizeButtonClick()
{
    // The change of the value redraws.
    ScaleSpinEdit->setValue(MaximumScale(FPageSize, FImage.size()));
}

// Works on the miniature's own sizes and changes x only, leaving the vertical place as it was. The
// position is a whole number of preview pixels, so the printed centre is only as fine as the
// preview.
void TPageSetupForm::CenterHButtonClick()
{
    ImagePanel->move(CenteredOffset(PagePanel->width(), ImagePanel->width()), ImagePanel->y());
}

void TPageSetupForm::CenterVButtonClick()
{
    ImagePanel->move(ImagePanel->x(), CenteredOffset(PagePanel->height(), ImagePanel->height()));
}

// Converts from preview pixels to the printer's, using the ratio of the last LayoutPage, so the
// result holds for the printer last given to Prepare.
QPoint TPageSetupForm::PrintPosition() const
{
    return PrintOffset(ImagePanel->pos(), FPreviewRatio);
}

void TPageSetupForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        int context = HelpContext;
        // Looks from the focused control up through its parents for the nearest one with a help
        // context of its own. With none found before the form itself, the form's general page is
        // shown.
        for (QWidget* w = focusWidget(); w && w != this; w = w->parentWidget()) {
            if (const int c = OwnHelpContext(w)) {
                context = c;
                break;
            }
        }
        ShowHelp(context);
        event->accept();
        return;
    }
    // Other keys, F1 with a modifier included, go to QDialog, which handles Enter and Escape.
    QDialog::keyPressEvent(event);
}
