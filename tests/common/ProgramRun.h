#pragma once
// A program run to its end, as a user runs it from a shell: its exit status and what it wrote.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testenv {

struct TRun {
    int Status = -1; // the exit status; -1 when the program did not end by itself in time
    QString Out;
    QString Err;
};

inline TRun RunProgram(const QString& program, const QStringList& args, const QString& workDir,
                       const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                       int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workDir);
    process.start(program, args);
    TRun run;
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.Status = process.exitCode();
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace testenv
