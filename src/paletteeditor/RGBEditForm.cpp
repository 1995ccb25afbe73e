/*
 * Runs a modal-style colour dialog whose sliders are the working state: each slider position holds
 * 255 minus its channel, and UpdateColor turns the three positions into FColor, the panel's
 * background and the number labels. Any slider movement reaches UpdateColor through valueChanged.
 * SetColor goes the other way, from a colour to slider positions, and the random button simply
 * feeds SetColor. OK and Annuler only close the dialog with a result, so a caller reads GetColor
 * afterwards and decides itself whether to use it.
 */
#include "paletteeditor/RGBEditForm.h"

#include "palette/ColorBars.h"
#include "paletteeditor/PatternLogic.h"
#include "ui/DialogParts.h"
#include "ui/Help.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QStylePainter>

// The QPointer becomes null by itself when the dialog is destroyed, for example by its parent.
QPointer<TRGBEditForm> RGBEditForm;

namespace {
// A channel's bar: its position runs from 0 at the top, its channel is 255 - position. The
// groove is filled from the bottom up to the handle, the channel's own amount (a style fills
// from the bar's minimum, here the top, which would show 255 - channel).
class TChannelSlider : public QSlider {
public:
    using QSlider::QSlider;

protected:
    // Only the drawing is mirrored here; value(), the mouse and the keyboard go on working with
    // the unmirrored position.
    void paintEvent(QPaintEvent*) override
    {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
        if (tickPosition() != NoTicks)
            opt.subControls |= QStyle::SC_SliderTickmarks;
        // The same handle place drawn the other way up: value 255 - position from the bottom.
        opt.upsideDown = !opt.upsideDown;
        // Position and value must be mirrored together with upsideDown, or the handle would be
        // drawn at the wrong end. With the range 0..255, position 55 (channel 200) is drawn as 255
        // - 55 + 0 = 200 counted from the bottom.
        opt.sliderPosition = opt.maximum - opt.sliderPosition + opt.minimum;
        opt.sliderValue = opt.maximum - opt.sliderValue + opt.minimum;
        QStylePainter painter(this);
        painter.drawComplexControl(QStyle::CC_Slider, opt);
    }
};

QSlider* ChannelBar(QWidget* parent, const char* name, int x)
{
    auto* bar = new TChannelSlider(Qt::Vertical, parent);
    bar->setObjectName(QLatin1String(name));
    bar->setGeometry(x, 24, 37, 265);
    bar->setRange(0, 255);
    bar->setValue(0);
    // Position 0 stands at the top, like the classic track bar: the channel is 255 - position.
    bar->setInvertedAppearance(true);
    // The keys and the wheel are inverted along with the appearance, so that "up" still moves the
    // handle up, which here lowers the position and raises the channel.
    bar->setInvertedControls(true);
    bar->setTickPosition(QSlider::TicksRight);
    bar->setTickInterval(16);
    bar->setPageStep(16);
    return bar;
}

QLabel* Label(QWidget* parent, const QString& text, int x, int y, const char* name = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QLatin1String(name));
    label->move(x, y);
    return label;
}
} // namespace

TRGBEditForm::TRGBEditForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RGBEditForm"));
    setWindowTitle(QStringLiteral("Modifier le curseur"));
    SetHelpContext(this, HelpContext);
    setFixedSize(301, 330);
    // Title bar with the system menu, minimise, maximise, close and help buttons.
    setWindowFlags(DialogFrameFlags | Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint);

    Panel1 = Named(new QFrame(this), "Panel1", hcRGBEditChannels);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(16, 8, 169, 313);
    Label2 = Label(Panel1, QStringLiteral("Rouge"), 18, 8, "Label2");
    Label3 = Label(Panel1, QStringLiteral("Vert"), 74, 8, "Label3");
    Label4 = Label(Panel1, QStringLiteral("Bleu"), 121, 8, "Label4");
    RedTrackBar = ChannelBar(Panel1, "RedTrackBar", 20);
    GreenTrackBar = ChannelBar(Panel1, "GreenTrackBar", 68);
    BlueTrackBar = ChannelBar(Panel1, "BlueTrackBar", 116);
    RedLabel = Label(Panel1, QStringLiteral("255"), 24, 288, "RedLabel");
    GreenLabel = Label(Panel1, QStringLiteral("255"), 72, 288, "GreenLabel");
    BlueLabel = Label(Panel1, QStringLiteral("255"), 120, 288, "BlueLabel");
    // No layout manages these labels, so a minimum width leaves room for three digits whatever
    // number is shown.
    for (QLabel* l : {RedLabel, GreenLabel, BlueLabel})
        l->setMinimumWidth(30);

    ColorPanel = Named(new QFrame(this), "ColorPanel", hcRGBEditColor);
    ColorPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ColorPanel->setGeometry(200, 288, 89, 33);
    // Without this the frame would not paint its Window colour, and ShowPanelColor would have no
    // visible effect.
    ColorPanel->setAutoFillBackground(true);

    Surprise = Named(new QPushButton(QStringLiteral("Surprise"), this), "Surprise", hcRGBEditSurprise);
    Surprise->setGeometry(200, 248, 89, 25);
    // Buttons in a QDialog are auto-default unless told otherwise and would take over Enter when
    // focused; switching it off here and below leaves Enter to OK.
    Surprise->setAutoDefault(false);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(201, 8, 93, 31);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Annuler"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(201, 46, 93, 31);
    CancelBtn->setAutoDefault(false);
    HelpBtn = Named(new QPushButton(QStringLiteral("&Aide"), this), "HelpBtn", hcRGBEditHelpButton);
    HelpBtn->setGeometry(201, 84, 93, 30);
    HelpBtn->setAutoDefault(false);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TRGBEditForm::HelpBtnClick);
    connect(Surprise, &QPushButton::clicked, this, &TRGBEditForm::SurpriseClick);
    for (QSlider* bar : {RedTrackBar, GreenTrackBar, BlueTrackBar})
        connect(bar, &QSlider::valueChanged, this, &TRGBEditForm::UpdateColor);

    // The sliders were set before they were connected, so nothing has computed the colour yet. All
    // three stand at 0, which gives channels of 255: the dialog starts white rather than with
    // FColor's initial 0.
    UpdateColor();
}

// Changes the Window role in a copy of the panel's palette and sets it back, so the other roles
// stay as they were.
void TRGBEditForm::ShowPanelColor()
{
    QPalette pal = ColorPanel->palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(ColorToRgb32(FColor)));
    ColorPanel->setPalette(pal);
}

// The sliders' range of 0..255 keeps each difference within a byte, so the casts lose nothing.
// Positions 0, 127 and 255 give channels 255, 128 and 0.
void TRGBEditForm::UpdateColor()
{
    const int r = 255 - RedTrackBar->value();
    const int g = 255 - GreenTrackBar->value();
    const int b = 255 - BlueTrackBar->value();
    FColor = RGBColor(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b));
    ShowPanelColor();
    RedLabel->setText(QString::number(r));
    GreenLabel->setText(QString::number(g));
    BlueLabel->setText(QString::number(b));
}

void TRGBEditForm::SetColor(TColor color)
{
    FColor = color;
    ShowPanelColor();
    // The channels are taken from the parameter before any slider moves, because each setValue
    // that changes a position runs UpdateColor, which overwrites FColor with a mix of new and old
    // channels.
    const TRGB c = SplitColor(color);
    RedTrackBar->setValue(255 - c.R);
    GreenTrackBar->setValue(255 - c.G);
    BlueTrackBar->setValue(255 - c.B);
    // A slider already at its position emits nothing, so this call makes sure that FColor, panel
    // and labels agree even when none moved. FColor ends as RGBColor composes it from the
    // channels.
    UpdateColor();
}

void TRGBEditForm::SurpriseClick()
{
    TPatternRandom random = ClockSeededRandom();
    SetColor(RandomColor(random));
}

void TRGBEditForm::HelpBtnClick()
{
    ShowHelp(HelpContext);
}
