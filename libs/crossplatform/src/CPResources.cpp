/*
 * Finds resources by name, either in the records of the registered module or as files under the
 * resource folder. One shared state holds the module, an optional folder override and an index per
 * record type, built on first request. openResource looks in the index first and then on disk,
 * whereas loadImageResources collects images from disk first and adds only those records whose
 * names are not taken yet.
 */
#include "CPResources.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "CPBinaryInputStream.h"
#include "CPBitmap.h"
#include "CPFind.h"
#include "CPUtilities.h"
#include "os/CPOSFiles.h"

namespace {
// The indexes point into the module's record array, so they are valid only for the module they
// were built from.
struct ResourceState {
    const CPModuleResources* module = nullptr;
    std::string folder;
    std::map<std::string, CPResourceIndex> indexes;
};

ResourceState& state() {
    static ResourceState s;
    return s;
}

bool hasImageNamed(const CPAutoPtrArray<CPBitmapResource>& images, const std::string& name) {
    for (const CPBitmapResource* image : images)
        if (image->name == name)
            return true;
    return false;
}

// The whole file (at most kMaxResourceFileBytes) in a std::malloc'ed buffer; null when it cannot
// be opened, is empty or too large, or reads short.
void* readWholeFile(const std::string& path, int& size) {
    CPFileBinaryInputStream file(path);
    if (!file.file() || !file.file()->open())
        return nullptr;
    // size is set even when a later step fails, so callers must test the returned pointer instead.
    size = file.file()->size();
    if (size <= 0 || size > kMaxResourceFileBytes)
        return nullptr;
    void* buffer = std::malloc(static_cast<std::size_t>(size));
    if (buffer && file.readBytes(buffer, size) != size) {
        std::free(buffer);
        buffer = nullptr;
    }
    return buffer;
}

// Loads the images of one folder, then recurses into its subfolders in byte order of their names.
// The prefix grows with the path: a subfolder \"a\" gives \"a/\", and \"b\" inside it gives
// \"a/b/\".
void walkImageFolder(const std::string& folder, const std::string& prefix, CPAutoPtrArray<CPBitmapResource>& images,
                     std::vector<CPOSFileIdentity>& walk, int depth) {
    CPOSFileIdentity here;
    if (!cposFileIdentity(folder, here))
        return;
    // Another file system (a mount, or a link out of the tree onto one) is not entered, and
    // neither is a folder of the walk so far (a link back up).
    if (!walk.empty() && here.device != walk.front().device)
        return;
    for (const CPOSFileIdentity& seen : walk)
        if (seen == here)
            return;
    walk.push_back(here);

    loadImageFiles(folder, prefix, images);
    // The starting folder has depth 0; folders at kMaxImageFolderDepth still have their own images
    // loaded but are not descended into.
    if (depth < kMaxImageFolderDepth) {
        CPFindList found;
        CPFindFolderRule rule("*");
        CPFolderInfo(folder).find(rule, found);
        found.sortByNameBytes();
        for (const CPFileInfo* entry : found.entries()) {
            if (cpAsciiLowered(entry->extension()) == "ani")
                continue;
            CPFolderInfo sub(folder);
            sub.moveRelative(entry->getName());
            walkImageFolder(sub.nativePath(), prefix + entry->getName() + "/", images, walk, depth + 1);
        }
    }
    // Popping leaves just the chain of parents in walk, so a folder reached through two sibling
    // links is loaded under both prefixes, while a loop is still stopped.
    walk.pop_back();
}
} // namespace

CPBitmapResource::CPBitmapResource(const std::string& n, CPBitmap* b) : name(n), bitmap(b) {}

CPBitmapResource::~CPBitmapResource() {
    delete bitmap;
}

// Only the pointer is stored, so the records must outlive their registration. Clearing the indexes
// is essential, as they would otherwise keep pointing at the former module's records.
void setModuleInstance(const CPModuleResources* resources) {
    state().module = resources;
    state().indexes.clear();
}

const CPModuleResources* moduleInstance() {
    return state().module;
}

// An override from setResourceFolder wins; without one the path is worked out again on each call.
std::string resourceFolder() {
    if (!state().folder.empty())
        return state().folder;
    return CPFolderInfo(getPluginModuleFolder() + "Resources").nativePath();
}

void setResourceFolder(const std::string& folder) {
    state().folder = CPFolderInfo(folder).nativePath();
}

// A record is a 4-byte little-endian name length, the name, then the payload. For 20 bytes
// starting 5 0 0 0, the name takes bytes 4 to 8 and the payload is the 11 bytes from offset 9. The
// payload points into the record and is not copied.
bool splitResource(const CPResourceRecord& record, std::string& name, const unsigned char*& payload, int& size) {
    if (!record.data || record.size < 4)
        return false;
    const unsigned char* d = record.data;
    std::uint32_t n = static_cast<std::uint32_t>(d[0]) | static_cast<std::uint32_t>(d[1]) << 8 |
                      static_cast<std::uint32_t>(d[2]) << 16 | static_cast<std::uint32_t>(d[3]) << 24;
    // record.size is at least 4 here, so the subtraction cannot go negative, and a length that
    // passes also fits in an int.
    if (n > static_cast<std::uint32_t>(record.size - 4))
        return false;
    name.assign(reinterpret_cast<const char*>(d + 4), n);
    payload = d + 4 + n;
    size = record.size - 4 - static_cast<int>(n);
    return true;
}

// The reference stays valid while other types are added, since std::map does not move its
// elements, but not beyond the next setModuleInstance. A type without records gets an empty index
// that is kept as well.
const CPResourceIndex& resourceIndex(const std::string& type) {
    ResourceState& s = state();
    auto it = s.indexes.find(type);
    if (it != s.indexes.end())
        return it->second;
    CPResourceIndex& index = s.indexes[type];
    if (s.module && s.module->records) {
        for (int i = 0; i < s.module->count; ++i) {
            const CPResourceRecord& record = s.module->records[i];
            std::string name;
            const unsigned char* payload = nullptr;
            int size = 0;
            if (!record.type || type != record.type || !splitResource(record, name, payload, size))
                continue;
            index.emplace(name, &record);
        }
    }
    return index;
}

bool openResource(CPMemBinaryInputStream& stream, const std::string& path) {
    CPFileInfo file(path);
    // Record types are compared with case, so the extension is raised to upper case to match them;
    // the rest of the path must match exactly.
    const std::string type = cpAsciiUppered(file.extension());
    const std::string key = file.folder() + file.baseName();
    const CPResourceIndex& index = resourceIndex(type);
    auto it = index.find(key);
    if (it != index.end()) {
        std::string name;
        const unsigned char* payload = nullptr;
        int size = 0;
        // A name found in the index is final: if its record cannot be split, the call fails
        // without trying the disk.
        if (!it->second || !splitResource(*it->second, name, payload, size))
            return false;
        stream.reopen(payload, size);
        return true;
    }
    int size = 0;
    // The path is appended as it stands, with no separator inserted.
    void* buffer = readWholeFile(resourceFolder() + path, size);
    if (!buffer)
        return false;
    stream.takeOver(buffer, size);
    return true;
}

void loadImageFiles(const std::string& folder, const std::string& prefix, CPAutoPtrArray<CPBitmapResource>& images) {
    CPFindList found;
    CPFindFileRule rule("*.ZIMG");
    CPFolderInfo(folder).find(rule, found);
    // Sorting makes the order of the images independent of how the file system lists them.
    found.sortByNameBytes();
    for (const CPFileInfo* entry : found.entries()) {
        std::unique_ptr<CPBitmap> bitmap(loadBitmapFile(CPFolderInfo(folder).nativePath() + entry->name()));
        if (bitmap)
            images.push_back(new CPBitmapResource(prefix + entry->baseName(), bitmap.release()));
    }
}

void loadImageFolder(const std::string& folder, const std::string& prefix, CPAutoPtrArray<CPBitmapResource>& images) {
    std::vector<CPOSFileIdentity> walk;
    walkImageFolder(folder, prefix, images, walk, 0);
}

// Returns true even if nothing was loaded, so the result does not tell whether images exist.
bool loadImageResources(CPAutoPtrArray<CPBitmapResource>& images) {
    loadImageFolder(resourceFolder(), "", images);
    const CPModuleResources* module = state().module;
    if (!module || !module->records)
        return true;
    for (int i = 0; i < module->count; ++i) {
        const CPResourceRecord& record = module->records[i];
        std::string name;
        const unsigned char* payload = nullptr;
        int size = 0;
        // The name check lets files override records and the first usable record win. A record
        // that yields no bitmap is not added, so a later one of the same name still gets its
        // chance.
        if (!record.type || std::strcmp(record.type, "ZIMG") != 0 || !splitResource(record, name, payload, size) ||
            hasImageNamed(images, name))
            continue;
        CPMemBinaryInputStream stream(payload, size);
        if (CPBitmap* bitmap = readBitmapBlock(stream))
            images.push_back(new CPBitmapResource(name, bitmap));
    }
    return true;
}
