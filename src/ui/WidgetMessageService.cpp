#include "ui/WidgetMessageService.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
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

// A message box wraps every text wider than about 500 pixels, which can leave a lone word on a
// line of its own. The program's texts carry their own line breaks: a line that fits the box's
// widest size stays whole.
void KeepLinesWhole(QMessageBox& box, const QString& text)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    // The box's own widest size, less its icon and margins.
    const int widestBox = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    const int room = std::max(200, widestBox - 150);
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    label->setMinimumWidth(std::min(widest + 4, room));
}

} // namespace

void InstallWidgetMessageService()
{
    static TWidgetMessageService service;
    SetMessageService(&service);
}

int TWidgetMessageService::Show(const TMessage& message)
{
    const QString text = MessageLines(message.Text);

    QMessageBox box(QApplication::activeWindow());
    box.setIcon(KindIcon(message.Type));
    box.setWindowTitle(message.Title.isEmpty() ? DefaultMessageTitle(message.Type) : message.Title);
    box.setTextFormat(Qt::PlainText); // file names and numbers are shown as they are
    box.setText(text);
    KeepLinesWhole(box, text);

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
