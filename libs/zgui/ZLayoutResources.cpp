/*
 * Copies a named document from the resource folder into the memory file behind a stream. The
 * folder is one setting shared by all callers; while it is empty, the module's own folder applies.
 */
#include "ZLayoutResources.h"

#include "CPBinaryInputStream.h"
#include "CPMemFile.h"
#include "CPStdioFile.h"
#include "CPUtilities.h"

#include <vector>

namespace {
std::string& folderSetting() {
    static std::string folder;
    return folder;
}
} // namespace

std::string ZLayoutResources::folder() {
    const std::string& set = folderSetting();
    if (!set.empty())
        return set;
    return getPluginModuleFolder() + "Resources/";
}

void ZLayoutResources::setFolder(const std::string& folder) {
    std::string f = folder;
    // The document name is appended directly, so "Layouts" is stored as "Layouts/".
    if (!f.empty() && f.back() != '/')
        f += '/';
    folderSetting() = f;
}

bool ZLayoutResources::open(CPMemBinaryInputStream& stream, const std::string& name) {
    if (name.empty())
        return false;
    CPReadFile file(folder() + name);
    if (!file.open())
        return false;
    const int size = file.size();
    if (size <= 0 || size > kMaxDocumentBytes)
        return false;
    std::vector<char> bytes(static_cast<std::size_t>(size));
    if (file.read(bytes.data(), size) != size)
        return false;
    // The stream is touched only now, so a missing, oversized or short file leaves it as it was.
    CPMemFile* memory = stream.memFile();
    memory->close();
    if (memory->write(bytes.data(), size) != size)
        return false;
    memory->seek(0);
    return true;
}
