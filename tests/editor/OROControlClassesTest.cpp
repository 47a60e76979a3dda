// The editor's control classes as the class factory creates them.
#include "OROControlClasses.h"
#include "ZGUIClassFactory.h"
#include "ZGUIObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Registers the editor's table of control classes with a fresh factory, creates each one by name
// and checks the class name and base classes it reports.
TEST(OROControlClasses, CreateTheirClassesWithTheirChains) {
    struct Row {
        const char* name;
        std::vector<const char*> chain;
    };
    const Row rows[] = {
        {"OROEnvelope", {"ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"OROGateControl", {"ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"ORODelayControl", {"ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
    };
    int count = 0;
    const ZGUIBuiltinClass* classes = oroControlClasses(count);
    // The counts must agree before the loops run, so a class added to the table needs a row here
    // as well.
    ASSERT_EQ(count, static_cast<int>(std::size(rows)));
    ZGUIClassFactory factory;
    for (int i = 0; i < count; ++i)
        factory.registerClass(classes[i].name, classes[i].create);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZGUIObject* object = factory.create(row.name);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->className(), row.name);
        EXPECT_TRUE(object->isKindOf(row.name));
        for (const char* base : row.chain)
            EXPECT_TRUE(object->isKindOf(base)) << base;
        // A class outside the chain must be denied, otherwise an isKindOf() that accepts any name
        // would pass.
        EXPECT_FALSE(object->isKindOf("ZCtrlButton"));
        object->release();
    }
}

} // namespace
