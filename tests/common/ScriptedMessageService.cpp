/*
 * Stands in for the user: each message is recorded, then answered from the queue or by a default.
 */
#include "ScriptedMessageService.h"

int TScriptedMessageService::Show(const TMessage& message)
{
    Messages.push_back(message);
    // A queued answer is returned even if the message lacks that button.
    if (!FAnswers.empty()) {
        const int answer = FAnswers.front();
        FAnswers.pop_front();
        return answer;
    }
    if (message.Buttons & mbOK)
        return mrOk;
    if (message.Buttons & mbYes)
        return mrYes;
    // Cancel wins over No.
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
