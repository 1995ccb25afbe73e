#include "base/MessageService.h"

#include <atomic>
#include <cstdio>

namespace {

// Without a window: the message goes to standard error and the box counts as closed.
class TConsoleMessageService : public TMessageService {
public:
    int Show(const TMessage& message) override
    {
        const QString text = MessageLines(message.Text);
        const QString title = message.Title.isEmpty() ? DefaultMessageTitle(message.Type) : message.Title;
        std::fprintf(stderr, "%s : %s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        return EscapeResult(message.Buttons);
    }
};

std::atomic<TMessageService*> gService{nullptr};

TMessageService& CurrentService()
{
    static TConsoleMessageService console;
    TMessageService* installed = gService.load();
    return installed ? *installed : console;
}

} // namespace

QString DefaultMessageTitle(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStringLiteral("Avertissement");
    case mtError:
        return QStringLiteral("Erreur");
    case mtConfirmation:
        return QStringLiteral("Confirmation");
    case mtInformation:
        break;
    }
    return QStringLiteral("Information");
}

QString MessageLines(const QString& text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

int EscapeResult(int buttons)
{
    if (buttons & mbCancel)
        return mrCancel;
    if (buttons & mbNo)
        return mrNo;
    return mrOk;
}

int MessageDlg(const QString& text, TMsgDlgType type, int buttons, int helpContext, const QString& title)
{
    TMessage message;
    message.Text = text;
    message.Type = type;
    message.Buttons = buttons;
    message.HelpContext = helpContext;
    message.Title = title;
    return CurrentService().Show(message);
}

TMessageService* SetMessageService(TMessageService* service)
{
    return gService.exchange(service);
}

int TScriptedMessageService::Show(const TMessage& message)
{
    Messages.push_back(message);
    if (!FAnswers.empty()) {
        const int answer = FAnswers.front();
        FAnswers.pop_front();
        return answer;
    }
    if (message.Buttons & mbOK)
        return mrOk;
    if (message.Buttons & mbYes)
        return mrYes;
    if (message.Buttons & mbCancel)
        return mrCancel;
    if (message.Buttons & mbNo)
        return mrNo;
    return mrOk;
}

QStringList TScriptedMessageService::Texts() const
{
    QStringList texts;
    for (const TMessage& m : Messages)
        texts.push_back(m.Text);
    return texts;
}
