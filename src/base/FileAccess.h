#pragma once
// The one way the program reads its own text files (parameter files, palettes, preferences):
//  - only a regular file is read (a symbolic link is followed to one); a directory, a FIFO, a
//    device or a socket is refused without being waited on;
//  - a file larger than a limit is refused before anything is allocated for it, and one that
//    grows past the limit while being read is refused too;
//  - a failed allocation is reported, not thrown.
// Each refusal comes with its reason in French, for the caller's message.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>

class QFile;
class QIODevice;

namespace FileAccess {

// The largest file read: 16 MiB. A parameter or palette file holds a few kilobytes, the
// preferences a few more with the recent files.
constexpr qint64 MaxTextFileBytes = qint64(16) * 1024 * 1024;

enum TReadStatus : std::uint8_t {
    rsRead,    // Bytes hold the whole file
    rsMissing, // nothing of that name (or a link to nothing): the caller's defaults apply
    rsRefused, // there is something, but it cannot be read: Reason says why
};

struct TFileBytes {
    TReadStatus Status = rsMissing;
    QByteArray Bytes;
    QString Reason; // for rsRefused: "c'est un dossier", "il dépasse la limite de 16 Mo", ...
};

// Reads the whole file at path.
TFileBytes ReadFile(const QString& path, qint64 maxBytes = MaxTextFileBytes);

// Opens the regular file at path for reading into file (a link is followed to one), with the
// same refusals as ReadFile but no limit on the size, for a reader that takes only parts of a
// large file. False with the reason in *reason ("fichier ou dossier introuvable" when missing).
bool OpenRegularFile(const QString& path, QFile& file, QString* reason);

// What ReadFile would refuse without reading anything: the reason when path names something
// that is not a regular file, that is larger than maxBytes or that this user may not read;
// empty when it looks readable or does not exist.
QString RefusalReason(const QString& path, qint64 maxBytes = MaxTextFileBytes);

// "il dépasse la limite de 16 Mo" (the limit in Mo, Ko or octets, whichever is exact).
QString TooLargeReason(qint64 maxBytes);
// "16 Mo", "4 Ko", "100 octets": a limit as TooLargeReason names it.
QString SizeText(qint64 bytes);
// The reason for a failed allocation: "mémoire insuffisante".
QString NoMemoryReason();

// Writes a file in one piece: produce writes into a device over a temporary file beside the
// name, which takes the name's place only once all is written; on failure nothing is left
// behind and the name is as it was. A link at the name is replaced, not followed, unless it
// is this user's own link to this user's own file (SafeWrite.h). Returns false on failure,
// with in *reason the French words for the system's error when the system gave one, and an
// empty reason when produce itself failed without an error from the system (an encoder
// refusing its data).
bool WriteWholeFile(const QString& path, const std::function<bool(QIODevice&)>& produce, QString* reason);

// The French words for a system error number (errno): "plus de place sur le disque",
// "permission refusée", ...; the system's own text, with its number, for a rare one.
QString SystemReason(int error);

} // namespace FileAccess
