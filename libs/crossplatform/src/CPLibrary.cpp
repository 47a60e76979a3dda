/*
 * Holds one dynamically loaded library at a time; load frees the current one first and gives up,
 * keeping it, when that fails.
 */
#include "CPLibrary.h"

#include "os/CPOSLibrary.h"

bool CPLibrary::load(const char* fileName) {
    if (_module) {
        if (!cposFreeLibrary(_module))
            return false;
        _module = nullptr;
    }
    _module = cposLoadLibrary(fileName);
    return _module != nullptr;
}

void* CPLibrary::symbol(const char* name) const {
    return cposLibrarySymbol(_module, name);
}

void CPLibrary::unload() {
    if (_module && cposFreeLibrary(_module))
        _module = nullptr;
}
