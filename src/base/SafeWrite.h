#pragma once
// How the program replaces a file (images, parameter files, palettes, preferences) without
// ever writing through a symbolic link someone else planted at the name:
//  - the name given is what gets replaced: the new content goes into a temporary file in the
//    same folder, renamed over the name once written whole, so that a link at the name is
//    itself replaced, never followed to its target;
//  - the one exception keeps a user's own links working: a chain of links all owned by this
//    user, ending at a regular file this user owns, is followed and that file is replaced
//    (its permissions kept);
//  - the folder is opened once and every step works relative to it, so a folder renamed or
//    swapped in the meantime cannot move the write elsewhere.
// WriteWholeFile (FileAccess.h) writes this way; ProbeWrite tries the same steps beforehand.
#include <QByteArray>
#include <QString>

namespace FileAccess {

// The name a write at path replaces: path itself, or the regular file at the end of a chain
// of this user's own links.
QByteArray WrittenName(const QString& path);

// Before a long computation: whether a write at path can succeed as far as the file system
// can tell (the folder is there and writable, the name fits NAME_MAX and PATH_MAX, nothing
// but a regular file or a link is there, a temporary file can be created beside it, which is
// removed at once). Empty when it can, else the reason in French ("nom de fichier trop long",
// "permission refusée", ...).
QString ProbeWrite(const QString& path);

// Removes the temporary file of the write in progress, if any. Safe in a signal handler: a
// program ended by a signal leaves no partial file behind.
void RemovePendingWrite() noexcept;

} // namespace FileAccess
