// The document's menus: "&Fichier", "&Edition", "&Calcul", "&Image" and the pop-up menu, with
// what each item runs.
#include "base/FileAccess.h"
#include "base/MessageService.h"
#include "base/NumberText.h"
#include "base/Prefs.h"
#include "document/ChangePlan.h"
#include "document/ColorCycle.h"
#include "document/Computation.h"
#include "document/ComputationController.h"
#include "document/DeepView.h"
#include "document/DocumentColors.h"
#include "document/DocumentHost.h"
#include "document/HistoryView.h"
#include "document/Kestrova.h"
#include "document/ParamDialog2.h"
#include "document/ParamFile.h"
#include "document/ViewGeometry.h"
#include "document/ZoomDialog.h"
#include "engine/ArithmeticChoice.h"
#include "engine/BitmapRanged.h"
#include "engine/CalculatorThread.h"
#include "engine/ImageDrawing.h"
#include "ui/FileDialogs.h"
#include "ui/HelpContexts.h"
#include "ui/ModalRunner.h"
#include "ui/PaintBoxRanged.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <algorithm>

namespace {

// The menu owns the action it returns, so the caller keeps a plain pointer and never deletes it.
// An item that needs to start greyed but has no key passes {} as its shortcut, which is empty and
// sets nothing.
QAction* AddItem(QMenu* menu, const QString& caption, const QKeySequence& shortcut = QKeySequence(),
                 bool enabled = true)
{
    QAction* action = menu->addAction(caption);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    action->setEnabled(enabled);
    return action;
}

} // namespace

// Meant to run once for each document, since a second call would build a second set of menus and
// connections. The items are created first and connected at the end, because connect needs actions
// that already exist. FExplorer has to be set before this runs, as the pop-up menu takes it as
// event filter here. The handlers read FHost and FColorCycler when an item is chosen, not when it
// is connected, so the host may be set later.
void TKestrova::CreateMenus()
{
    Fichier = new QMenu(QStringLiteral("&Fichier"), this);
    // The captions are also lookup keys: AssignKeys compares them, case included, with the rows of
    // KeyTable. This item has no shortcut here and gets Ctrl+N from its row. Rewording a caption
    // on one side only costs the item its key.
    Paramtrespardfaut2 = AddItem(Fichier, QStringLiteral("Paramètres par défaut"));
    Nouvellefentre1 = AddItem(Fichier, QStringLiteral("Ouvrir..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    Fichier->addSeparator(); // N1
    Enregistrerlesparamtressous1 = AddItem(Fichier, QStringLiteral("Enregistrer les paramètres sous..."));
    Enregistrerlimagesous1 = AddItem(Fichier, QStringLiteral("Enregistrer l'image sous..."));
    Fichier->addSeparator(); // N8
    Prferences1 = AddItem(Fichier, QStringLiteral("Préferences..."));
    Miseenpage1 = AddItem(Fichier, QStringLiteral("Mise en page..."), {}, false);
    Configurerlimpression1 = AddItem(Fichier, QStringLiteral("Configurer l'impression..."));
    Imprimer1 = AddItem(Fichier, QStringLiteral("Imprimer..."), {}, false);
    Fichier->addSeparator(); // N9
    // Alt+F4 stays the first shortcut, and so the one the menu shows; KeyTable's Ctrl+Q is
    // appended after it.
    Quitter1 = AddItem(Fichier, QStringLiteral("Quitter"), QKeySequence(Qt::ALT | Qt::Key_F4));

    Edition1 = new QMenu(QStringLiteral("&Edition"), this);
    Copier1 = AddItem(Edition1, QStringLiteral("Copier l'image"), QKeySequence(Qt::CTRL | Qt::Key_C));
    Dupliquerfentre1 =
        AddItem(Edition1, QStringLiteral("Dupliquer fenêtre"), QKeySequence(Qt::CTRL | Qt::Key_D));

    Calculer1 = new QMenu(QStringLiteral("&Calcul"), this);
    Lancerlecalcul1 = AddItem(Calculer1, QStringLiteral("Lancer/arrêter le calcul"));
    Pause1 = AddItem(Calculer1, QStringLiteral("Pause/Reprise"));
    Aperuavantcalcul1 = AddItem(Calculer1, QStringLiteral("Aperçu avant calcul"));
    // Qt flips the check mark before it emits triggered, so aperu1Click already finds the new
    // state when it runs.
    Aperuavantcalcul1->setCheckable(true);
    Priorit1 = Calculer1->addMenu(QStringLiteral("Priorité"));
    Priorit1->setEnabled(false);
    PriorityGroup = new QActionGroup(this);
    PriorityGroup->setExclusive(true);
    // Each row holds the address of a member pointer, so the loop can create the action and store
    // it in the right member: the first row fills Tchedefond1 with the item that passes tpIdle.
    // The captions are plain char strings with accents, hence fromUtf8 in the loop.
    const struct {
        QAction** item;
        const char* caption;
        TThreadPriority level;
    } priorities[] = {{&Tchedefond1, "Tâche de fond", tpIdle},
                      {&Basse1, "Basse", tpLowest},
                      {&Normale1, "Normale", tpNormal},
                      {&Haute1, "Haute", tpHighest},
                      {&Absolue1, "Absolue", tpTimeCritical}};
    for (const auto& p : priorities) {
        QAction* item = AddItem(Priorit1, QString::fromUtf8(p.caption));
        item->setCheckable(true);
        PriorityGroup->addAction(item);
        // Copied to a local int so the lambda holds the value itself. A reference to p would
        // dangle once this function returns, as the array is local.
        const int level = p.level;
        // Qt emits triggered for a user's choice, and also when the item already checked is chosen
        // again, so SetPriorityItem can be called with the level already in force.
        connect(item, &QAction::triggered, this, [this, level] { SetPriorityItem(level); });
        *p.item = item;
    }
    // Has to follow the loop, which is what sets Normale1. setChecked emits toggled but not
    // triggered, so marking the default does not call SetPriorityItem.
    Normale1->setChecked(true);
    Calculer1->addSeparator(); // N2
    ParamtresCalcul = AddItem(Calculer1, QStringLiteral("Options..."), QKeySequence(Qt::Key_F6));
    // Greyed at first. ShowStatistics checks FComputing itself as well, so the item's state is not
    // the only guard.
    Statistiques1 = AddItem(Calculer1, QStringLiteral("Statistiques..."), QKeySequence(Qt::Key_F9), false);

    Vue1 = new QMenu(QStringLiteral("&Image"), this);
    Zoom1 = Vue1->addMenu(QStringLiteral("Zoom"));
    Zoom111 = AddItem(Zoom1, QStringLiteral("Zoom 1:1"), {}, false);
    Nondforme1 = AddItem(Zoom1, QStringLiteral("Sans déformation"), {}, false);
    Nondforme1->setStatusTip(QStringLiteral("Ne déforme pas l'image"));
    Nondforme1->setToolTip(QStringLiteral("Ne déforme pas l'image"));
    Slectionner1 = AddItem(Vue1, QStringLiteral("Sélectionner vue..."), QKeySequence(Qt::Key_F8), false);
    Couleurs1 = AddItem(Vue1, QStringLiteral("Couleurs..."), QKeySequence(Qt::Key_F5));
    Cycledescouleurs1 = AddItem(Vue1, QStringLiteral("Cycle des couleurs"), QKeySequence(Qt::Key_F7), false);
    // The cycler is given the menu item, so the item has to be created before it.
    FColorCycler = new TColorCycler(*this, Cycledescouleurs1);
    CreateExploringItems();

    PopupMenu1 = new QMenu(this);
    Copierlimage1 = AddItem(PopupMenu1, QStringLiteral("Copier l'image"), QKeySequence(Qt::CTRL | Qt::Key_C));
    PopupMenu1->addSeparator(); // N6
    LancerArrter1 = AddItem(PopupMenu1, QStringLiteral("Lancer/Arrêter"));
    PauseUnpause1 = AddItem(PopupMenu1, QStringLiteral("Pause/Unpause"));
    // The menu opens on the first right press (on X11), so the second press of a right
    // double-click reaches the menu: the explorer takes it there.
    PopupMenu1->installEventFilter(FExplorer);

    // Frame commands.
    connect(Paramtrespardfaut2, &QAction::triggered, this, [this] {
        // The frame commands are only passed on: a document without a host ignores them, and the
        // items do nothing.
        if (FHost)
            FHost->DefaultParamsCommand();
    });
    connect(Nouvellefentre1, &QAction::triggered, this, [this] {
        if (FHost)
            FHost->OpenParamFileCommand();
    });
    connect(Prferences1, &QAction::triggered, this, [this] {
        if (FHost)
            FHost->PreferencesCommand();
    });
    connect(Quitter1, &QAction::triggered, this, [this] {
        if (FHost)
            FHost->QuitCommand();
    });
    connect(Dupliquerfentre1, &QAction::triggered, this, [this] {
        if (FHost)
            FHost->DuplicateCommand();
    });
    // The document's own commands.
    connect(Enregistrerlesparamtressous1, &QAction::triggered, this,
            [this] { Enregistrerlesparamtressous1Click(); });
    connect(Enregistrerlimagesous1, &QAction::triggered, this, [this] { Enregistrerlimagesous1Click(); });
    // PageSetup returns whether it was confirmed; the menu has no use for the result, and the
    // lambda drops it. Having this as the connection's context also ends the connection when the
    // document is destroyed.
    connect(Miseenpage1, &QAction::triggered, this, [this] { PageSetup(); });
    connect(Configurerlimpression1, &QAction::triggered, this, [this] { Configurerlimpression1Click(); });
    connect(Imprimer1, &QAction::triggered, this, [this] { Imprimer1Click(); });
    connect(Statistiques1, &QAction::triggered, this, [this] { ShowStatistics(); });
    connect(Copier1, &QAction::triggered, this, [this] { Copier1Click(); });
    connect(Copierlimage1, &QAction::triggered, this, [this] { Copier1Click(); });
    connect(Lancerlecalcul1, &QAction::triggered, this, [this] { Compute(); });
    // The pop-up items call the same methods as their menu bar twins, so a change in Compute,
    // PauseResume or Copier1Click reaches both places.
    connect(LancerArrter1, &QAction::triggered, this, [this] { Compute(); });
    connect(Pause1, &QAction::triggered, this, [this] { PauseResume(); });
    connect(PauseUnpause1, &QAction::triggered, this, [this] { PauseResume(); });
    connect(Aperuavantcalcul1, &QAction::triggered, this, [this] { aperu1Click(); });
    connect(ParamtresCalcul, &QAction::triggered, this, [this] { EditOptions(); });
    connect(Zoom111, &QAction::triggered, this, [this] { zoom11Click(); });
    connect(Nondforme1, &QAction::triggered, this, [this] { SansDeformationClick(); });
    connect(Slectionner1, &QAction::triggered, this, [this] { ShowHistory(); });
    connect(Couleurs1, &QAction::triggered, this, [this] { ShowColors(); });
    connect(Cycledescouleurs1, &QAction::triggered, this, [this] { FColorCycler->Toggle(); });
}
