#pragma once
// The view "Paramètres par défaut" shows when its parameter file cannot be found: the whole set
// (the default plane window), 256 iterations, black inside and bands of blues, white and gold
// outside.
#include "document/ParamFile.h"

TParamFileData BuiltInDefaultView();
