// The editor's control classes as the class factory creates them from the editor's table.
#include "EditorClasses.h"
#include "ZGUIClassFactory.h"
#include "ZGUIObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Registers the editor's whole class table in a factory local to the test, then creates each
// listed control by name. Both the reported class name and the isKindOf answers are checked on the
// created object.
TEST(EditorClasses, TheBuiltControlsAreCreatedWithTheirChains) {
    struct Row {
        const char* name;
        // Base classes only, nearest first; the class itself is compared through className.
        std::vector<const char*> chain;
    };
    const Row rows[] = {
        {"OROPresetBrowser", {"ZCtrlGroup", "ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"OROAudioFileBrowser", {"ZCtrlGroup", "ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"OROEnvelope", {"ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"OROGateControl", {"ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"ORODelayControl", {"ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"OROSampleControl", {"ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"OROEQControl", {"ZCtrlEQ", "ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"OROGraphicSample", {"ZGraphicSample", "ZGraphicLineBase", "ZGraphicBase", "ZGUIBase", "ZGUIObject"}},
    };
    int count = 0;
    const EditorClass* classes = editorClasses(count);
    ZGUIClassFactory factory;
    for (int i = 0; i < count; ++i)
        factory.registerClass(classes[i].name, classes[i].create);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZGUIObject* object = factory.create(row.name);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->className(), row.name);
        for (const char* base : row.chain)
            EXPECT_TRUE(object->isKindOf(base)) << base;
        // Guards the chain checks: an isKindOf that said yes to everything would pass them, but
        // fails here.
        EXPECT_FALSE(object->isKindOf("ZCtrlButton"));
        // Gives back the reference obtained from create before the next row.
        object->release();
    }
}

} // namespace
