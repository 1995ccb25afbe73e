#include "app/QuorbitMDIFrame.h"
#include "app/RenderCommand.h"
#include "ui/Translations.h"
#include "ui/WidgetMessageService.h"

#include <QApplication>
#include <QScreen>
#include <QStringList>
#include <QTimer>

namespace {
// QUORBIT_SCREENSHOT=<file>[,<delay in ms>]: after the delay (default 1500 ms), the part of the
// screen the frame covers is saved into the file and the program ends. Used to look at the
// program on a display without anyone in front of it.
void ArmScreenshot(TQuorbitMDIFrame* frame)
{
    const QString request = qEnvironmentVariable("QUORBIT_SCREENSHOT");
    if (request.isEmpty())
        return;
    const QStringList parts = request.split(QLatin1Char(','));
    const QString file = parts.value(0);
    bool ok = false;
    int delay = parts.value(1).toInt(&ok);
    if (!ok || delay < 0)
        delay = 1500;
    QTimer::singleShot(delay, frame, [frame, file] {
        QScreen* screen = frame->screen();
        const QPixmap shot = screen->grabWindow(0).copy(frame->frameGeometry());
        if (!shot.save(file))
            qWarning("quorbit: cannot write the screenshot %s", qPrintable(file));
        QApplication::exit(0);
    });
}
} // namespace

int main(int argc, char** argv)
{
    // The headless render command and the command-line help need no window.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    if (IsRenderInvocation(rawArguments))
        return RunRenderCommand(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorbit"));
    QApplication::setApplicationVersion(QStringLiteral("0.1"));
    // The desktop entry installed with the program (quorbit.desktop).
    QGuiApplication::setDesktopFileName(QStringLiteral("quorbit"));
    // Qt's own dialogs and menus speak French, as the rest of the program does.
    InstallQtTranslations();
    InstallWidgetMessageService();

    // The frame comes first: its creation sets the preferences every dialog relies on.
    TQuorbitMDIFrame frame;
    CreateApplicationForms(&frame);
    frame.show();
    frame.StartUp(QApplication::arguments().mid(1));
    ArmScreenshot(&frame);
    return app.exec();
}
