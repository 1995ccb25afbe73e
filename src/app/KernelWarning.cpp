/*
 * Turns the outcome of the kernel request into a message for the user: the two failing outcomes
 * quote the variable and the set used instead, the others give an empty string.
 */
#include "app/KernelWarning.h"

#include "engine/Kernels.h"

#include <QByteArray>
#include <QtGlobal>

QString KernelRequestWarning()
{
    const TKernelSet used = BestKernelSet();
    const QString asked = QString::fromLocal8Bit(qgetenv("QUORBIT_KERNEL"));
    switch (KernelSetRequest()) {
    case krUnknown:
        // Both arguments go into one arg call, so a "%2" inside the variable's value is not
        // replaced.
        return QStringLiteral("QUORBIT_KERNEL=%1 : jeu de noyaux inconnu (scalar, avx2 ou avx512) ; "
                              "les noyaux %2 sont utilisés")
            .arg(asked, QLatin1String(KernelSetName(used)));
    case krUnavailable:
        return QStringLiteral("QUORBIT_KERNEL=%1 : ce processeur n'a pas ce jeu d'instructions ; "
                              "les noyaux %2 sont utilisés")
            .arg(asked, QLatin1String(KernelSetName(used)));
    case krNone:
    case krFollowed:
        break;
    }
    return QString();
}
