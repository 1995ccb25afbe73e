/*
 * Adds keyboard shortcuts to a set of menu actions from one fixed table. AssignKeys first notes
 * the keys already in use, then goes through the table row by row, finds the matching actions by
 * comparing captions through KeyCaption, and changes them in place. The caption is the only link
 * between a row and its action, so the text here and in the menu code has to agree.
 */
#include "document/KeyTable.h"

#include <QAction>
#include <QSet>

const QList<TKeyBinding>& KeyTable()
{
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid. Row order counts: a key listed twice goes to the first row whose action is
    // found. Keypad plus and minus are listed apart because Qt treats them as different keys from
    // the main ones.
    static const QList<TKeyBinding> table{
        {QStringLiteral("Paramètres par défaut"), {QKeySequence(Qt::CTRL | Qt::Key_N)}},
        {QStringLiteral("Enregistrer les paramètres sous..."), {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {QStringLiteral("Imprimer..."), {QKeySequence(Qt::CTRL | Qt::Key_P)}},
        {QStringLiteral("Quitter"), {QKeySequence(Qt::CTRL | Qt::Key_Q)}},
        {QStringLiteral("Fermer"), {QKeySequence(Qt::CTRL | Qt::Key_W)}},
        {QStringLiteral("Lancer/arrêter le calcul"), {QKeySequence(Qt::Key_Space)}},
        {QStringLiteral("Pause/Reprise"), {QKeySequence(Qt::Key_Pause)}},
        {QStringLiteral("Vue précédente"),
         {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::CTRL | Qt::Key_Z)}},
        {QStringLiteral("Vue suivante"), {QKeySequence(Qt::ALT | Qt::Key_Right)}},
        {QStringLiteral("Zoom avant"),
         {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)}},
        {QStringLiteral("Zoom arrière"),
         {QKeySequence(Qt::Key_Minus), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)}},
        {QStringLiteral("Vers la gauche"), {QKeySequence(Qt::Key_Left)}},
        {QStringLiteral("Vers la droite"), {QKeySequence(Qt::Key_Right)}},
        {QStringLiteral("Vers le haut"), {QKeySequence(Qt::Key_Up)}},
        {QStringLiteral("Vers le bas"), {QKeySequence(Qt::Key_Down)}},
        {QStringLiteral("Plein écran"), {QKeySequence(Qt::Key_F11)}},
    };
    return table;
}

QString KeyCaption(const QAction& action)
{
    QString text = action.text();
    if (const int tab = text.indexOf(QLatin1Char('\t')); tab >= 0)
        text.truncate(tab);
    QString caption;
    for (int i = 0; i < text.size(); ++i) {
        // A lone '&' at the very end has nothing to mark and is kept. "Son && Image" gives "Son &
        // Image", since the second '&' is added as an ordinary character.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i; // "&x" is x, "&&" is '&'
        caption += text[i];
    }
    return caption;
}

QStringList AssignKeys(const QList<QAction*>& actions)
{
    // Filled from all the actions before any key is given out, so an existing shortcut wins
    // whatever the order of the list. It also makes a second call with the same actions harmless:
    // their keys are already taken and nothing is added twice.
    QSet<QKeySequence> taken;
    for (const QAction* action : actions)
        for (const QKeySequence& key : action->shortcuts())
            taken.insert(key);
    QStringList missing;
    for (const TKeyBinding& binding : KeyTable()) {
        bool found = false;
        for (QAction* action : actions) {
            if (KeyCaption(*action) != binding.Caption)
                continue;
            found = true;
            QList<QKeySequence> keys = action->shortcuts();
            for (const QKeySequence& key : binding.Keys)
                if (!taken.contains(key) && !keys.contains(key))
                    keys.append(key);
            action->setShortcuts(keys);
        }
        // The row's keys are marked as taken only after all the actions have been seen, so several
        // actions with the same caption each get them.
        if (found)
            for (const QKeySequence& key : binding.Keys)
                taken.insert(key);
        else
            missing.append(binding.Caption);
    }
    return missing;
}
