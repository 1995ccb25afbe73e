// Qt's own dialogs as the program shows them: their texts in French once Qt's French catalogue
// is installed (skipped where it is missing), and the file dialogs' name box and completion
// list.
#include "common/TestEnvironment.h"
#include "ui/FileDialogs.h"
#include "ui/Translations.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A caption as the user reads it: no mnemonic, no shortcut after a tab.
QString Plain(QString text)
{
    text = text.section(QLatin1Char('\t'), 0, 0);
    return text.remove(QLatin1Char('&'));
}

TEST(QtFrench, DialogsAndEditMenusSpeakFrench)
{
    if (!QFile::exists(QtFrenchCatalogue()))
        GTEST_SKIP() << "Qt's French catalogue is not installed (" << QtFrenchCatalogue().toStdString()
                     << "): Debian package qt6-translations-l10n";
    QTranslator* translator = InstallQtTranslations();
    ASSERT_NE(translator, nullptr);
    EXPECT_EQ(InstallQtTranslations(), translator); // once

    {
        QLineEdit edit;
        edit.setText(QStringLiteral("texte"));
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList captions;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                captions << Plain(a->text());
        EXPECT_EQ(captions, (QStringList{"Annuler", "Rétablir", "Couper", "Copier", "Coller", "Supprimer",
                                         "Tout sélectionner"}));

        QFileDialog dialog(nullptr, QStringLiteral("Ouvrir"), testenv::NewTempDir());
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        auto* name = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
        auto* look = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_TRUE(name && look && buttons);
        EXPECT_EQ(Plain(name->text()), QStringLiteral("Nom de fichier :"));
        EXPECT_EQ(Plain(look->text()), QStringLiteral("Voir dans :"));
        EXPECT_EQ(Plain(buttons->button(QDialogButtonBox::Open)->text()), QStringLiteral("Ouvrir"));
        EXPECT_EQ(Plain(buttons->button(QDialogButtonBox::Cancel)->text()), QStringLiteral("Annuler"));
    }

    // The other tests read Qt's texts as they come.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

TEST(FileDialogs, NameIsClearedAndTheCompletionListClosesWithTheDialog)
{
    QFileDialog dialog(nullptr, QStringLiteral("Ouvrir"), testenv::NewTempDir());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    PrepareFileDialog(&dialog, 0);
    EXPECT_EQ(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help), nullptr);
    QLineEdit* edit = FileNameEdit(&dialog);
    ASSERT_NE(edit, nullptr);

    dialog.show();
    edit->setFocus();
    edit->insert(QStringLiteral("\"Spirale.qbx\" \"Feu.qbx\""));
    EXPECT_TRUE(edit->isUndoAvailable());
    ClearFileName(&dialog);
    EXPECT_EQ(edit->text(), QString());
    EXPECT_FALSE(edit->isUndoAvailable()); // the old names cannot come back through "Annuler"

    ASSERT_NE(edit->completer(), nullptr);
    QAbstractItemView* popup = edit->completer()->popup();
    popup->show();
    ASSERT_TRUE(popup->isVisible());
    dialog.reject(); // closing either way: accept() would first check the name
    EXPECT_FALSE(popup->isVisible());
}

} // namespace
