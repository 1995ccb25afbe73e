#pragma once
// The program's help: HTML topics compiled into the program as resources (under :/help/),
// shown in one help window at the topic of a help context number. A number without a topic
// of its own shows the contents page.
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

class QTextBrowser;

// The resource path of the page of a context number, e.g. ":/help/index.html".
QString HelpTopicPath(int context);
// The address of the topic of a context number: its page and, for a control, the place in the
// page ("qrc:/help/preferences.html#beep").
QUrl HelpTopicUrl(int context);
// Every context number that has a topic of its own, in increasing order.
QList<int> HelpContextNumbers();

// Opens (or raises) the help window at the topic of the context number.
void ShowHelp(int context);

class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);
    void ShowTopic(int context);
    QTextBrowser* Browser() const { return FBrowser; }

private:
    QTextBrowser* FBrowser;
};

// The single help window, created at its first use; nullptr before.
THelpWindow* HelpWindow();
