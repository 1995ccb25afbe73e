/*
 * Builds a fixed-size dialog around a small fractal picture and slides a logo across it whenever
 * the box is opened. The constructor computes picture and logo once, so a frame of the animation
 * only has to draw them. Showing the dialog leads to FormActivate, which starts a clock and a
 * timer; each timeout runs Step, which asks AboutLogoLeft for the place at the time elapsed. Late
 * timeouts thus make the motion coarser without slowing it.
 */
#include "document/AboutDialog.h"

#include "base/AppInfo.h"
#include "engine/Kernels.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

QPointer<TAboutDialog> AboutDialog;

namespace {
constexpr int PanelWidth = 320;
constexpr int PanelHeight = 200;

// The black panel: the picture of the set drawn behind its children.
class TPicturePanel : public QFrame {
public:
    explicit TPicturePanel(QWidget* parent) : QFrame(parent)
    {
        setFixedSize(PanelWidth, PanelHeight);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::black);
        setPalette(pal);
        FPicture = TAboutDialog::MakePicture(PanelWidth, PanelHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, FPicture);
    }

private:
    QImage FPicture;
};

QPixmap MakeLogo()
{
    QPixmap pixmap(230, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // An orbit around the name.
    p.setPen(QPen(QColor(255, 200, 60, 220), 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(6, 10, 218, 44));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 235, 150));
    p.drawEllipse(QPointF(200, 14), 4.5, 4.5);
    // The name, outlined so that it reads on any part of the picture.
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(38);
    font.setBold(true);
    font.setItalic(true);
    QPainterPath text;
    text.addText(0, 0, font, QStringLiteral("Quorbit"));
    const QRectF box = text.boundingRect();
    // The path starts on a baseline at the origin, so its real box is measured and centred on
    // (115, 32), the middle of the 230 x 64 pixmap, whatever the font's metrics.
    text.translate(115 - box.center().x(), 32 - box.center().y());
    p.setPen(QPen(QColor(20, 10, 40), 3.0));
    p.setBrush(Qt::NoBrush);
    // Half of the 3-pixel stroke falls inside the letters, and the fill drawn afterwards covers
    // it; in the other order the outline would thin them.
    p.drawPath(text);
    QLinearGradient g(0, 12, 0, 52);
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(120, 200, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(text);
    return pixmap;
}
} // namespace

int AboutLogoLeft(int panelWidth, int logoWidth, double t)
{
    const double x0 = -(panelWidth + 1.0);
    const double xc = (panelWidth - logoWidth) * 0.5;
    // Speed and deceleration are chosen so that v + a = 0 and v + a / 2 = xc - x0 at t = 1. For
    // widths 320 and 230, x0 = -321, xc = 45 and v = 732: t = 0.5 gives -46.5, rounded to -46, and
    // t = 1 gives 45. Past 1 the parabola turns back, so callers must cap t.
    const double v = 2 * (xc - x0);
    const double a = -2 * (xc - x0);
    return static_cast<int>(std::nearbyint(x0 + v * t + a * t * t / 2));
}

QImage TAboutDialog::MakePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    const int maxIter = 96;
    // A view of the seahorse valley's neighbourhood with the main body at the right.
    const double centreX = -0.62, centreY = 0.0, span = 2.7;
    // The width alone sets the scale, keeping pixels square; the height only decides how much
    // shows. At 320 x 200 the left edge is at -1.97 and the top row at +0.84375.
    const double scale = span / width;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double cx = centreX + (x - width / 2.0) * scale;
            const double cy = centreY + (height / 2.0 - y) * scale;
            const int n = Iterate(arFloat64, cx, cy, maxIter);
            if (n >= maxIter) {
                line[x] = qRgb(0, 0, 0);
                continue;
            }
            // Dark blue far from the set, through violet, to gold at its edge.
            const double s = std::sqrt(double(n) / maxIter);
            // The square root spreads out the low counts, which would otherwise all be nearly
            // black-blue. With n = 24, s = 0.5 and the colour is about (110, 50, 199).
            const int r = int(255 * std::pow(s, 1.2));
            const int g = int(200 * std::pow(s, 2.0));
            const int b = int(60 + 140 * std::sin(s * 3.14159));
            line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    return image;
}

TAboutDialog::TAboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("A propos"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    Panel1 = new TPicturePanel(this);
    // Being children of the panel, the logo and the version label use its coordinates and are
    // clipped to it, which hides the logo while its left edge is far below zero.
    Panel2 = new QLabel(Panel1);
    Panel2->setPixmap(MakeLogo());
    Panel2->setFixedSize(230, 64);
    Panel2->move(AboutLogoLeft(PanelWidth, Panel2->width(), 1.0), 24);

    Label2 = new QLabel(QStringLiteral("Quorbit ") + ProgramVersion(), Panel1);
    QFont bold = Label2->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    Label2->setFont(bold);
    Label2->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // The label is in no layout, so it must take its final size, after the font change, before its
    // width is used to centre it.
    Label2->adjustSize();
    Label2->move((PanelWidth - Label2->width()) / 2, PanelHeight - Label2->height() - 14);
    Label2->hide();

    auto* credits = new QLabel(QStringLiteral("Un explorateur de l'ensemble de Mandelbrot.\n"
                                              "Calcul en arrière-plan, en virgule flottante 80 ou 64 bits\n"
                                              "ou en virgule fixe, quatre modes de balayage.\n"
                                              "Écrit en C++ avec Qt.\n\n"
                                              "Version %1. Logiciel libre sous licence\n"
                                              "GNU GPL version 3 ou ultérieure (%2),\n"
                                              "sans aucune garantie.")
                                   .arg(ProgramVersion(), ProgramLicenceId()),
                               this);
    credits->setAlignment(Qt::AlignCenter);
    credits->setObjectName(QStringLiteral("Credits"));

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1, 0, Qt::AlignHCenter);
    layout->addWidget(credits);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // This sets only how often the logo is redrawn; its speed comes from the clock.
    FTimer.setInterval(15);
    connect(&FTimer, &QTimer::timeout, this, &TAboutDialog::Step);
}

// Spontaneous events come from the window system, as when a minimised window is restored; they do
// not replay the slide.
void TAboutDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormActivate();
}

void TAboutDialog::hideEvent(QHideEvent* event)
{
    FTimer.stop();
    QDialog::hideEvent(event);
}

void TAboutDialog::FormActivate()
{
    Panel2->hide();
    Label2->hide();
    // The picture is painted without the logo before the clock starts, so this first drawing takes
    // no time from the slide.
    repaint();
    Panel2->move(AboutLogoLeft(Panel1->width(), Panel2->width(), 0.0), Panel2->y());
    Panel2->show();
    FClock.start();
    FTimer.start();
}

void TAboutDialog::Step()
{
    const double t = FClock.nsecsElapsed() / 1e9;
    Panel2->move(AboutLogoLeft(Panel1->width(), Panel2->width(), std::min(t, 1.0)), Panel2->y());
    Panel1->repaint();
    // The capped move above has already put the logo at rest, so a tick at 1.01 s ends exactly at
    // the centre before the label appears.
    if (t > 1.0) {
        FTimer.stop();
        Label2->show();
    }
}
