/*
 * Holds the short French usage text, one line per form of the command, ending with a newline.
 */
#include "app/UsageText.h"

QString UsageText()
{
    return QStringLiteral("Utilisation : quorbit [--new-window] [FICHIER.qbx...]\n"
                          "              quorbit --render FICHIER.qbx --output IMAGE [options]\n"
                          "              quorbit --help | -h | --version\n"
                          "Toutes les options : quorbit --help\n");
}
