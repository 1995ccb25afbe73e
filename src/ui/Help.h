#pragma once
// The program's help: HTML topics compiled into the program as resources (under :/help/),
// shown in one help window at the topic of a help context number. A number without a topic
// of its own shows the contents page.
#include <QString>
#include <QWidget>

class QTextBrowser;

// The resource path of the topic of a context number, e.g. ":/help/index.html".
QString HelpTopicPath(int context);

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
