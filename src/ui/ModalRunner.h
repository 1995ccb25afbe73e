#pragma once
// Every modal dialog is shown through RunModal, so that tests can replace the showing with a
// function that sets the dialog's controls and returns OK or Cancel.
#include <functional>

class QDialog;

// Returns a TModalResult (mrOk, mrCancel, ...). The real runner maps QDialog::Accepted to mrOk
// and Rejected to mrCancel unless the dialog set another result with setResult().
int RunModal(QDialog* dialog);

using TModalHook = std::function<int(QDialog*)>;
// Installs a replacement (an empty function restores the real runner). Returns the previous.
TModalHook SetModalHook(TModalHook hook);
