// Lifecycle stress: cycle after cycle, a frame opens a parameter file (a document that starts
// computing), lets it compute a little, and closes it while it computes, in each of the ways a
// user or the program can: closing the document's window, pausing it first, closing the frame,
// destroying the frame with two documents computing. Meant for the sanitizer build, where any
// report ends the run; a cycle that does not end in time, a message shown or a document left
// behind is a failure too.
//
// With --signals N it runs the explorer itself N times instead, as the desktop starts it on a
// view that computes long, and sends it SIGTERM at a random moment of its life (its start-up,
// its first computation, a little later): each run must end by itself in time, normally or by
// the signal itself when it came before the explorer could catch it, and leave a readable
// preferences file (the one it wrote, or the one it found).
//
//   lifecycle_stress [--cycles N] [--examples DIR]     (defaults: 1000, the examples folder)
//   lifecycle_stress --signals N [--examples DIR]
#include "app/QuorbitMDIFrame.h"
#include "base/IniFile.h"
#include "base/MessageService.h"
#include "base/Prefs.h"
#include "document/Kestrova.h"
#include "engine/CalculatorThread.h"
#include "ui/ModalRunner.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

// Every message is a failure here: an unmodified document closes without a question.
class TFailingMessages : public TMessageService {
public:
    int Show(const TMessage& message) override
    {
        std::fprintf(stderr, "lifecycle: unexpected message: %s\n", qPrintable(message.Text));
        ++Count;
        return EscapeResult(message.Buttons);
    }
    int Count = 0;
};

// Ends the process when one cycle takes too long (a hang is what the sanitizers cannot see).
class TWatchdog {
public:
    explicit TWatchdog(int seconds) : FLimit(seconds)
    {
        FThread = std::thread([this] {
            while (!FStop.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                if (FCycleStart.load() != 0 && Now() - FCycleStart.load() > FLimit * 1000) {
                    std::fprintf(stderr, "lifecycle: cycle %d did not end within %d s\n", FCycle.load(),
                                 FLimit);
                    std::_Exit(3);
                }
            }
        });
    }
    ~TWatchdog()
    {
        FStop = true;
        FThread.join();
    }
    void Begin(int cycle)
    {
        FCycle = cycle;
        FCycleStart = Now();
    }

private:
    static long long Now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    int FLimit;
    std::atomic<bool> FStop{false};
    std::atomic<int> FCycle{0};
    std::atomic<long long> FCycleStart{0};
    std::thread FThread;
};

void Pump(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (clock.elapsed() < milliseconds);
}

void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

bool AnyComputing(TQuorbitMDIFrame& frame)
{
    for (TKestrova* doc : frame.Documents())
        if (doc->Computing())
            return true;
    return false;
}

// The explorer started `runs` times and ended by SIGTERM at random moments.
int SignalRuns(int runs, const QString& view, const QString& home)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORBIT_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    const QString prefs = home + QStringLiteral("/quorbit.ini");
    int saved = 0, early = 0;
    QElapsedTimer total;
    total.start();
    for (int run = 0; run < runs; ++run) {
        QProcess explorer;
        explorer.setProcessEnvironment(env);
        explorer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        explorer.start(QStringLiteral(QUORBIT_BINARY), {view});
        if (!explorer.waitForStarted(60000)) {
            std::fprintf(stderr, "lifecycle: run %d: the explorer did not start\n", run);
            return 1;
        }
        // From at once (the start-up) to a second into the computation.
        const int delay = int(random.bounded(1200u));
        QThread::msleep(std::uint32_t(delay));
        ::kill(pid_t(explorer.processId()), SIGTERM);
        if (!explorer.waitForFinished(120000)) {
            std::fprintf(stderr, "lifecycle: run %d (SIGTERM after %d ms): the explorer did not end\n", run,
                         delay);
            explorer.kill();
            explorer.waitForFinished();
            return 1;
        }
        const bool normal = explorer.exitStatus() == QProcess::NormalExit && explorer.exitCode() == 0;
        const bool killed = explorer.exitStatus() == QProcess::CrashExit && explorer.exitCode() == SIGTERM;
        if (!normal && !killed) {
            std::fprintf(stderr, "lifecycle: run %d (SIGTERM after %d ms): ended with status %d\n", run,
                         delay, explorer.exitCode());
            return 1;
        }
        (normal ? saved : early) += 1;
        const TIniFile ini(prefs);
        if (saved > 0 &&
            (!ini.Existed() || !ini.ReadError().isEmpty() ||
             !ini.ValueExists(QStringLiteral("Fenêtre principale"), QStringLiteral("Largeur")))) {
            std::fprintf(stderr, "lifecycle: run %d (SIGTERM after %d ms): unreadable preferences: %s\n", run,
                         delay, qPrintable(ini.ReadError()));
            return 1;
        }
        if ((run + 1) % 50 == 0)
            std::fprintf(stderr, "lifecycle: %d signal runs, %lld s\n", run + 1, total.elapsed() / 1000);
    }
    std::printf(
        "lifecycle: %d runs ended by SIGTERM in %.1f s (seed %u): %d closed as a quit, %d ended before "
        "the explorer caught the signal\n",
        runs, double(total.elapsed()) / 1000.0, seed, saved, early);
    return saved > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform's remark on every new window says nothing about the program.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (text != QLatin1String("This plugin does not support propagateSizeHints()"))
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("QUORBIT_HOME", home.path().toUtf8());
    QApplication app(argc, argv);

    int cycles = 1000, signalRuns = 0;
    QString examples = QStringLiteral(QUORBIT_SOURCE_DIR "/examples");
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--cycles"))
            cycles = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--signals"))
            signalRuns = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--examples"))
            examples = args[i + 1];
    }
    if (signalRuns > 0)
        return SignalRuns(signalRuns, examples + QStringLiteral("/Cardioide.qbx"), home.path());
    // Slow views: the computations last long enough to be interrupted every time.
    const QStringList views = {examples + QStringLiteral("/Cardioide.qbx"),
                               examples + QStringLiteral("/Spirale.qbx")};

    TFailingMessages messages;
    SetMessageService(&messages);
    SetModalHook([](QDialog*) { return int(mrCancel); });
    TWatchdog watchdog(120);

    QElapsedTimer total;
    total.start();
    int whileComputing = 0, leftBehind = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        watchdog.Begin(cycle);
        auto frame = std::make_unique<TQuorbitMDIFrame>();
        CreateApplicationForms(frame.get());
        PrefWindowWidth = 320;
        PrefWindowHeight = 240;
        PrefSaveOnExit = false;
        PrefBeep = false;
        frame->show();
        const int way = cycle % 4;
        TKestrova* doc = frame->OpenParamFile(views[cycle % views.size()]);
        if (!doc) {
            std::fprintf(stderr, "lifecycle: cycle %d: %s did not open\n", cycle,
                         qPrintable(views[cycle % views.size()]));
            return 1;
        }
        if (way == 3)
            frame->OpenParamFile(views[(cycle + 1) % views.size()]);
        QPointer<TKestrova> watched(doc);
        // A little computing: 0 to 24 ms, a different moment each cycle.
        Pump((cycle * 7) % 25);
        whileComputing += AnyComputing(*frame);

        switch (way) {
        case 0: // the document's window is closed, then the frame
            doc->SubWindow()->close();
            Settle();
            frame->close();
            break;
        case 1: // paused, then its window closed
            doc->PauseResume();
            Pump(2);
            doc->SubWindow()->close();
            Settle();
            frame->close();
            break;
        case 2: // the frame is closed with the document computing
            frame->close();
            break;
        case 3: // the frame is destroyed, two documents computing
            break;
        }
        frame.reset();
        Settle();
        if (!watched.isNull()) {
            std::fprintf(stderr, "lifecycle: cycle %d: the document outlived its frame\n", cycle);
            ++leftBehind;
        }
        if ((cycle + 1) % 100 == 0)
            std::fprintf(stderr, "lifecycle: %d cycles, %lld s\n", cycle + 1, total.elapsed() / 1000);
    }
    SetMessageService(nullptr);
    std::printf("lifecycle: %d cycles in %.1f s, %d closed while computing, %d messages, %d documents left\n",
                cycles, double(total.elapsed()) / 1000.0, whileComputing, messages.Count, leftBehind);
    return messages.Count == 0 && leftBehind == 0 && whileComputing == cycles ? 0 : 1;
}
