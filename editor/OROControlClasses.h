#pragma once

#include "ZGUIBuiltinClasses.h"

// The editor's own control classes that exist so far, with their create functions, in the
// order the editor registers them.
const ZGUIBuiltinClass* oroControlClasses(int& count);
