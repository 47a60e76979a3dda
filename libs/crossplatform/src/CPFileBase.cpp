/*
 * Defaults for a file object: the path is empty, and read and write transfer nothing and return 0.
 * Removal and the existence test start from path(), and an empty one gives false without asking
 * the system.
 */
#include "CPFileBase.h"

#include "os/CPOSFiles.h"

namespace {
const std::string& emptyPath() {
    static const std::string empty;
    return empty;
}
} // namespace

CPFileBase::~CPFileBase() = default;

const std::string& CPFileBase::path() {
    return emptyPath();
}

int CPFileBase::write(const void*, int) {
    return 0;
}

int CPFileBase::read(void*, int) {
    return 0;
}

bool CPFileBase::remove() {
    const std::string& name = path();
    return !name.empty() && cposRemoveFile(name);
}

bool CPFileBase::exists() {
    const std::string& name = path();
    return !name.empty() && cposIsReadableRegularFile(name);
}
