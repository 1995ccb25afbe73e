#pragma once
// Qt's own texts (the file dialogs, the standard buttons, the edit boxes' context menu, the
// document windows' system menu) in French whatever language the session is set to: the French
// catalogue of Qt's base module, from the Qt installation's translations folder (on Debian the
// package qt6-translations-l10n).
#include <QString>

class QTranslator;

// The catalogue's path: qtbase_fr.qm in QLibraryInfo's translations folder.
QString QtFrenchCatalogue();

// Installs the catalogue into the running application (once; later calls return the same
// translator). Returns nullptr, and the texts stay in English, when the catalogue is missing.
QTranslator* InstallQtTranslations();
