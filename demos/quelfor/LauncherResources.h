// The executable's resources: the launcher's dialog template, its title picture and the program's icon.
#pragma once

#include "compat/win32/ModuleResources.h"

extern const compat::ModuleResources QuelforResources;
