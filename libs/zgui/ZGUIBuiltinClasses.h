#pragma once

#include "ZGUIClassFactory.h"

// One of the framework's built-in classes as registered with ZGUIObject::sClassFactory.
struct ZGUIBuiltinClass {
    const char* name;
    ZGUICreateFunction create;
};

// The built-in classes in registration order.
const ZGUIBuiltinClass* zguiBuiltinClasses(int& count);
