#pragma once
// Some window managers give modal dialogs and message boxes a minimise button, and minimising
// one takes the dialog's whole family with it: the program disappears and, without a task bar,
// cannot be brought back while the dialog waits for its answer. Once installed, a window of the
// program that is minimised while a modal window is open comes back at once.

// Installs the guard on the application (once; later calls do nothing).
void InstallModalMinimizeGuard();
