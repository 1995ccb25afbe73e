/*
 * Supplies the program's version, licence identifier and French licence notice as strings built
 * from compile-time literals, and stops the build when QUORBIT_VERSION is not defined.
 */
#include "base/AppInfo.h"

#ifndef QUORBIT_VERSION
#error "QUORBIT_VERSION is set by the build (the CMake project's version)"
#endif

QString ProgramVersion()
{
    return QStringLiteral(QUORBIT_VERSION);
}

QString ProgramLicenceId()
{
    return QStringLiteral("GPL-3.0-or-later");
}

QString VersionText()
{
    // Both values go through one arg call, so a percent sign inside the first is not taken for a
    // placeholder.
    return QStringLiteral("quorbit %1\n"
                          "Licence : GNU GPL version 3 ou ultérieure (%2)\n"
                          "<https://www.gnu.org/licenses/gpl-3.0.html>\n"
                          "Ce programme est un logiciel libre : vous pouvez le modifier et le redistribuer.\n"
                          "Il n'est accompagné d'AUCUNE GARANTIE, dans les limites permises par la loi.\n")
        .arg(ProgramVersion(), ProgramLicenceId());
}
