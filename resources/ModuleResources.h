#pragma once

#include "CPResources.h"

// The layouts and images packed into the module (the table is generated at build time).
const CPModuleResources& ondevarModuleResources();
