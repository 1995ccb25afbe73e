#pragma once
// F1 on the focused control opens the help at the nearest help context:
//
//   SetHelpContext(widget, hcPreferences);   // a window, a dialog or a single control
//   InstallHelpKey();                        // once, for the whole program (idempotent)
//
// On F1 the handler starts at the focused widget (the one the key goes to), walks up through
// its parents, across windows too (a dialog's parent is the frame), to the first widget whose
// help context has a topic of its own, and calls ShowHelp with it; with none found it shows
// the contents page. Controls that the keyboard never reaches (value labels, selectable or not;
// speed buttons) answer instead when they are under the mouse and carry a context of their own
// (or their container does, below the window). F1 is taken before any shortcut, so it works the same in
// the frame, in its documents, in modal dialogs and in open menus.
//
// A dialog's "&Aide" button calls ShowHelp(context) itself; giving the button its own context
// with SetHelpContext only matters for F1 while the button has the focus.
class QWidget;

// The widget property that holds a help context.
inline constexpr const char* HelpContextProperty = "HelpContext";

// Gives the widget a help context (0 removes it); it is kept in the widget's "HelpContext"
// property (HelpContextProperty).
void SetHelpContext(QWidget* widget, int context);
// The widget's own help context, 0 when it has none.
int OwnHelpContext(const QWidget* widget);
// The first help context with a topic of its own from the widget up through its parents; 0
// when none has one.
int HelpContextOf(const QWidget* widget);
// The context F1 would open for a key going to receiver (nullptr: the focused widget of the
// program), as above; hcContents when nothing has one.
int CurrentHelpContext(const QWidget* receiver = nullptr);

// Installs the application-wide F1 handler (once; later calls do nothing).
void InstallHelpKey();
