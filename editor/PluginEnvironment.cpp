/*
 * Sets up what editors share across the process: the registered GUI classes, the layout's location
 * and the list of GUI images. Loading resolves the layout path first, since its folder is where
 * image overrides are looked for. Each image then goes into the cache under its name, and
 * releasing looks up the same names to give the references back before the list is freed.
 */
#include "PluginEnvironment.h"

#include "CPFileInfo.h"
#include "CPImage.h"
#include "CPRegistry.h"
#include "CPResources.h"
#include "EditorClasses.h"
#include "ProductRegistry.h"
#include "ZGUIClassFactory.h"

#include <memory>
#include <vector>

namespace {

PluginEnvironment environment;

// Holds null until the images are loaded; a null pointer is how the functions below tell "not
// loaded" from "loaded but empty".
std::unique_ptr<CPAutoPtrArray<CPBitmapResource>>& imageList() {
    static std::unique_ptr<CPAutoPtrArray<CPBitmapResource>> list;
    return list;
}

// "Resource Location" fits 259 characters; the registry layer keeps one byte for the stored zero.
constexpr int kResourceLocationChars = 259;

std::string resourceLocation(const std::string& keyPath) {
    // 261 bytes: 259 characters, the stored zero and the byte the registry layer keeps.
    std::vector<char> buffer(kResourceLocationChars + 2, '\0');
    registryGetString(keyPath.c_str(), "Resource Location", buffer.data(), static_cast<int>(buffer.size()));
    // Guarantees an end to the string even if the value filled the whole buffer.
    buffer.back() = '\0';
    return std::string(buffer.data());
}

} // namespace

PluginEnvironment& getPluginEnvironment() {
    if (!environment.initialised) {
        environment.registryKeyPath = registryKeyPath();
        int count = 0;
        const EditorClass* classes = editorClasses(count);
        for (int i = 0; i < count; ++i)
            ZGUIClassFactory::registerClassGlobal(classes[i].name, classes[i].create);
        environment.initialised = true;
    }
    return environment;
}

std::string guiLayoutPath() {
    const std::string& keyPath = getPluginEnvironment().registryKeyPath;
    std::string path;
    readRegistryString(keyPath, path, "Resources", "Path", std::string());
    if (!path.empty())
        return path;
    std::string location = resourceLocation(registryKeyPath());
    if (!location.empty()) {
        const char last = location.back();
        // Either separator counts, so "/opt/x" and "/opt/x/" both lead to "/opt/x/ORO.xml".
        if (last != '/' && last != '\\')
            location += '/';
        return location + "ORO.xml";
    }
    return contentFolder() + kResourceLayoutPath;
}

std::string getProductName() {
    return productName;
}

void loadGuiResources() {
    auto& list = imageList();
    if (list)
        return;
    setResourceFolder(CPFileInfo(guiLayoutPath()).nativeFolder());
    list = std::make_unique<CPAutoPtrArray<CPBitmapResource>>();
    loadImageResources(*list);
    for (std::size_t i = 0; i < list->size(); ++i) {
        CPBitmapResource* record = (*list)[i];
        CPImage image;
        image.setBitmap(*record->bitmap);
        // The cache's reference outlasts this local image and is given back in
        // releaseGuiResources.
        image.acquireCached(record->name);
    }
}

void releaseGuiResources() {
    auto& list = imageList();
    if (!list)
        return;
    for (std::size_t i = 0; i < list->size(); ++i) {
        CPImage* cached = CPImageCache::find((*list)[i]->name);
        if (cached != nullptr)
            CPImageCache::release(cached);
    }
    // Freed last, because the loop reads the names from its records.
    list.reset();
}

bool guiResourcesLoaded() {
    return imageList() != nullptr;
}

int guiResourceCount() {
    return imageList() ? static_cast<int>(imageList()->size()) : 0;
}
