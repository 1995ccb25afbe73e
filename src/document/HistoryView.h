#pragma once
// "Historique des vues": browses the recorded views with their thumbnail, time and plane
// window, lets the user edit the window and choose a view for the active document. It shows and
// edits the view history that all documents share (a plain TViewHistory, owned by the frame and
// reached by the documents through their host); the document applies the view chosen.
#include "document/ViewHistory.h"
#include "ui/HelpContexts.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QFrame;
class QLabel;
class QPainter;
class QPushButton;
class TDoubleEdit;
class TSpinButton;

class THistoryView : public QDialog {
    Q_OBJECT
public:
    explicit THistoryView(QWidget* parent = nullptr);

    static constexpr int HelpContext = hcHistoryView;
    // The preview's size, which is also the size of every thumbnail.
    static constexpr int PreviewWidth = 231, PreviewHeight = 151;

    QLabel* Label1; // "Vue n°"
    QLabel* NumberLabel;
    QLabel* TimeLabel;
    QFrame* Panel1;
    QWidget* PaintBox; // the preview
    TSpinButton* SpinButton1;
    TDoubleEdit* TopEdit;
    TDoubleEdit* LeftEdit;
    TDoubleEdit* RightEdit;
    TDoubleEdit* BottomEdit;
    QPushButton* HelpBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    TViewHistory& History() { return *FHistory; }
    const TViewHistory& History() const { return *FHistory; }
    // The history shown: the frame's; null: a history of the dialog's own program run without
    // a frame (StandaloneHistory). Shows nothing until the dialog opens again.
    void SetHistory(TViewHistory* history);
    static TViewHistory& StandaloneHistory();
    // The entry shown (nullptr while the history is empty) and its index.
    const TViewEntry* Shown() const;
    int ShownIndex() const { return FShownIndex; }

    // ---- The dialog -------------------------------------------------------------------------
    // Opens on the current view, runs modally, applies the close rule; returns mrOk or mrCancel.
    int Execute();
    // Shows the entry at FShownIndex: thumbnail, window in the edit boxes, number and time.
    void ShowView();
    // The window the four edit boxes hold. A bound whose text is still the one written for the
    // shown view is that view's bound itself, not its 15-digit text: going back to a view
    // gives the very same window, however deep the view.
    TPlaneWindow EditedWindow() const;
    // For a deep view (one recorded with every digit): the window the four boxes hold, with
    // every digit typed (the view's own while the texts are the ones written); null for an
    // ordinary view or texts that are not reals.
    std::shared_ptr<const TPreciseWindow> EditedPreciseWindow() const;

    void FormActivate();
    void FormClose();
    void SpinButton1UpClick();
    void SpinButton1DownClick();
    void HelpBtnClick();

    // OK: the four bounds must be reals and make a window with extent on both axes; otherwise
    // the user is told and the dialog stays open.
    void accept() override;

private:
    void PaintBoxPaint(QPainter& painter);

    TViewHistory* FHistory = &StandaloneHistory();
    int FShownIndex = -1;
};

// The time of day (days fraction) in the locale's long time format, without a time zone.
QString LongTimeText(TDateTime time);

// The history dialog of the running program, created at start-up.
extern QPointer<THistoryView> HistoryView;
// The history dialog; created (without a parent) at its first use when start-up has not made it.
THistoryView* HistoryViewForm();
