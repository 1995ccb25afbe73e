#pragma once
// Every message box of the program goes through this service, so that tests can replace it
// with a scripted one that records each text and returns a prepared answer.
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Buttons (combinable).
enum TMsgDlgBtn : int { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };

// Modal results, numbered as the classic toolkits do (mrYes = 6).
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

struct TMessage {
    QString Text;      // "\r" stands for a line break
    TMsgDlgType Type = mtInformation;
    int Buttons = mbOK;
    int HelpContext = 0;
    QString Title;     // empty: the kind's usual title
};

class TMessageService {
public:
    virtual ~TMessageService() = default;
    virtual int Show(const TMessage& message) = 0;
};

// Shows a message through the installed service and returns the modal result.
int MessageDlg(const QString& text, TMsgDlgType type, int buttons, int helpContext = 0,
               const QString& title = QString());

// Installs a service (nullptr: the real message boxes). Returns the previous one.
TMessageService* SetMessageService(TMessageService* service);

// The real service: QMessageBox with French button texts; "\r" becomes a line break.
class TWidgetMessageService : public TMessageService {
public:
    int Show(const TMessage& message) override;
};

// For tests: records every message and answers from a queue (default answer when empty:
// the first button of mrOk, mrYes, mrCancel that the message offers).
class TScriptedMessageService : public TMessageService {
public:
    int Show(const TMessage& message) override;
    void Answer(int modalResult) { FAnswers.push_back(modalResult); }
    std::vector<TMessage> Messages;
    QStringList Texts() const;
    void Clear() { Messages.clear(); FAnswers.clear(); }
private:
    std::deque<int> FAnswers;
};
