/*
 * Loads the catalogue into a translator owned by the application and remembers only a success, so
 * a failed call can be tried again.
 */
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

QString QtFrenchCatalogue()
{
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_fr.qm"));
}

QTranslator* InstallQtTranslations()
{
    // Becomes null when the translator is deleted, so a dangling pointer is not returned.
    static QPointer<QTranslator> installed;
    if (installed)
        return installed;
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Loaded by its file name: the session's language plays no part.
    if (!translator->load(QtFrenchCatalogue())) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return translator;
}
