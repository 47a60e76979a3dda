#pragma once

#include <string>

class CPMemBinaryInputStream;

// Where layout documents named by elements are found: a module resource of that name first,
// else the file of that name in the resource folder.
struct ZLayoutResources {
    // Documents larger than this are not read.
    static constexpr int kMaxDocumentBytes = 16 * 1024 * 1024;

    // Makes stream read the named document from position 0; false when there is none.
    static bool open(CPMemBinaryInputStream& stream, const std::string& name);
    // The resource folder, native form with a trailing separator.
    static std::string folder();
    // Replaces the resource folder (empty: the module's folder with "Resources").
    static void setFolder(const std::string& folder);
};
