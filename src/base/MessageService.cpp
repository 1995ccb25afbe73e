/*
 * Turns a message request into a modal result. MessageDlg packs its arguments into a TMessage and
 * hands it to the service in gService, or to the console fallback while that pointer is null. The
 * fallback waits for no answer: it prints the text and derives the result from the buttons
 * offered.
 */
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

// Not owned: nothing here deletes the service, so whoever installs one keeps it alive until it is
// replaced.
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
    // The pair must go first; otherwise "\r\n" would turn into two line breaks.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

int EscapeResult(int buttons)
{
    // Buttons is a bit mask: Yes with No (1 | 2 = 3) gives mrNo, while Yes alone falls through to
    // mrOk, not mrYes.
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
