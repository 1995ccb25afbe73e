#pragma once
// The about box: a black panel with a picture of the set, a logo that slides in from the left
// and comes to rest at the centre in one second, then the version label.
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>

class QFrame;
class QLabel;
class QPushButton;

class TAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit TAboutDialog(QWidget* parent = nullptr);

    QFrame* Panel1; // the black panel with the picture
    QLabel* Panel2; // the logo, sliding
    QLabel* Label2; // the version, shown once the logo has arrived
    QPushButton* OKBtn;

    // Starts the logo's slide; run each time the box is shown.
    void FormActivate();
    bool Animating() const { return FTimer.isActive(); }

    // The picture of the set drawn on the black panel (w x h pixels).
    static QImage MakePicture(int width, int height);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Step();
    QTimer FTimer;
    QElapsedTimer FClock;
};

// Left edge of the logo t seconds into the slide, for a panel and a logo of these widths: it
// starts one pixel beyond the panel's left edge and slows down uniformly until it rests at the
// centre at t = 1.
int AboutLogoLeft(int panelWidth, int logoWidth, double t);

// The about box of the running program (created once at start-up).
extern QPointer<TAboutDialog> AboutDialog;
