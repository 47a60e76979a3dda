#include "CPRegistry.h"

#include <cstring>

#include "os/CPOSRegistryStore.h"

namespace {
bool validName(const char* name) {
    return name && !std::strchr(name, '=');
}
} // namespace

long registrySetString(const char* key, const char* valueName, const char* text) {
    if (!key || !text || !validName(valueName))
        return kRegistryInvalidParameter;
    return cposRegistryWrite(key, valueName, text);
}

long registryGetString(const char* key, const char* valueName, char* buffer, int capacity) {
    if (!buffer || capacity <= 0)
        return kRegistryInvalidParameter;
    buffer[0] = 0;
    buffer[capacity - 1] = 0;
    if (!key || !valueName)
        return kRegistryInvalidParameter;
    std::string value;
    bool found = false;
    long result = cposRegistryRead(key, valueName, value, found);
    if (result != kRegistryOK || !found)
        return result;
    // The stored text with its terminating zero must fit in capacity - 1 bytes; otherwise the read
    // fails and the buffer stays empty.
    if (value.size() + 1 > static_cast<std::size_t>(capacity - 1))
        return kRegistryOK;
    std::memcpy(buffer, value.data(), value.size());
    buffer[value.size()] = 0;
    return kRegistryOK;
}
