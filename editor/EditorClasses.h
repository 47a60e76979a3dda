#pragma once

#include "ZGUIClassFactory.h"

// One of the editor's classes as registered with the GUI class factory.
struct EditorClass {
    const char* name;
    ZGUICreateFunction create;
};

// The editor's classes in registration order.
const EditorClass* editorClasses(int& count);
