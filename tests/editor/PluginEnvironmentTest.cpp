// The editor's start-up: the class registration of the first use, the layout path rules and
// the global image list loaded at attach and given back at detach.
#include "EditorClasses.h"
#include "ModuleResources.h"
#include "PluginEnvironment.h"
#include "StateTestSupport.h"

#include "CPBitmap.h"
#include "CPImage.h"
#include "CPRegistry.h"
#include "CPResources.h"
#include "ProductRegistry.h"
#include "ZGUIClassFactory.h"
#include "ZGUIObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(PluginEnvironment, TheFirstUseRegistersTheEditorClassesOnce) {
    // The class list belongs to the process, so its length and the present ZWindow entry are noted
    // before the first use of the environment can change them.
    const int before = ZGUIObject::sClassFactory.count();
    const ZGUIClassFactoryEntry* framework = ZGUIObject::sClassFactory.find("ZWindow");
    PluginEnvironment& environment = getPluginEnvironment();
    EXPECT_TRUE(environment.initialised);
    EXPECT_EQ(environment.registryKeyPath, "Software\\Talvo\\Ondevar");
    const int after = ZGUIObject::sClassFactory.count();
    EXPECT_EQ(&getPluginEnvironment(), &environment);
    EXPECT_EQ(ZGUIObject::sClassFactory.count(), after) << "registered once";
    // If an earlier test already used the environment, nothing was added now and the order of the
    // new entries cannot be checked.
    if (before == after)
        GTEST_SKIP() << "registered by an earlier test of this process";
    EXPECT_EQ(after, before + 9);
    const std::vector<std::string> names = {"ZWindow",         "OROPresetBrowser", "OROAudioFileBrowser",
                                            "OROSampleControl", "OROEQControl",     "OROGateControl",
                                            "ORODelayControl",  "OROGraphicSample", "OROEnvelope"};
    // New entries follow the old ones in the list, so stepping over the first before entries
    // reaches the first of the nine added.
    const ZGUIClassFactoryEntry* entry = ZGUIObject::sClassFactory.first();
    for (int i = 0; i < before; ++i)
        entry = entry->next;
    for (const std::string& name : names) {
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->className, name);
        entry = entry->next;
    }
    // ZWindow is among the nine names registered, yet a lookup must still give the entry that was
    // there beforehand.
    EXPECT_EQ(ZGUIObject::sClassFactory.find("ZWindow"), framework) << "layouts keep the framework's window";
}

// A null path or resource location means that the registry value is not set in that case.
struct LayoutPathCase {
    const char* path;
    const char* resourceLocation;
    std::string expected; // "{content}" stands for the content folder
};

// Path is taken whole and wins over Resource Location. A Resource Location gets the file name
// appended, with a slash added when it ends in neither slash nor backslash: /srv/res and /srv/res/
// give the same result. With neither value set, the Resources folder of the content is used.
TEST(PluginEnvironment, LayoutPathRules) {
    const LayoutPathCase cases[] = {
        {"/opt/skins/Main.xml", "/ignored", "/opt/skins/Main.xml"},
        {nullptr, "/srv/res", "/srv/res/ORO.xml"},
        {nullptr, "/srv/res/", "/srv/res/ORO.xml"},
        {nullptr, "C:\\res\\", "C:\\res\\ORO.xml"},
        {nullptr, nullptr, "{content}Resources/ORO.xml"},
    };
    for (const LayoutPathCase& c : cases) {
        // Made anew for each case, so that the last one, which sets neither value, does not meet
        // those of the case before.
        TestContent content;
        const std::string key = registryKeyPath();
        if (c.path != nullptr)
            registrySetString(key.c_str(), "Path", c.path);
        if (c.resourceLocation != nullptr)
            registrySetString(key.c_str(), "Resource Location", c.resourceLocation);
        std::string expected = c.expected;
        // Replaces the nine characters of the placeholder with the content folder, whose name is
        // known only at run time.
        if (expected.rfind("{content}", 0) == 0)
            expected = content.folder() + expected.substr(9);
        EXPECT_EQ(guiLayoutPath(), expected);
    }
}

TEST(PluginEnvironment, ImagesAreCachedAtAttachAndGivenBackAtDetach) {
    TestContent content;
    setModuleInstance(&ondevarModuleResources());
    const CPResourceIndex& images = resourceIndex("ZIMG");
    ASSERT_FALSE(images.empty()) << "the module carries images";
    const std::string name = images.begin()->first;
    // The image must not be cached yet, or finding it after the load would prove nothing.
    ASSERT_EQ(CPImageCache::find(name), nullptr);

    loadGuiResources();
    EXPECT_TRUE(guiResourcesLoaded());
    EXPECT_EQ(guiResourceCount(), static_cast<int>(images.size()));
    EXPECT_EQ(resourceFolder(), content.folder() + "Resources/");
    ASSERT_NE(CPImageCache::find(name), nullptr);
    const int count = guiResourceCount();
    loadGuiResources(); // a second attach changes nothing
    EXPECT_EQ(guiResourceCount(), count);

    releaseGuiResources();
    EXPECT_FALSE(guiResourcesLoaded());
    // Two loads are undone by a single release, so loads are not counted; a reference left behind
    // would keep the image in the cache.
    EXPECT_EQ(CPImageCache::find(name), nullptr) << "the cache holds none of the references taken";
    releaseGuiResources();
    // The resource folder outlives the test, so it is cleared before the content folder it points
    // into goes away.
    setResourceFolder(std::string());
}

TEST(PluginEnvironment, AnImageFileOfTheResourceFolderReplacesTheModulesImageOfItsName) {
    TestContent content;
    setModuleInstance(&ondevarModuleResources());
    const CPResourceIndex& images = resourceIndex("ZIMG");
    ASSERT_FALSE(images.empty());
    const std::string name = images.begin()->first;
    // The file has to be in place before the load. Its 3 by 5 size and single colour let the
    // checks below tell it from the module's image of the same name.
    std::filesystem::create_directories(content.folder() + "Resources");
    CPBitmap file;
    file.resize(3, 5);
    file.fill(0xFF123456u);
    ASSERT_TRUE(file.saveFile(content.folder() + "Resources/" + name + ".ZIMG"));
    loadGuiResources();
    EXPECT_EQ(guiResourceCount(), static_cast<int>(images.size())) << "replaced, not added";
    CPImage* cached = CPImageCache::find(name);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->width(), 3);
    EXPECT_EQ(cached->height(), 5);
    EXPECT_EQ(cached->pixel(1, 1), 0xFF123456u);
    releaseGuiResources();
    EXPECT_EQ(CPImageCache::find(name), nullptr);
    setResourceFolder(std::string());
}

// The resource folder is the Path value up to and including its last slash. The test writes no
// layout file there, as the folder is taken from the text of the path.
TEST(PluginEnvironment, ALayoutPathOfTheRegistryNamesTheResourceFolder) {
    TestContent content;
    registrySetString(registryKeyPath().c_str(), "Path", content.file("skins/Main.xml").c_str());
    setModuleInstance(&ondevarModuleResources());
    loadGuiResources();
    EXPECT_EQ(resourceFolder(), content.file("skins/"));
    releaseGuiResources();
    setResourceFolder(std::string());
}

} // namespace
