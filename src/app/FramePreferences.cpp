// The frame's side of the preferences: the file read at start-up and written on demand, and the
// dialog run on the preference variables and the frame's defaults.
#include "app/PreferencesFile.h"
#include "app/PreferencesForm.h"
#include "app/QuorbitMDIFrame.h"
#include "base/FileAccess.h"
#include "base/MessageService.h"
#include "base/Prefs.h"

#include <QDir>
#include <QToolTip>
#include <new>

void TQuorbitMDIFrame::LoadPreferences()
{
    TFramePreferences values{FDefaultScanMode, FDefaultArithmetic};
    QString reason;
    try {
        ::LoadPreferences(PreferencesFileName(), values, &reason);
    } catch (const std::bad_alloc&) {
        reason = FileAccess::NoMemoryReason();
    }
    // The defaults stay; the file, which could not be read, is never written over.
    if (!reason.isEmpty())
        MessageDlg(QStringLiteral("Impossible de lire les préférences (%1).\r%2")
                       .arg(reason, QDir::toNativeSeparators(PreferencesFileName())),
                   mtError, mbOK);
    FDefaultScanMode = values.DefaultScanMode;
    FDefaultArithmetic = values.DefaultArithmetic;
    if (!PrefShowHints)
        QToolTip::hideText();
}

bool TQuorbitMDIFrame::SavePreferences()
{
    const QString file = PreferencesFileName();
    if (::SavePreferences(file, {FDefaultScanMode, FDefaultArithmetic}))
        return true;
    MessageDlg(QStringLiteral("Ne peut écrire dans %1").arg(QDir::toNativeSeparators(file)), mtError, mbOK);
    return false;
}

void TQuorbitMDIFrame::EditPreferences()
{
    if (!PreferencesForm)
        CreateApplicationForms(this);
    TFramePreferences values{FDefaultScanMode, FDefaultArithmetic};
    const bool applied = PreferencesForm->Edit(values);
    // What the dialog took before a refused size is kept, though nothing is written then.
    FDefaultScanMode = values.DefaultScanMode;
    FDefaultArithmetic = values.DefaultArithmetic;
    if (applied)
        SavePreferences();
}
