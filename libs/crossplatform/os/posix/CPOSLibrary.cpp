/*
 * Wraps dlopen, dlsym and dlclose with null checks, resolving symbols at load time and hiding them
 * from libraries loaded later.
 */
#include "os/CPOSLibrary.h"

#include <dlfcn.h>

void* cposLoadLibrary(const char* fileName) {
    if (!fileName || !*fileName)
        return nullptr;
    return dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
}

bool cposFreeLibrary(void* library) {
    return library && dlclose(library) == 0;
}

void* cposLibrarySymbol(void* library, const char* name) {
    if (!library || !name)
        return nullptr;
    return dlsym(library, name);
}
