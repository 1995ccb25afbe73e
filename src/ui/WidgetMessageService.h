#pragma once
// The message boxes a user sees: QMessageBox with French button texts; "\r" becomes a line break.
#include "base/MessageService.h"

class TWidgetMessageService : public TMessageService {
public:
    int Show(const TMessage& message) override;
};

// Installs one program-wide TWidgetMessageService (the windowed program calls it at start-up).
void InstallWidgetMessageService();
