#pragma once
// The message service of the tests: records every message and answers from a queue (default
// answer when empty: the first button of mrOk, mrYes, mrCancel that the message offers).
#include "base/MessageService.h"

#include <QStringList>
#include <deque>
#include <vector>

class TScriptedMessageService : public TMessageService {
public:
    int Show(const TMessage& message) override;
    void Answer(int modalResult) { FAnswers.push_back(modalResult); }
    std::vector<TMessage> Messages;
    QStringList Texts() const;
    void Clear()
    {
        Messages.clear();
        FAnswers.clear();
    }

private:
    std::deque<int> FAnswers;
};
