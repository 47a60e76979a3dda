// Registry string values under a key path, kept in a small file store.
#pragma once

// String values under a key path such as "Software\Maker\Product" (backslash separated, no
// root). The store is one file per key: ${XDG_CONFIG_HOME:-~/.config}/Maker/Product.conf, one
// "Name=Value" line per value. Reads fall back to the machine-wide file of the same name in
// ${XDG_CONFIG_DIRS:-/etc/xdg}; writes go to the user file only, atomically and under a lock.

// Result codes (the Windows registry's numbers).
enum CPRegistryResult : long {
    kRegistryOK = 0,
    kRegistryNotFound = 2,     // no such key (neither file exists)
    kRegistryAccessDenied = 5, // the store cannot be created or written
    kRegistryWriteFault = 29,  // writing or renaming the file failed
    kRegistryInvalidParameter = 87,
    kRegistryMoreData = 234, // the value does not fit the buffer
};

// Creates or replaces the value; kRegistryOK when it was written. Value names may contain
// blanks but not '=', a line end or a zero.
long registrySetString(const char* key, const char* valueName, const char* text);

// buffer[0] = 0 and buffer[capacity - 1] = 0 first; then reads the value with at most
// capacity - 1 bytes including its terminating zero. Returns kRegistryOK when the key exists
// (an absent or too long value leaves the buffer empty), else the error code.
long registryGetString(const char* key, const char* valueName, char* buffer, int capacity);
