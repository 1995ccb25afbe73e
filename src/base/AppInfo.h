#pragma once
// The program's name, version and licence, as --version, the About box, the manual pages and
// the package show them. The version is the CMake project's.
#include <QString>

// "0.1.0".
QString ProgramVersion();
// "GPL-3.0-or-later".
QString ProgramLicenceId();
// The lines of `quorbit --version`: name and version, licence, warranty.
QString VersionText();
