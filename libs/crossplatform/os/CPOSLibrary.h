// Platform layer: dynamic library loading.
#pragma once

// Dynamic libraries of the platform.
void* cposLoadLibrary(const char* fileName);
// true when the library was unloaded.
bool cposFreeLibrary(void* library);
void* cposLibrarySymbol(void* library, const char* name);
