#pragma once
// The short usage of the program's command line, which both the command line and the render
// command show after a usage error.
#include <QString>

QString UsageText();
