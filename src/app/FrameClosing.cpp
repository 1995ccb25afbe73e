// The end of the program: closing the frame as a quit does (each document may refuse; the
// preferences, recent files and the frame's place saved), and the same without a question when
// the system asks the program to end.
#include "app/FrameGeometry.h"
#include "app/PreferencesFile.h"
#include "app/QuorbitMDIFrame.h"
#include "app/RecentFiles.h"
#include "app/Signals.h"
#include "base/MessageService.h"
#include "base/Prefs.h"
#include "document/Kestrova.h"
#include "ui/ModalRunner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <cstdio>

void TQuorbitMDIFrame::closeEvent(QCloseEvent* event)
{
    // Every document, in order, may refuse; then nothing closes.
    for (TKestrova* doc : Documents()) {
        if (!doc->CanClose()) {
            event->ignore();
            return;
        }
    }
    if (PrefSaveOnExit)
        SavePreferences();
    // The recent-files list, whatever PrefSaveOnExit says.
    if (MDIRecentFiles && !MDIRecentFiles->SaveToIni())
        MessageDlg(
            QStringLiteral("Ne peut écrire dans %1").arg(QDir::toNativeSeparators(MDIRecentFiles->IniPath())),
            mtError, mbOK);
    // So is the frame's place, for the next run (a file that cannot be written keeps the
    // previous one: nothing of the user's work depends on it).
    WriteFrameGeometry(PreferencesFileName(), {normalGeometry(), bool(windowState() & Qt::WindowMaximized)});
    // And the folder the file dialogs start in.
    WriteLastFolder(PreferencesFileName());
    event->accept();
}

void TQuorbitMDIFrame::QuitOnSignal(int signal)
{
    QStringList unsaved;
    for (TKestrova* doc : Documents()) {
        if (doc->Modified())
            unsaved << doc->Caption();
        doc->SetModified(false);
    }
    if (!unsaved.isEmpty())
        std::fprintf(stderr, "quorbit: fin demandée (%s) : documents modifiés non enregistrés : %s\n",
                     SignalName(signal), unsaved.join(QStringLiteral(", ")).toLocal8Bit().constData());
    // Nothing is asked from now on: a message goes to standard error, a dialog counts as
    // cancelled, and every event loop ends (an open dialog's with it).
    SetMessageService(nullptr);
    SetModalHook([](QDialog*) { return int(mrCancel); });
    close();
    QApplication::exit(0);
}
