#include "ui/FileDialogs.h"

#include "base/MessageService.h"
#include "base/Prefs.h"
#include "ui/Help.h"
#include "ui/HelpKey.h"
#include "ui/ModalRunner.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

QLineEdit* FileNameEdit(const QFileDialog* dialog)
{
    return dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
}

void PrepareFileDialog(QFileDialog* dialog, int helpContext)
{
    if (!dialog)
        return;
    // Accepting with Enter while the completion list is shown leaves the list on the screen.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
        if (QLineEdit* edit = FileNameEdit(dialog)) {
            if (QCompleter* completer = edit->completer(); completer && completer->popup())
                completer->popup()->hide();
        }
    });
    if (helpContext == 0)
        return;
    // F1 in the dialog opens the same topic as its button.
    SetHelpContext(dialog, helpContext);
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!buttons || buttons->button(QDialogButtonBox::Help))
        return;
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    help->setText(QStringLiteral("&Aide"));
    help->setAutoDefault(false);
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, dialog,
                     [helpContext] { ShowHelp(helpContext); });
}

int RunFileDialog(QFileDialog* dialog)
{
    if (!PrefLastFolder.isEmpty() && QFileInfo(PrefLastFolder).isDir())
        dialog->setDirectory(PrefLastFolder);
    const int result = RunModal(dialog);
    if (result == mrOk) {
        const QStringList files = dialog->selectedFiles();
        if (!files.isEmpty())
            PrefLastFolder = QFileInfo(files.first()).absolutePath();
    }
    return result;
}

void ClearFileName(QFileDialog* dialog)
{
    if (!dialog)
        return;
    // An empty name through the dialog itself first (it keeps its own idea of the selection),
    // then the box and the lists, which selectFile() leaves as they were.
    dialog->selectFile(QString());
    if (QLineEdit* edit = FileNameEdit(dialog))
        edit->setText(QString()); // (clear() would leave the old name in its undo history)
    for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
        if (view->objectName() == QLatin1String("listView") ||
            view->objectName() == QLatin1String("treeView"))
            view->clearSelection();
    }
}
