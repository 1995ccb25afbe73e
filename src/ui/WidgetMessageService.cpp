#include "ui/WidgetMessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <map>

namespace {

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

} // namespace

void InstallWidgetMessageService()
{
    static TWidgetMessageService service;
    SetMessageService(&service);
}

int TWidgetMessageService::Show(const TMessage& message)
{
    QString text = message.Text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QMessageBox box(QApplication::activeWindow());
    box.setIcon(KindIcon(message.Type));
    box.setWindowTitle(message.Title.isEmpty() ? DefaultMessageTitle(message.Type) : message.Title);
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
