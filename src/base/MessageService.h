#pragma once
// Every message box of the program goes through this service, so that tests can replace it
// with a scripted one that records each text and returns a prepared answer.
#include <QString>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Buttons (combinable).
enum TMsgDlgBtn : int { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };

// Modal results, numbered as the classic toolkits do (mrYes = 6).
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

struct TMessage {
    QString Text; // "\r" stands for a line break
    TMsgDlgType Type = mtInformation;
    int Buttons = mbOK;
    int HelpContext = 0;
    QString Title; // empty: the kind's usual title
};

class TMessageService {
public:
    virtual ~TMessageService() = default;
    virtual int Show(const TMessage& message) = 0;
};

// Shows a message through the installed service and returns the modal result.
int MessageDlg(const QString& text, TMsgDlgType type, int buttons, int helpContext = 0,
               const QString& title = QString());

// Installs a service and returns the previous one. The windowed program installs the message
// boxes of ui/WidgetMessageService.h at start-up; with none installed (nullptr), a message is
// written to standard error and answered as a closed box would be (Cancel, else No, else OK).
TMessageService* SetMessageService(TMessageService* service);

// The answer of a box closed without a button: Cancel, else No, else OK.
int EscapeResult(int buttons);

// The kind's usual title ("Avertissement", "Erreur", "Confirmation", "Information").
QString DefaultMessageTitle(TMsgDlgType type);

// A message's text as it is shown: each "\r" (or "\r\n") a line break "\n".
QString MessageLines(const QString& text);
