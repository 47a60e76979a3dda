/*
 * Checks how the mounts table becomes a list of drives, and how a path or a drive becomes a volume
 * record. Most tests use a made-up table with a made-up folder check, so the results do not depend
 * on the machine. CPDriveTable parses the text, picks the drives and finds the mount of a path;
 * CPVolumeInfo fills its record from that table and from the volume itself. The last test compares
 * the drives of the running machine with the output of findmnt.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CPFileInfo.h"
#include "CPVolumeInfo.h"
#include "TestFolder.h"
#include "TestProcess.h"

namespace {
// A mounts table as the kernel writes it: octal escapes for blank (\040), TAB (\011) and
// backslash (\134), a duplicate, network, automount and FUSE mounts, a mount below a network
// mount, a RAM disk, a CD, a file mounted over a file and a line that is cut short.
const char* const kFakeMounts =
    "proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n"
    "/dev/fake-sda2 / ext4 rw,relatime 0 0\n"
    "/dev/fake-sda1 /fake/boot/efi vfat rw,relatime,fmask=0077 0 0\n"
    "/dev/fake-sdb1 /fake/media/user/My\\040Disk ntfs3 ro,relatime 0 0\n"
    "/dev/fake-sdb1 /fake/media/user/My\\040Disk ntfs3 ro,relatime 0 0\n"
    "server:/export /fake/mnt/nfs nfs4 rw,relatime,vers=4.2 0 0\n"
    "/dev/fake-sdc1 /fake/mnt/nfs/usb ext4 rw 0 0\n"
    "systemd-1 /fake/mnt/auto autofs rw,relatime,fd=48 0 0\n"
    "/dev/fuse /home/user/remote fuse.sshfs rw,nosuid 0 0\n"
    "/dev/fake-sdd1 /home/user/Back\\134slash\\011tab ext4 rw 0 0\n"
    "tmpfs /fake/tmp tmpfs rw,nosuid,nodev 0 0\n"
    "/dev/fake-sr0 /fake/media/cdrom iso9660 ro,nosuid 0 0\n"
    "/dev/fake-vda /etc/hosts ext4 rw,relatime 0 0\n"
    "cut short\n"
    "//nas/share /fake/mnt/smb cifs rw 0 0\n"
    "/dev/fake-sde1 /fake/mnt/mac/ hfsplus rw 0 0\n"
    "/dev/fake-sda3 / ext4 rw,relatime 0 0\n";

// Replaces the question to the file system, since the made-up mount points do not exist. Only
// /etc/hosts counts as a file, which keeps the mount on it out of the drives.
bool fakeIsFolder(const std::string& path) {
    return path != "/etc/hosts";
}

CPDriveTable fakeTable() {
    TestFolder folder;
    folder.write("mounts", kFakeMounts);
    // parseMounts gets the text and not a path, so the temporary folder may go when this function
    // returns.
    return CPDriveTable(CPDriveTable::parseMounts(folder.read("mounts")), "/home/user", fakeIsFolder);
}

std::vector<std::string> roots(const CPDriveTable& table) {
    std::vector<std::string> out;
    for (int i = 0; i < table.count(); ++i)
        out.push_back(table.root(i));
    return out;
}

// findmnt -r writes blanks and other special bytes as \xHH.
std::string unescapeFindmnt(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A sequence has four characters, so three must follow the backslash. "My\x20Disk" becomes
        // "My Disk", as hex 20 is the blank. The loop's own step skips the fourth character. A
        // sequence that is cut short is copied as it stands.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            out += static_cast<char>(std::strtol(text.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}
} // namespace

TEST(Drives, NameTables) {
    const char* fileSystems[] = {"Unknown", "FAT", "FAT32", "NTFS", "HFS", "HFSPLUS"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(cpFileSystemName(i), fileSystems[i]);
    const char* kinds[] = {"Unknown", "Normal", "CDRom", "Ramdisk"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(cpDriveKindName(i), kinds[i]);
    // Numbers past either end of the table fall back to "Unknown" instead of reading outside it.
    EXPECT_STREQ(cpFileSystemName(6), "Unknown");
    EXPECT_STREQ(cpDriveKindName(-1), "Unknown");
}

TEST(Drives, FakeMountsFile) {
    const CPDriveTable table = fakeTable();
    // Of the 17 lines one is cut short. The duplicate My Disk line is still counted here and
    // disappears only from the list of drives.
    EXPECT_EQ(table.mounts().size(), 16u) << "the cut line is dropped, every other one kept";
    EXPECT_EQ(table.mounts()[3].mountPoint, "/fake/media/user/My Disk");
    EXPECT_TRUE(table.mounts()[3].readOnlyOption);
    EXPECT_FALSE(table.mounts()[1].readOnlyOption);
    EXPECT_EQ(table.mounts()[14].mountPoint, "/fake/mnt/mac") << "a trailing '/' is dropped";
    // The root comes first and the home folder second, even though home has no mount of its own
    // here; the others follow in table order, each once and with a trailing '/'. Left out are
    // proc, the network, automount and FUSE mounts, the disk mounted below the network mount, the
    // RAM disk and the mount on a file.
    const std::vector<std::string> expected = {"/", "/home/user/", "/fake/boot/efi/", "/fake/media/user/My Disk/",
                                               "/home/user/Back\\slash\ttab/", "/fake/media/cdrom/", "/fake/mnt/mac/"};
    EXPECT_EQ(roots(table), expected);
}

TEST(Drives, MountOfAPathIsTheLongestMatch) {
    const CPDriveTable table = fakeTable();
    // Every mount in the table is searched, not just the drives, so paths on the network mount, on
    // the disk below it and on the RAM disk are found too. A relative path belongs to no mount.
    struct Row {
        const char* path;
        const char* device; // null: no mount
    } rows[] = {
        {"/fake/media/user/My Disk/x/y.wav", "/dev/fake-sdb1"},
        {"/fake/media/user/My Disk", "/dev/fake-sdb1"},
        {"/fake/media/user/My Diskette/a", "/dev/fake-sda3"}, // component-wise, and the later "/" hides the first
        {"/fake/mnt/nfs/usb/f", "/dev/fake-sdc1"},
        {"/fake/mnt/nfs/f", "server:/export"},
        {"/", "/dev/fake-sda3"},
        {"/fake/tmp/", "tmpfs"},
        {"relative/path", nullptr},
    };
    for (const Row& row : rows) {
        const CPMountEntry* mount = table.mountFor(row.path);
        if (!row.device) {
            EXPECT_EQ(mount, nullptr) << row.path;
            continue;
        }
        // Must stop the test here, because the next line reads through the pointer.
        ASSERT_NE(mount, nullptr) << row.path;
        EXPECT_EQ(mount->device, row.device) << row.path;
    }
}

// Kinds come from the mounts table even where the volume cannot be asked (the fake mount points
// do not exist, and those that may block are never asked).
TEST(Drives, VolumeKindsFromTheTable) {
    const CPDriveTable table = fakeTable();
    // The volume is the root without its outer slashes. It is not shortened to the mount point:
    // /fake/tmp/a keeps its last part, yet gets its kind from the tmpfs mount above it. Network
    // and automount entries stay unknown in both columns.
    struct Row {
        const char* root;
        const char* volume;
        int fileSystem, driveKind;
        bool removable;
    } rows[] = {
        {"/fake/media/user/My Disk/", "fake/media/user/My Disk", kFileSystemNTFS, kDriveNormal, false},
        {"/fake/boot/efi", "fake/boot/efi", kFileSystemFAT32, kDriveNormal, false},
        {"/fake/mnt/mac/", "fake/mnt/mac", kFileSystemHFSPlus, kDriveNormal, false},
        {"/fake/media/cdrom/", "fake/media/cdrom", kFileSystemUnknown, kDriveCDRom, true},
        {"/fake/tmp/a/", "fake/tmp/a", kFileSystemUnknown, kDriveRamdisk, false},
        {"/fake/mnt/nfs/", "fake/mnt/nfs", kFileSystemUnknown, kDriveUnknown, false},
        {"/fake/mnt/smb/", "fake/mnt/smb", kFileSystemUnknown, kDriveUnknown, false},
        {"/fake/mnt/auto/", "fake/mnt/auto", kFileSystemUnknown, kDriveUnknown, false},
    };
    CPVolumeInfo info;
    for (const Row& row : rows) {
        info.label = "from before"; // a reused record
        info.setFromRoot(row.root, table);
        EXPECT_EQ(info.volume, row.volume) << row.root;
        EXPECT_EQ(info.fileSystem, row.fileSystem) << row.root;
        EXPECT_EQ(info.driveKind, row.driveKind) << row.root;
        EXPECT_EQ(info.removable, row.removable) << row.root;
        EXPECT_FALSE(info.valid) << row.root;
        // Read-only is the cautious default that remains when the volume gives no answer, even for
        // /fake/boot/efi, which the table lists as rw.
        EXPECT_TRUE(info.readOnly) << row.root;
        EXPECT_EQ(info.label, "") << row.root;
    }
}

TEST(Drives, ResetAndRoot) {
    CPVolumeInfo info;
    EXPECT_TRUE(info.readOnly);
    EXPECT_FALSE(info.valid);
    EXPECT_FALSE(info.removable);
    EXPECT_EQ(info.fileSystem, 0);
    EXPECT_EQ(info.driveKind, 0);
    info.setFromRoot("/");
    EXPECT_TRUE(info.valid);
    // Nothing is left of "/" once its slash is dropped.
    EXPECT_EQ(info.volume, "");
    // A file's volume is the mount that holds it.
    TestFolder folder;
    folder.write("f.txt", "x");
    CPVolumeInfo byFile{CPFileInfo(folder.file("f.txt"))};
    EXPECT_TRUE(byFile.valid);
    const CPDriveTable table = CPDriveTable::current();
    const CPMountEntry* mount = table.mountFor(folder.file("f.txt"));
    ASSERT_NE(mount, nullptr);
    // The volume lacks the leading '/'. Putting it back gives the mount point, and for the root
    // volume, which is empty, it gives "/".
    EXPECT_EQ("/" + byFile.volume, mount->mountPoint == "/" ? std::string("/") : mount->mountPoint);
}

// The drives of this machine against findmnt's list of real file systems: every real local
// file system findmnt shows is a drive, and every drive beyond "/" and the home folder is one
// findmnt shows, with its read-only state.
TEST(Drives, ThisMachineAgainstFindmnt) {
    std::string output;
    // Raw output escapes blanks inside a field, so the four columns can be split at blanks below.
    // The -n option leaves out the heading, which would otherwise be read as a mount.
    const int status = runProgram({"findmnt", "--real", "-r", "-n", "-o", "TARGET,SOURCE,FSTYPE,OPTIONS"}, &output);
    if (status == 127)
        GTEST_SKIP() << "findmnt is not installed";
    ASSERT_EQ(status, 0);
    struct Real {
        std::string source, type;
        bool readOnly;
    };
    std::map<std::string, Real> real;
    std::istringstream lines(output);
    std::string target, source, type, options;
    while (lines >> target >> source >> type >> options) {
        CPMountEntry entry{unescapeFindmnt(source), unescapeFindmnt(target), type, false};
        // The added commas make this match a whole option: "ro" is found at the start or end of
        // the list, while "errors=remount-ro" is not taken for it.
        const bool ro = ("," + options + ",").find(",ro,") != std::string::npos;
        // A later mount on the same point replaces the earlier one, just as it hides it on the
        // machine.
        real[entry.mountPoint] = Real{entry.device, type, ro};
    }
    ASSERT_TRUE(real.count("/"));

    const CPDriveTable table = CPDriveTable::current();
    std::set<std::string> drives;
    const int count = CPVolumeInfo::logicalDriveCount();
    EXPECT_EQ(count, table.count());
    const char* home = std::getenv("HOME");
    CPVolumeInfo info;
    int listed = 0;
    // Also proves that getDrive succeeds for each index up to the count and then returns false.
    while (CPVolumeInfo::getDrive(listed, info)) {
        ++listed;
        const std::string root = "/" + info.volume;
        drives.insert(root);
        EXPECT_TRUE(info.valid) << root;
        // These two are listed in any case, and the home folder need not be a mount that findmnt
        // shows.
        if (root == "/" || (home && root == home))
            continue;
        ASSERT_TRUE(real.count(root)) << root << " is no real file system for findmnt";
        EXPECT_EQ(info.readOnly, real[root].readOnly) << root;
    }
    EXPECT_EQ(listed, count);
    EXPECT_FALSE(CPVolumeInfo::getDrive(count, info));
    EXPECT_TRUE(drives.count("/"));
    for (const auto& [mountPoint, fs] : real) {
        const CPMountEntry entry{fs.source, mountPoint, fs.type, fs.readOnly};
        // The opposite direction is limited to local devices. Mounts that may block are left out,
        // because asking them could hang the test.
        if (fs.source.compare(0, 5, "/dev/") != 0 || CPDriveTable::mayBlock(entry))
            continue;
        EXPECT_TRUE(drives.count(mountPoint)) << mountPoint << " is missing";
        CPVolumeInfo volume;
        volume.setFromRoot(mountPoint);
        EXPECT_EQ(volume.readOnly, fs.readOnly) << mountPoint;
    }
}
