// Platform layer: the file store behind the registry functions.
#pragma once

#include <string>

// The file store behind the registry functions (result codes of CPRegistry.h).

// Writes the value into the user file of the key, atomically and under a lock.
long cposRegistryWrite(const std::string& key, const std::string& name, const std::string& value);
// kRegistryOK when the key has a user or machine-wide file; found tells whether the value is
// there (the user file first, then the machine-wide ones).
long cposRegistryRead(const std::string& key, const std::string& name, std::string& value, bool& found);
// The user file that stores a key (empty for an invalid key or no home folder).
std::string cposRegistryUserFile(const std::string& key);
