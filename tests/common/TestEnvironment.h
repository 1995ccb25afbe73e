#pragma once
// Shared fixture pieces: every test executable runs with a QApplication on the offscreen
// platform, a private QUORBIT_HOME, the scripted message service and the scripted modal runner.
#include "Printers.h"
#include "ScriptedMessageService.h"
#include "base/MessageService.h"
#include "ui/ModalRunner.h"

#include <QByteArray>
#include <QString>

namespace testenv {
// The scripted message service installed for the whole run; cleared before each test.
TScriptedMessageService& Messages();
// The temporary directory QUORBIT_HOME points to.
QString HomeDir();
// A fresh, empty temporary directory for one test (removed at exit).
QString NewTempDir();
// The bytes of a file (empty when it cannot be read); writing replaces the whole file and
// fails the running test when it cannot.
QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);
} // namespace testenv
