#include "app/CommandLine.h"
#include "app/ExplorerLaunch.h"
#include "app/QuorbitMDIFrame.h"
#include "app/Signals.h"
#include "app/SingleInstance.h"
#include "base/AppInfo.h"
#include "base/AppPaths.h"
#include "base/MessageService.h"
#include "ui/ModalRunner.h"
#include "ui/Translations.h"
#include "ui/WidgetMessageService.h"

#include <QApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <memory>

namespace {
// QUORBIT_SCREENSHOT=<file>[,<delay in ms>]: after the delay (default 1500 ms), the part of the
// screen the frame covers (the whole screen while there is no frame yet) is saved into the file
// and the program ends. Used to look at the program on a display without anyone in front of it.
// It is armed before the frame is created: the frame's creation and the start-up may show
// modal messages, and the picture is taken over them all the same. Once it is taken, every
// event loop ends (an open message box with it) and what would still be asked is answered at
// once, as a box closed without a button.
void ArmScreenshot(const QPointer<QWidget>& frame, bool& taken)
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
    QTimer::singleShot(delay, qApp, [&frame, &taken, file] {
        QScreen* screen = frame ? frame->screen() : QGuiApplication::primaryScreen();
        QPixmap shot = screen->grabWindow(0);
        if (frame)
            shot = shot.copy(frame->frameGeometry());
        if (!shot.save(file))
            qWarning("quorbit: cannot write the screenshot %s", qPrintable(file));
        taken = true;
        SetMessageService(nullptr);
        SetModalHook([](QDialog*) { return int(mrCancel); });
        QApplication::exit(0);
    });
}
} // namespace

int main(int argc, char** argv)
{
    // Started by the `quorbit` command: its folder is the program's folder.
    AdoptCommandProgramDir();
    // The version, the help, a usage error and the headless render command need no window.
    const TCommandLine commandLine = ReadCommandLine(argc, argv);
    if (const int status = RunWindowlessCommand(commandLine, argc, argv); status >= 0)
        return status;
    // SIGTERM and SIGHUP end the explorer as a quit does, even during the start-up.
    CatchQuitSignals();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorbit"));
    QApplication::setApplicationVersion(ProgramVersion());
    // The desktop entry installed with the program (quorbit.desktop).
    QGuiApplication::setDesktopFileName(QStringLiteral("quorbit"));
    // Qt's own dialogs and menus speak French, as the rest of the program does.
    InstallQtTranslations();
    InstallWidgetMessageService();

    // One explorer per user and display: the files go to the one that runs, if any.
    std::unique_ptr<TSingleInstance> instance;
    if (!commandLine.NewWindow) {
        instance = std::make_unique<TSingleInstance>(InstanceServerName(AppPaths::SettingsDir()));
        if (instance->HandOver(commandLine.Files))
            return 0;
        if (!instance->Listen())
            instance.reset();
    }

    QPointer<QWidget> shotFrame;
    bool shotTaken = false;
    ArmScreenshot(shotFrame, shotTaken);

    // The frame comes first: its creation sets the preferences every dialog relies on.
    TQuorbitMDIFrame frame;
    shotFrame = &frame;
    HandleQuitSignals(&frame, [&frame](int signal) { frame.QuitOnSignal(signal); });
    CreateApplicationForms(&frame);
    frame.show();
    if (instance)
        instance->OnFiles = [&frame](const QStringList& files) { OpenHandedOverFiles(&frame, files); };
    frame.StartUp(commandLine.Files);
    // A picture taken during the start-up has ended the program already.
    if (shotTaken)
        return 0;
    return app.exec();
}
