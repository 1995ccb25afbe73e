#include "Printers.h"
#include "common/TestEnvironment.h"
#include "ui/ModalRunner.h"
#include "ui/WidgetMessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the first modal widget that appears; a guard ends the dialog if `act` left it
// open, so that a failing test cannot hang.
void WhenModalShows(std::function<void(QWidget*)> act)
{
    // On the heap because the function returns before the dialog exists; the timer outlives the
    // call and deletes itself once it has fired for good.
    auto* poll = new QTimer;
    poll->setInterval(10);
    // The counter lives in the mutable lambda. At 10 ms a tick, 500 empty ticks give up after
    // about five seconds, and `act` is then not called.
    QObject::connect(poll, &QTimer::timeout, [poll, act, tries = 0]() mutable {
        QWidget* w = QApplication::activeModalWidget();
        if (!w && ++tries < 500)
            return;
        // Stopped before `act` runs, so that events processed inside it cannot fire the poll again
        // and call it twice.
        poll->stop();
        poll->deleteLater();
        if (!w)
            return;
        act(w);
        // With `w` as context the guard is dropped if the dialog is destroyed within the two
        // seconds.
        QTimer::singleShot(2000, w, [w] {
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                d->done(0);
        });
    });
    poll->start();
}

QAbstractButton* ButtonWithText(QMessageBox* box, const QString& text)
{
    // The comparison is exact, mnemonic ampersand included: "&Non" matches, "Non" gives nullptr.
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

TEST(MessageService, ScriptedServiceRecordsAndAnswers)
{
    // The recorder is shared through testenv, and the count of five below holds only if it starts
    // empty.
    TScriptedMessageService& messages = testenv::Messages();
    messages.Answer(mrNo);
    EXPECT_EQ(MessageDlg(QStringLiteral("Fermer ?"), mtConfirmation, mbYes | mbNo | mbCancel, 42), mrNo);
    // With no answer queued: the first of OK, Yes, Cancel offered (No alone gives No).
    EXPECT_EQ(MessageDlg(QStringLiteral("a"), mtWarning, mbOK | mbCancel), mrOk);
    EXPECT_EQ(MessageDlg(QStringLiteral("b"), mtConfirmation, mbNo | mbYes), mrYes);
    // The order of preference decides, not the order of the flags: Cancel is in the list and No is
    // not, so Cancel wins.
    EXPECT_EQ(MessageDlg(QStringLiteral("c"), mtConfirmation, mbNo | mbCancel), mrCancel);
    EXPECT_EQ(MessageDlg(QStringLiteral("d"), mtError, mbNo, 0, QStringLiteral("Titre")), mrNo);

    ASSERT_EQ(messages.Messages.size(), 5u);
    const TMessage& first = messages.Messages[0];
    EXPECT_EQ(first.Text, QStringLiteral("Fermer ?"));
    EXPECT_EQ(first.Type, mtConfirmation);
    EXPECT_EQ(first.Buttons, mbYes | mbNo | mbCancel);
    EXPECT_EQ(first.HelpContext, 42);
    EXPECT_EQ(messages.Messages[4].Title, QStringLiteral("Titre"));
    EXPECT_EQ(messages.Texts(), (QStringList{QStringLiteral("Fermer ?"), QStringLiteral("a"),
                                             QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
}

TEST(MessageService, InstallingReturnsThePreviousService)
{
    TScriptedMessageService other;
    other.Answer(mrCancel);
    TMessageService* previous = SetMessageService(&other);
    EXPECT_EQ(previous, &testenv::Messages());
    EXPECT_EQ(MessageDlg(QStringLiteral("x"), mtInformation, mbOK | mbCancel), mrCancel);
    // Put back before `other` goes out of scope, since the service is installed by pointer.
    EXPECT_EQ(SetMessageService(previous), &other);
    EXPECT_EQ(other.Texts(), QStringList{QStringLiteral("x")});
    EXPECT_TRUE(testenv::Messages().Messages.empty());
}

TEST(MessageService, WidgetBoxShowsFrenchTextsAndReturnsTheAnswer)
{
    TWidgetMessageService widgets;
    TMessage m;
    // The \r must come out as a line feed, while the <b> tags must stay in the text as they are.
    m.Text = QStringLiteral("Ne peut écrire dans <b>x</b>\rRéessayer ?");
    m.Type = mtWarning;
    m.Buttons = mbYes | mbNo | mbCancel;
    QString title, text;
    QStringList captions;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Capturing locals by reference works because Show blocks until the box closes, so they are
    // still alive when the callback runs.
    WhenModalShows([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // A failed ASSERT leaves just this lambda; the two-second guard then closes the box and
        // lets Show return.
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            captions << b->text();
        ButtonWithText(box, QStringLiteral("&Non"))->click();
    });
    EXPECT_EQ(widgets.Show(m), mrNo);
    EXPECT_EQ(title, QStringLiteral("Avertissement"));
    EXPECT_EQ(text, QStringLiteral("Ne peut écrire dans <b>x</b>\nRéessayer ?"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    // Sorted so that the check does not depend on the order in which the box lists its buttons.
    captions.sort();
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("&Non"), QStringLiteral("&Oui"), QStringLiteral("Annuler")}));
}

TEST(MessageService, WidgetBoxKeepsLinesThatFitWhole)
{
    // The box breaks every text wider than its usual width, which left "bits." alone on a line.
    TWidgetMessageService widgets;
    TMessage m;
    m.Text = QStringLiteral("Pour accelerer les calculs, vous pouvez passer en mode virgule fixe 32 bits.\r\r"
                            "Voulez vous faire ce changement ?");
    m.Type = mtConfirmation;
    m.Buttons = mbYes | mbNo;
    int labelWidth = 0, lineWidth = 0;
    WhenModalShows([&](QWidget* w) {
        // Qt's own object name for the text label inside a QMessageBox.
        auto* label = w->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        labelWidth = label->contentsRect().width();
        // Measured in the label's own font, so the comparison holds whatever font the platform
        // picks.
        lineWidth = label->fontMetrics().horizontalAdvance(
            QStringLiteral("Pour accelerer les calculs, vous pouvez passer en mode virgule fixe 32 bits."));
        // The answer does not matter here; the box is closed as soon as both widths are taken.
        qobject_cast<QDialog*>(w)->done(0);
    });
    widgets.Show(m);
    EXPECT_GE(labelWidth, lineWidth);
}

TEST(MessageService, WidgetBoxTitlesAndEscape)
{
    // Escape answers Cancel where it is offered, No for a Yes/No box, and OK when that is the sole
    // button.
    const struct {
        TMsgDlgType Type;
        int Buttons;
        const char* Title; // given title, or nullptr for the kind's own
        const char* Shown;
        QMessageBox::Icon Icon;
        int Escape; // the answer when the user presses Escape
    } cases[] = {
        {mtConfirmation, mbYes | mbNo | mbCancel, nullptr, "Confirmation", QMessageBox::Question, mrCancel},
        {mtConfirmation, mbYes | mbNo, nullptr, "Confirmation", QMessageBox::Question, mrNo},
        {mtError, mbOK, nullptr, "Erreur", QMessageBox::Critical, mrOk},
        {mtInformation, mbOK | mbCancel, nullptr, "Information", QMessageBox::Information, mrCancel},
        {mtWarning, mbOK, "Quorbit", "Quorbit", QMessageBox::Warning, mrOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shown);
        TWidgetMessageService widgets;
        TMessage m;
        m.Text = QStringLiteral("Texte");
        m.Type = c.Type;
        m.Buttons = c.Buttons;
        // A null title asks for the kind's own, as mtError gives "Erreur"; a given one is shown
        // unchanged.
        m.Title = c.Title ? QString::fromLatin1(c.Title) : QString();
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        WhenModalShows([&](QWidget* w) {
            title = w->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(w))
                icon = box->icon();
            // Sent straight to the box, so the test does not depend on which button has the focus.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(w, &esc);
        });
        EXPECT_EQ(widgets.Show(m), c.Escape);
        EXPECT_EQ(title, QString::fromLatin1(c.Shown));
        EXPECT_EQ(icon, c.Icon);
    }
}

TEST(ModalRunner, HookReplacesTheDialogAndReturnsThePrevious)
{
    QDialog dialog;
    QDialog* seen = nullptr;
    TModalHook previous = SetModalHook([&](QDialog* d) {
        seen = d;
        return int(mrOk);
    });
    ASSERT_TRUE(previous); // the test environment's own hook
    EXPECT_EQ(RunModal(&dialog), mrOk);
    EXPECT_EQ(seen, &dialog);
    // The hook answered in place of the dialog, which was never shown.
    EXPECT_FALSE(dialog.isVisible());
    // Putting the old hook back returns the one set above, which shows that the setter hands over
    // in both directions.
    const TModalHook mine = SetModalHook(previous);
    ASSERT_TRUE(mine);
    // The environment's hook is in force again and answers mrCancel.
    EXPECT_EQ(RunModal(&dialog), mrCancel);
    EXPECT_EQ(RunModal(nullptr), mrCancel);
}

TEST(ModalRunner, RealRunnerMapsTheDialogResult)
{
    const struct {
        const char* Name;
        std::function<void(QDialog*)> Close;
        int Result;
    } cases[] = {
        {"accept", [](QDialog* d) { d->accept(); }, mrOk},
        {"reject", [](QDialog* d) { d->reject(); }, mrCancel},
        {"escape",
         [](QDialog* d) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(d, &esc);
         },
         mrCancel},
        {"done(mrYes)", [](QDialog* d) { d->done(mrYes); }, mrYes},
    };
    // An empty hook makes RunModal really run the dialog, which WhenModalShows needs in order to
    // find a modal widget.
    SetModalHook(TModalHook());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QDialog dialog;
        // Armed before RunModal, which does not return until the dialog is closed.
        WhenModalShows([&](QWidget* w) { c.Close(qobject_cast<QDialog*>(w)); });
        EXPECT_EQ(RunModal(&dialog), c.Result);
    }
}

} // namespace
