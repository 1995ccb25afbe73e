/*
 * Runs dialogs modally with Delphi-style results, or hands them to an installed hook in place of
 * exec().
 */
#include "ui/ModalRunner.h"

#include "base/MessageService.h"

#include <QDialog>

namespace {
TModalHook& Hook()
{
    // Built at first use, so a hook can be set even during static initialisation.
    static TModalHook hook;
    return hook;
}
} // namespace

int RunModal(QDialog* dialog)
{
    if (!dialog)
        return mrCancel;
    // A copy: the hook may install another one while it runs.
    if (const TModalHook hook = Hook())
        return hook(dialog);
    const int result = dialog->exec();
    if (result == QDialog::Accepted)
        return mrOk;
    if (result == QDialog::Rejected)
        return mrCancel;
    // Other codes given to done() pass through unchanged.
    return result;
}

TModalHook SetModalHook(TModalHook hook)
{
    TModalHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}
