// Platform layer: mounts and volumes.
#pragma once

#include <cstddef>
#include <string>

// The mounts table text (/proc/self/mounts); false when it cannot be read or is larger than
// maxBytes.
bool cposReadMountsText(std::string& out, std::size_t maxBytes);
// The user's home folder (absolute, no trailing '/'), empty when unknown.
std::string cposHomeFolder();
// Asks the file system of path whether it answers and is mounted read-only; false when it does
// not answer. Never call it on a file system that may block.
bool cposVolumeStatus(const std::string& path, bool& readOnly);
// The block device is marked removable by the kernel.
bool cposIsRemovableDevice(const std::string& device);
// The label the system knows for the block device, empty when none.
std::string cposVolumeLabel(const std::string& device);
