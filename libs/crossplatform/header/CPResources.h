#pragma once

#include <map>
#include <string>

#include "CPPtrArray.h"

class CPBitmap;
class CPMemBinaryInputStream;

// One resource of the module: its type ("XML", "ZIMG") and its blob, which is a 32-bit
// little-endian name length, the embedded name and the payload.
struct CPResourceRecord {
    const char* type;
    const unsigned char* data;
    int size;
};

// The module's resources: a table compiled into the module.
struct CPModuleResources {
    const CPResourceRecord* records;
    int count;
};

// One loaded image; the record owns the bitmap.
class CPBitmapResource {
public:
    CPBitmapResource(const std::string& name, CPBitmap* bitmap);
    ~CPBitmapResource();
    CPBitmapResource(const CPBitmapResource&) = delete;
    CPBitmapResource& operator=(const CPBitmapResource&) = delete;

    std::string name;
    CPBitmap* bitmap;
};

using CPResourceIndex = std::map<std::string, const CPResourceRecord*>;

// Records the module's resource table (null: none); called once when the module is attached,
// before anything reads resources. Built name indexes are dropped.
void setModuleInstance(const CPModuleResources* resources);
const CPModuleResources* moduleInstance();

// The resource folder when one was set, else the module's folder with "Resources/" appended.
std::string resourceFolder();
// Sets the resource folder (a separator is appended when it has none; empty: the default).
void setResourceFolder(const std::string& folder);

// Embedded name -> resource of that type, built on first use; the first of equal names wins.
// Resources whose embedded name does not fit in the blob are left out.
const CPResourceIndex& resourceIndex(const std::string& type);
// The embedded name and the payload of a blob; false when the blob is shorter than its name
// length says.
bool splitResource(const CPResourceRecord& record, std::string& name, const unsigned char*& payload, int& size);

// Makes the stream read the named layout (e.g. "PageButton.xml"): the module's resource of that
// name and the extension as type (its payload from position 0), else the file of that path
// below the resource folder, read whole (at most kMaxResourceFileBytes).
bool openResource(CPMemBinaryInputStream& stream, const std::string& path);
constexpr int kMaxResourceFileBytes = 16 * 1024 * 1024;

// Every GUI image: the override files of the resource folder tree, then the module's "ZIMG"
// resources whose names are not in the list yet. Always true.
bool loadImageResources(CPAutoPtrArray<CPBitmapResource>& images);
// The *.ZIMG files of the folder and of its sub-folders except *.ani ones, named prefix + path
// below the folder without the extension. Files are taken in name-byte order; the walk follows
// no link into a folder it is already in, stays on the folder's file system and goes at most
// kMaxImageFolderDepth levels deep.
void loadImageFolder(const std::string& folder, const std::string& prefix, CPAutoPtrArray<CPBitmapResource>& images);
// The *.ZIMG files of one folder (in name-byte order); files that do not read are skipped.
void loadImageFiles(const std::string& folder, const std::string& prefix, CPAutoPtrArray<CPBitmapResource>& images);
constexpr int kMaxImageFolderDepth = 16;
