#pragma once
// What a document needs of the frame that holds it. The frame implements it; document tests
// use a small fake. Keeps the document layer free of the application layer.
#include "engine/EngineTypes.h"

#include <QString>

class QPrinter;
class QStatusBar;
class TKestrova;
class TViewHistory;

class TDocumentHost {
public:
    virtual ~TDocumentHost() = default;

    // Frame caption := "Quorbit" + suffix (also the application's title).
    virtual void SetTitle(const QString& suffix) = 0;
    virtual void ChildActivated(TKestrova* doc) = 0;
    // A document that has agreed to close.
    virtual void ChildClosing(TKestrova* doc) = 0;
    virtual void UpdateButtons() = 0;
    virtual TScanMode DefaultScanMode() const = 0;
    // The frame's status bar (panel 0: mouse position; panel 1: status of a maximised document).
    virtual void SetFramePanelText(int panel, const QString& text) = 0;

    // Frame commands that the document's own menus run.
    virtual void OpenParamFileCommand() = 0; // "Ouvrir un fichier paramètre..."
    virtual void DefaultParamsCommand() = 0; // "Paramètres par défaut"
    virtual void PreferencesCommand() = 0;   // "Préférences..."
    virtual void QuitCommand() = 0;          // "Quitter"
    virtual void DuplicateCommand() = 0;     // "Dupliquer"
    // The view history all documents share ("Vue précédente", "Vue suivante", "Sélectionner
    // vue..."), owned by the frame.
    virtual TViewHistory& History() = 0;
    // A parameter file was saved under this name (recent files).
    virtual void AddRecentFile(const QString& fileName) = 0;

    // The application's printer, held by the frame with its two dialogs.
    virtual QPrinter* Printer() = 0;
    // The print dialog: true when the user confirms (the printer then holds the choices).
    virtual bool RunPrintDialog() = 0;
    // "Configurer l'impression...": the printer's page set-up dialog.
    virtual void RunPrinterSetupDialog() = 0;
};
