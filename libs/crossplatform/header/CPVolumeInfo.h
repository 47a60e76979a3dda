// Drives and volume properties, from the mounts table.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CPFileInfo;

enum CPFileSystemKind {
    kFileSystemUnknown = 0,
    kFileSystemFAT = 1,
    kFileSystemFAT32 = 2,
    kFileSystemNTFS = 3,
    kFileSystemHFS = 4,
    kFileSystemHFSPlus = 5,
};

enum CPDriveKind {
    kDriveUnknown = 0, // also removable, remote and unrecognised drives
    kDriveNormal = 1,  // fixed
    kDriveCDRom = 2,
    kDriveRamdisk = 3,
};

// "Unknown", "FAT", "FAT32", "NTFS", "HFS", "HFSPLUS"; "Unknown" for a value outside the table.
const char* cpFileSystemName(int kind);
// "Unknown", "Normal", "CDRom", "Ramdisk"; "Unknown" for a value outside the table.
const char* cpDriveKindName(int kind);

// One line of a mounts table (the format of /proc/self/mounts), names unescaped.
struct CPMountEntry {
    std::string device;
    std::string mountPoint;
    std::string fileSystem;
    bool readOnlyOption = false; // "ro" among the options
};

// The drives at one moment: "/", the home folder, then every real local file system in table
// order (pseudo, network, automount and FUSE mounts and mount points that are no folders left
// out), each root listed once. The whole mounts table is kept for finding the mount of a path.
class CPDriveTable {
public:
    // Parses mounts text; lines that do not have four fields are skipped.
    static std::vector<CPMountEntry> parseMounts(const std::string& text);
    // A mounts table that takes many blanks for few lines is cut at this many entries.
    static constexpr int kMaxMounts = 4096;

    CPDriveTable() = default;
    // isFolder tells whether a mount point is a folder (files can be mounted over files).
    CPDriveTable(std::vector<CPMountEntry> mounts, const std::string& home,
                 const std::function<bool(const std::string&)>& isFolder);
    // The platform's table now.
    static CPDriveTable current();

    int count() const { return static_cast<int>(_roots.size()); }
    // The index-th root: an absolute folder path, "/" for the root.
    const std::string& root(int index) const { return _roots[static_cast<std::size_t>(index)]; }
    // The mount whose mount point is the longest prefix of the path (component-wise); null
    // when none is.
    const CPMountEntry* mountFor(const std::string& path) const;
    const std::vector<CPMountEntry>& mounts() const { return _mounts; }

    // Network, automount and FUSE file systems: asking them anything may block.
    static bool mayBlock(const CPMountEntry& mount);

private:
    std::vector<CPMountEntry> _mounts;
    std::vector<std::string> _roots;
};

// The properties of a volume (a drive). On Linux a volume is a mount: `volume` is the root's
// path without its leading '/' ("" for "/", "media/usb" for "/media/usb").
class CPVolumeInfo {
public:
    CPVolumeInfo();
    explicit CPVolumeInfo(const CPFileInfo& file);

    // Kinds 0, readOnly true, the other flags false, volume and label empty.
    void reset();
    // The volume of the mount that holds the file (the longest matching mount point).
    void setFromFile(const CPFileInfo& file);
    // The volume of a root folder, from the current mounts table or the given one.
    void setFromRoot(const std::string& root);
    void setFromRoot(const std::string& root, const CPDriveTable& table);

    // The number of drives in a new snapshot of the platform's table.
    static int logicalDriveCount();
    // The index-th drive: index 0 takes a new snapshot, later indexes read the same one, so a
    // listing sees one consistent table. false past the end.
    static bool getDrive(int index, CPVolumeInfo& out);

    int fileSystem = kFileSystemUnknown;
    int driveKind = kDriveUnknown;
    bool readOnly = true;
    bool removable = false;
    bool valid = false;
    std::string volume;
    std::string label;
};
