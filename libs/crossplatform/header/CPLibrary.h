// A dynamically loaded library and its symbols.
#pragma once

// A dynamically loaded library (dlopen with RTLD_NOW | RTLD_LOCAL).
class CPLibrary {
public:
    CPLibrary() = default;
    CPLibrary(const CPLibrary&) = delete;
    CPLibrary& operator=(const CPLibrary&) = delete;
    // Does not unload: the holder decides when the library goes.
    ~CPLibrary() = default;

    // Unloads a loaded library first (false when that fails), then loads fileName.
    bool load(const char* fileName);
    // Null when nothing is loaded or the symbol is missing.
    void* symbol(const char* name) const;
    // The library is forgotten only when unloading succeeds.
    void unload();
    bool isLoaded() const { return _module != nullptr; }

private:
    void* _module = nullptr;
};
