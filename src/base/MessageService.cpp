#include "base/MessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <atomic>
#include <map>

namespace {

std::atomic<TMessageService*> gService{nullptr};

TMessageService& CurrentService()
{
    static TWidgetMessageService widgets;
    TMessageService* installed = gService.load();
    return installed ? *installed : widgets;
}

QString DefaultTitle(TMsgDlgType type)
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

QMessageBox::Icon KindIcon(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtInformation:
        break;
    }
    return QMessageBox::Information;
}

// The answer when the box is closed without a button: Cancel, else No, else OK.
int EscapeResult(int buttons)
{
    if (buttons & mbCancel)
        return mrCancel;
    if (buttons & mbNo)
        return mrNo;
    return mrOk;
}

} // namespace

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

int TWidgetMessageService::Show(const TMessage& message)
{
    QString text = message.Text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QMessageBox box(QApplication::activeWindow());
    box.setIcon(KindIcon(message.Type));
    box.setWindowTitle(message.Title.isEmpty() ? DefaultTitle(message.Type) : message.Title);
    box.setTextFormat(Qt::PlainText); // file names and numbers are shown as they are
    box.setText(text);

    const int buttons = (message.Buttons & (mbYes | mbNo | mbOK | mbCancel)) ? message.Buttons : int(mbOK);
    struct ButtonDef {
        TMsgDlgBtn Button;
        const char* Caption;
        QMessageBox::ButtonRole Role;
        TModalResult Result;
    };
    static const ButtonDef defs[] = {
        {mbYes, "&Oui", QMessageBox::YesRole, mrYes},
        {mbNo, "&Non", QMessageBox::NoRole, mrNo},
        {mbOK, "OK", QMessageBox::AcceptRole, mrOk},
        {mbCancel, "Annuler", QMessageBox::RejectRole, mrCancel},
    };
    std::map<QAbstractButton*, int> results;
    QPushButton* first = nullptr;
    QPushButton* escape = nullptr;
    const int escapeResult = EscapeResult(buttons);
    for (const ButtonDef& def : defs) {
        if (!(buttons & def.Button))
            continue;
        QPushButton* b = box.addButton(QString::fromUtf8(def.Caption), def.Role);
        results[b] = def.Result;
        if (!first)
            first = b;
        if (def.Result == escapeResult)
            escape = b;
    }
    box.setDefaultButton(first);
    box.setEscapeButton(escape);
    box.exec();
    const auto it = results.find(box.clickedButton());
    return it != results.end() ? it->second : escapeResult;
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
