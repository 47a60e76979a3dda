/*
 * Describes the volume behind a path or drive root, working from the system's mounts table.
 * CPDriveTable parses the table text, picks the roots to list and finds the mount that covers a
 * path; CPVolumeInfo then classifies that mount and asks the system for its status and label.
 * Mounts that may block, such as network ones, are recognised by type or device name and are not
 * queried. logicalDriveCount and getDrive share one static snapshot, so that an enumeration works
 * on a stable list.
 */
#include "CPVolumeInfo.h"

#include <initializer_list>
#include <utility>

#include "CPFileInfo.h"
#include "os/CPOSDrives.h"
#include "os/CPOSFiles.h"

namespace {
const char* const kFileSystemNames[] = {"Unknown", "FAT", "FAT32", "NTFS", "HFS", "HFSPLUS"};
const char* const kDriveKindNames[] = {"Unknown", "Normal", "CDRom", "Ramdisk"};

// A mounts table larger than this is not read further.
constexpr std::size_t kMaxMountsBytes = 1 << 20;

bool startsWith(const std::string& text, const char* prefix) {
    // compare clamps the length to the text, so a text shorter than the prefix compares unequal.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool isOneOf(const std::string& text, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (text == name)
            return true;
    return false;
}

// The kernel writes blank, TAB, LF and '\' in mount names as three octal digits after '\'.
std::string unescapeMountName(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash. "\040" gives 4 * 8 + 0 = 32, a blank; "\777"
        // would be 511, which does not fit a byte, so it is copied unchanged.
        if (field[i] == '\\' && i + 3 < field.size()) {
            int value = 0;
            bool octal = true;
            for (std::size_t k = 1; k <= 3; ++k) {
                const char c = field[i + k];
                octal = octal && c >= '0' && c <= '7';
                value = value * 8 + (c - '0');
            }
            if (octal && value < 256) {
                out += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        const std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
            ++pos;
        if (pos > start)
            fields.push_back(line.substr(start, pos - start));
    }
    return fields;
}

bool hasOption(const std::string& options, const char* option) {
    std::size_t start = 0;
    while (start <= options.size()) {
        std::size_t end = options.find(',', start);
        if (end == std::string::npos)
            end = options.size();
        // Compares a whole item between commas, so "ro" is not found inside "errors=remount-ro".
        if (options.compare(start, end - start, option) == 0 && std::char_traits<char>::length(option) == end - start)
            return true;
        start = end + 1;
    }
    return false;
}

// A folder path as a root: absolute with a trailing '/'.
std::string asRoot(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// The mount point covers the path: equal, or a folder above it.
bool covers(const std::string& mountPoint, const std::string& path) {
    if (mountPoint == "/")
        return !path.empty() && path[0] == '/';
    // The character after the prefix must be '/', otherwise "/mnt/a" would cover "/mnt/ab". The
    // root is handled above because its own '/' is already the last character of the prefix.
    return startsWith(path, mountPoint.c_str()) &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

int fileSystemKind(const std::string& type) {
    if (type == "vfat")
        return kFileSystemFAT32;
    if (type == "msdos")
        return kFileSystemFAT;
    if (isOneOf(type, {"ntfs", "ntfs3"}))
        return kFileSystemNTFS;
    if (type == "hfs")
        return kFileSystemHFS;
    if (type == "hfsplus")
        return kFileSystemHFSPlus;
    return kFileSystemUnknown;
}

// The snapshot that getDrive lists from.
CPDriveTable& listingSnapshot() {
    static CPDriveTable table;
    return table;
}
} // namespace

const char* cpFileSystemName(int kind) {
    // kind is the index into the name table and 6 is the table's size, so a new entry needs the
    // bound raised as well. Values out of range give "Unknown".
    return kind >= 0 && kind < 6 ? kFileSystemNames[kind] : kFileSystemNames[0];
}

const char* cpDriveKindName(int kind) {
    return kind >= 0 && kind < 4 ? kDriveKindNames[kind] : kDriveKindNames[0];
}

std::vector<CPMountEntry> CPDriveTable::parseMounts(const std::string& text) {
    std::vector<CPMountEntry> mounts;
    std::size_t start = 0;
    while (start < text.size() && static_cast<int>(mounts.size()) < kMaxMounts) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Fields are split before their names are unescaped; the other way round, a mount point
        // with a blank in it would fall apart into two fields.
        const std::vector<std::string> fields = splitFields(text.substr(start, end - start));
        start = end + 1;
        if (fields.size() < 4)
            continue;
        CPMountEntry entry;
        entry.device = unescapeMountName(fields[0]);
        entry.mountPoint = unescapeMountName(fields[1]);
        entry.fileSystem = unescapeMountName(fields[2]);
        entry.readOnlyOption = hasOption(fields[3], "ro");
        if (entry.mountPoint.empty() || entry.mountPoint[0] != '/')
            continue;
        // covers looks at the character right after the mount point, so trailing slashes must go.
        // A lone "/" is kept.
        while (entry.mountPoint.size() > 1 && entry.mountPoint.back() == '/')
            entry.mountPoint.pop_back();
        mounts.push_back(std::move(entry));
    }
    return mounts;
}

// Decides from the table's text alone, without touching the file system. The device tests catch
// network mounts whose type is not listed: "server:/export" contains ":/" and "//server/share"
// starts with "//".
bool CPDriveTable::mayBlock(const CPMountEntry& mount) {
    const std::string& type = mount.fileSystem;
    return startsWith(type, "fuse") || startsWith(type, "nfs") ||
           isOneOf(type, {"autofs", "cifs", "smb3", "smbfs", "ncpfs", "9p", "afs", "ceph", "glusterfs", "lustre",
                          "davfs", "sshfs", "gfs2", "ocfs2", "coda", "vboxsf", "virtiofs"}) ||
           mount.device.find(":/") != std::string::npos || startsWith(mount.device, "//");
}

CPDriveTable::CPDriveTable(std::vector<CPMountEntry> mounts, const std::string& home,
                           const std::function<bool(const std::string&)>& isFolder)
    : _mounts(std::move(mounts)) {
    // Entered first and without a check, so root 0 is "/" even when the mounts table is empty. The
    // home folder follows, also without asking isFolder.
    _roots.push_back("/");
    if (!home.empty() && home[0] == '/' && home != "/")
        _roots.push_back(asRoot(home));
    for (const CPMountEntry& mount : _mounts) {
        // Real local file systems only: a block device, nothing that may block, and nothing
        // that can only be reached through a mount that may block.
        if (!startsWith(mount.device, "/dev/") || mayBlock(mount))
            continue;
        if (mount.mountPoint != "/") {
            // Looks up what the mount point itself lies on: "/media/usb" gives "/media", and
            // "/data" gives an empty string that stands for "/". Testing the mount point's own
            // path would only find this mount again.
            const std::string parentPath = mount.mountPoint.substr(0, mount.mountPoint.rfind('/'));
            const CPMountEntry* parent = mountFor(parentPath.empty() ? std::string("/") : parentPath);
            if (parent && mayBlock(*parent))
                continue;
        }
        const std::string root = asRoot(mount.mountPoint);
        bool listed = false;
        // Both sides end in '/', so a home folder that is also a mount point is listed once.
        for (const std::string& r : _roots)
            listed = listed || r == root;
        // Files mounted over files (a container's /etc/hosts) are no drives.
        if (!listed && isFolder(mount.mountPoint))
            _roots.push_back(root);
    }
}

CPDriveTable CPDriveTable::current() {
    std::string text;
    // A table that can't be read counts as empty; the roots are then "/" and possibly the home
    // folder.
    if (!cposReadMountsText(text, kMaxMountsBytes))
        text.clear();
    return CPDriveTable(parseMounts(text), cposHomeFolder(), cposIsDirectory);
}

// The deepest covering mount wins: with "/", "/home" and "/home/a/disk" mounted, "/home/a/file"
// resolves to "/home". Null means that no mount covers the path. The result points into _mounts,
// so it must not outlive the table.
const CPMountEntry* CPDriveTable::mountFor(const std::string& path) const {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const CPMountEntry* best = nullptr;
    for (const CPMountEntry& mount : _mounts) {
        // A later mount of the same point hides the earlier one.
        if (covers(mount.mountPoint, p) && (!best || mount.mountPoint.size() >= best->mountPoint.size()))
            best = &mount;
    }
    return best;
}

CPVolumeInfo::CPVolumeInfo() {
    reset();
}

CPVolumeInfo::CPVolumeInfo(const CPFileInfo& file) {
    reset();
    setFromFile(file);
}

// Sets what callers see when a volume can't be queried: not valid and read-only. setFromRoot
// changes these two only after asking cposVolumeStatus.
void CPVolumeInfo::reset() {
    fileSystem = kFileSystemUnknown;
    driveKind = kDriveUnknown;
    readOnly = true;
    removable = false;
    valid = false;
    volume.clear();
    label.clear();
}

void CPVolumeInfo::setFromFile(const CPFileInfo& file) {
    const CPDriveTable table = CPDriveTable::current();
    const std::string path = file.path();
    const CPMountEntry* mount = table.mountFor(path);
    // The table is handed on so that both lookups see the same mounts, even if something is
    // mounted in between.
    setFromRoot(mount ? mount->mountPoint : std::string("/"), table);
}

void CPVolumeInfo::setFromRoot(const std::string& root) {
    setFromRoot(root, CPDriveTable::current());
}

void CPVolumeInfo::setFromRoot(const std::string& root, const CPDriveTable& table) {
    reset();
    std::string name = root;
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    // The volume name has no outer slashes: "/media/usb/" becomes "media/usb", and the root folder
    // gives an empty name.
    volume = name.empty() ? name : name.substr(name[0] == '/' ? 1 : 0);
    const std::string path = name.empty() ? std::string("/") : name;
    const CPMountEntry* mount = table.mountFor(path);
    if (mount) {
        const std::string& type = mount->fileSystem;
        const bool device = startsWith(mount->device, "/dev/");
        fileSystem = fileSystemKind(type);
        // The order of the tests matters. Optical drives are settled before the device branch,
        // which would otherwise class them by cposIsRemovableDevice alone, and mounts that may
        // block are sorted out before that call is made.
        if (isOneOf(type, {"tmpfs", "ramfs"})) {
            driveKind = kDriveRamdisk;
        } else if (isOneOf(type, {"iso9660", "udf"}) || startsWith(mount->device, "/dev/sr")) {
            driveKind = kDriveCDRom;
            removable = true;
        } else if (CPDriveTable::mayBlock(*mount)) {
            driveKind = kDriveUnknown; // remote
        } else if (device) {
            removable = cposIsRemovableDevice(mount->device);
            driveKind = removable ? kDriveUnknown : kDriveNormal;
        } else if (isOneOf(type, {"overlay", "zfs", "btrfs"})) {
            driveKind = kDriveNormal;
        }
        // A file system that may block is not asked.
        if (CPDriveTable::mayBlock(*mount))
            return;
    }
    bool ro = true;
    valid = cposVolumeStatus(path, ro);
    if (!valid)
        return;
    readOnly = ro;
    if (mount && startsWith(mount->device, "/dev/"))
        label = cposVolumeLabel(mount->device);
}

int CPVolumeInfo::logicalDriveCount() {
    listingSnapshot() = CPDriveTable::current();
    return listingSnapshot().count();
}

bool CPVolumeInfo::getDrive(int index, CPVolumeInfo& out) {
    CPDriveTable& table = listingSnapshot();
    // Index 0 starts a new enumeration and takes a fresh snapshot; higher indexes read the same
    // one, so mounts that come or go meanwhile don't shift the numbering. Loops should therefore
    // start at 0 and run until false is returned.
    if (index == 0 || table.count() == 0)
        table = CPDriveTable::current();
    if (index < 0 || index >= table.count())
        return false;
    out.setFromRoot(table.root(index), table);
    return true;
}
