#pragma once
// The program's file dialogs are Qt's own (the same on every desktop). These helpers give them
// what the program expects of a file dialog: a help button at a context number, a completion
// list that closes with the dialog, and a showing that starts with no file name filled in.
class QFileDialog;
class QLineEdit;

// Closes the file-name completion list whenever the dialog closes, and with a help context
// other than 0 adds an "&Aide" button that opens help at that context.
void PrepareFileDialog(QFileDialog* dialog, int helpContext = 0);

// Empties the file-name box and the selection of the file list, so that the next showing does
// not offer the last choice again.
void ClearFileName(QFileDialog* dialog);

// Shows a file dialog through RunModal, starting in the folder last used (PrefLastFolder) when
// it still exists; a confirmed choice makes the chosen file's folder the one last used.
// Returns RunModal's result.
int RunFileDialog(QFileDialog* dialog);

// The dialog's file-name box.
QLineEdit* FileNameEdit(const QFileDialog* dialog);
