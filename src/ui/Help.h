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

// Whether the context number has a topic of its own (the others show the contents page).
bool HasHelpTopic(int context);

// Opens (or raises) the help window at the topic of the context number. The window belongs to
// the modal dialog on the screen, if any, so that it answers at once while the dialog waits,
// and otherwise to the program's main window; a window that was not on the screen opens over
// the window it belongs to.
void ShowHelp(int context);

class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);
    void ShowTopic(int context);
    QTextBrowser* Browser() const { return FBrowser; }
    // The context number of the topic shown last.
    int Context() const { return FContext; }

    // The window the help window belongs to (it stays above it); when a modal dialog it belongs
    // to closes, the help window stays on the screen and passes to the next modal dialog or the
    // main window.
    void SetOwner(QWidget* owner);
    QWidget* Owner() const { return parentWidget(); }
    // Centres the window over the owner (over the screen without one), inside the screen's
    // free area.
    void PlaceOverOwner();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape closes the window, wherever the focus is in it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTextBrowser* FBrowser;
    int FContext = 0;
};

// The window help opened now would belong to: the modal dialog on top, else the program's
// main window (nullptr when there is none).
QWidget* HelpOwner();

// The single help window, created at its first use; nullptr before.
THelpWindow* HelpWindow();
