/*
 * Pins down how paths are taken apart, rewritten, searched and deleted. Tables of literal strings
 * drive the pure path checks, which need nothing on disk; the rest build real files, folders,
 * links and a pipe in a TestFolder and compare the answers with them. A search is a chain: a rule
 * chooses entries, CPFolderInfo::find hands them to a CPFind receiver, and the receiver's return
 * value decides whether the search goes on. CPFindList is a receiver that stores entries, so they
 * can be sorted and then forwarded through a second rule.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "CPFind.h"
#include "TestFolder.h"

namespace {
struct PathCase {
    const char* path;
    const char* name;
    const char* baseName;
    const char* extension;
    const char* folder;
};

// In each row folder plus name gives the path back, which is why the folder keeps its trailing
// separator. The extension starts after the last dot: archive.tar.gz splits into archive.tar and
// gz, while .hidden has an empty base name and the extension hidden.
const PathCase kPathCases[] = {
    {"/home/u/Presets/My.fxp", "My.fxp", "My", "fxp", "/home/u/Presets/"},
    {"/a/archive.tar.gz", "archive.tar.gz", "archive.tar", "gz", "/a/"},
    {"/a/README", "README", "README", "", "/a/"},
    {"relative/f.txt", "f.txt", "f", "txt", "relative/"},
    {"plain", "plain", "plain", "", ""},
    {"/top", "top", "top", "", "/"},
    {"/", "", "", "", "/"},
    {"", "", "", "", ""},
    {"/d/.hidden", ".hidden", "", "hidden", "/d/"},
};

TEST(FileInfo, PartsOfPosixPaths) {
    for (const PathCase& c : kPathCases) {
        CPFileInfo f(c.path);
        EXPECT_EQ(f.path(), c.path);
        EXPECT_EQ(f.nativePath(), c.path);
        EXPECT_EQ(f.name(), c.name) << c.path;
        EXPECT_EQ(f.baseName(), c.baseName) << c.path;
        EXPECT_EQ(f.extension(), c.extension) << c.path;
        EXPECT_EQ(f.folder(), c.folder) << c.path;
        EXPECT_EQ(f.nativeFolder(), c.folder) << c.path;
        // The kind of object decides this, not the disk: even "/" and the empty path count as
        // files here.
        EXPECT_TRUE(f.isFile());
    }
}

struct MoveCase {
    const char* name;
    const char* path;
    bool folder;
    char op; // 'r' moveRelative, 'u' moveUp, 'n' setName, 'b' setBaseName, 'e' setExtension, 'v' setVolume,
             // 'p' setPath
    const char* argument;
    const char* result;
};

// A relative move works on the folder part and keeps the file name: from /p/Presets/User/, "../EQ"
// drops User and enters EQ. Going up at the root changes nothing. setVolume replaces the first
// component, whatever it was, so "dir/f" becomes "/D/f" and a bare "f" becomes "/D". Folder paths
// end with a separator after each change, except the empty path, which must not turn into the
// root.
const MoveCase kMoveCases[] = {
    {"relative_up_and_into", "/p/Presets/User/a.fxp", false, 'r', "../EQ", "/p/Presets/EQ/a.fxp"},
    {"relative_down", "/p/a.fxp", false, 'r', "x/y", "/p/x/y/a.fxp"},
    {"relative_dot", "/p/a.fxp", false, 'r', "./x/.", "/p/x/a.fxp"},
    {"relative_down_then_up", "/p/a.fxp", false, 'r', "x/../y", "/p/y/a.fxp"},
    {"relative_empty", "/p/a.fxp", false, 'r', "", "/p/a.fxp"},
    {"relative_past_root", "/a.fxp", false, 'r', "../..", "/a.fxp"},
    {"relative_trailing_slash", "/p/a", false, 'r', "q/", "/p/q/a"},
    {"file_up", "/p/q/a.fxp", false, 'u', "", "/p/a.fxp"},
    {"file_up_at_root", "/a.fxp", false, 'u', "", "/a.fxp"},
    {"file_up_no_folder", "a.fxp", false, 'u', "", "a.fxp"},
    {"set_name", "/p/a.fxp", false, 'n', "b.eq", "/p/b.eq"},
    {"set_base_name", "/p/a.fxp", false, 'b', "c", "/p/c.fxp"},
    {"set_base_name_no_ext", "/p/README", false, 'b', "X", "/p/X"},
    {"set_extension", "/p/a.fxp", false, 'e', "irm", "/p/a.irm"},
    {"set_extension_empty", "/p/a.fxp", false, 'e', "", "/p/a"},
    {"set_volume_absolute", "/C/dir/f", false, 'v', "D", "/D/dir/f"},
    {"set_volume_relative", "dir/f", false, 'v', "D", "/D/f"},
    {"set_volume_bare", "f", false, 'v', "D", "/D"},
    {"set_volume_single", "/C", false, 'v', "D", "/D"},
    {"folder_stores_separator", "/p/Presets", true, 'p', "/p/Presets", "/p/Presets/"},
    {"folder_keeps_separator", "/p/Presets/", true, 'p', "/x/", "/x/"},
    {"folder_empty_stays_empty", "", true, 'p', "", ""},
    {"folder_relative", "/p/Presets/", true, 'r', "User/../EQ", "/p/Presets/EQ/"},
    {"folder_relative_up", "/p/Presets/", true, 'r', "..", "/p/"},
    {"folder_up", "/p/Presets/", true, 'u', "", "/p/"},
    {"folder_up_to_root", "/p/", true, 'u', "", "/"},
    {"folder_up_at_root", "/", true, 'u', "", "/"},
};

class FileInfoMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(FileInfoMove, Transforms) {
    const MoveCase& c = GetParam();
    // Calls go through the base pointer, so the folder rows show what CPFolderInfo makes of the
    // same operations. Deletion goes through it too, which requires a virtual destructor in
    // CPFileInfo.
    std::unique_ptr<CPFileInfo> f(c.folder ? static_cast<CPFileInfo*>(new CPFolderInfo(c.path))
                                           : new CPFileInfo(c.path));
    // A new letter in the table needs its own case: without one the path stays as built and is
    // compared like that with the expected result.
    switch (c.op) {
    case 'r':
        f->moveRelative(c.argument);
        break;
    case 'u':
        f->moveUp();
        break;
    case 'n':
        f->setName(c.argument);
        break;
    case 'b':
        f->setBaseName(c.argument);
        break;
    case 'e':
        f->setExtension(c.argument);
        break;
    case 'v':
        f->setVolume(c.argument);
        break;
    case 'p':
        f->setPath(c.argument);
        break;
    }
    EXPECT_EQ(f->path(), c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileInfoMove, ::testing::ValuesIn(kMoveCases),
                         [](const ::testing::TestParamInfo<MoveCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and each must be unique within the suite.
                             return std::string(info.param.name);
                         });
} // namespace

TEST(FolderInfo, NameVolumeComponentsAndClone) {
    CPFolderInfo folder("/C/Presets");
    EXPECT_EQ(folder.nativePath(), "/C/Presets/");
    EXPECT_EQ(folder.getName(), "Presets");
    EXPECT_TRUE(folder.isFolder());
    EXPECT_FALSE(folder.isFile());
    std::string volume = "unchanged";
    folder.getVolume(volume);
    EXPECT_EQ(volume, "C");
    // The C expected below is left over from the call on folder, so a caller that reuses a string
    // cannot tell from it whether this path has a volume.
    CPFileInfo relative("dir/f");
    relative.getVolume(volume);
    EXPECT_EQ(volume, "C") << "a relative path leaves out unchanged";
    // Components count from 0 and come without separators. The index one past the last returns
    // false, so a loop can end without knowing the count.
    std::string part;
    EXPECT_TRUE(folder.component(0, part));
    EXPECT_EQ(part, "C");
    EXPECT_TRUE(folder.component(1, part));
    EXPECT_EQ(part, "Presets");
    EXPECT_FALSE(folder.component(2, part));
    // The clone is still a folder when seen through the base pointer; the caller owns it and must
    // delete it.
    std::unique_ptr<CPFileInfo> copy(folder.clone());
    EXPECT_TRUE(copy->isFolder());
    EXPECT_EQ(copy->path(), "/C/Presets/");
}

TEST(WindowsPaths, PortableAndNativeForms) {
    struct Case {
        const char* windows;
        const char* portable;
    };
    const Case cases[] = {
        {"C:\\Presets\\My.fxp", "/C/Presets/My.fxp"},
        {"dir\\f", "dir/f"},
        {"C:\\", "/C/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cpPortableFromWindows(c.windows), c.portable);
        EXPECT_EQ(cpWindowsFromPortable(c.portable), c.windows);
    }
    // The drive colon appears only when a separator follows the first component: "/C/" gives a
    // drive root, but "/C" gives a plain "C".
    EXPECT_EQ(cpWindowsFromPortable("/C"), "C");
    EXPECT_EQ(cpWindowsFromPortable("/C/dir/f"), "C:\\dir\\f");
}

TEST(Masks, CaseInsensitiveWildcards) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    };
    // Unlike in a shell pattern, brackets are literal characters, and "*.*" also matches names
    // without a dot. A question mark needs a character to stand for, so "a?c" rejects "ac". The
    // empty mask matches the empty name but not "x".
    const Case cases[] = {
        {"*.ZIMG", "knob.zimg", true},
        {"*.ZIMG", "knob.ZIMG", true},
        {"*.zimg", "Knob.ZImg", true},
        {"*.ZIMG", "knob.zimg.bak", false},
        {"*.ZIMG", "zimg", false},
        {"*", ".hidden", true},
        {"*.*", "README", true},
        {"a?c", "ABC", true},
        {"a?c", "ac", false},
        {"*.irm", "room.IRM", true},
        {"pre*set*", "PRE-x-SET", true},
        {"[ab]", "a", false},
        {"[ab]", "[AB]", true},
        {"", "", true},
        {"", "x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cpMatchMask(c.mask, c.name), c.match) << c.mask << " vs " << c.name;
}

namespace {
// Collects names until it has max of them.
class Names : public CPFind {
public:
    explicit Names(std::size_t max = 1000) : _max(max) {}
    // The entry is added before the limit is tested, so the one that reaches the limit is kept:
    // with a maximum of 2 the first call returns true (1 < 2), the second returns false and ends
    // the search. Only a string is stored, so nothing here depends on how long entry lives.
    bool found(CPFileInfo* entry) override {
        names.push_back(entry->nativePath());
        return names.size() < _max;
    }
    std::vector<std::string> names;

private:
    std::size_t _max;
};

class AnyRule : public CPFindRule {
public:
    using CPFindRule::CPFindRule;
    bool accept(CPFileInfo*) override { return true; }
};
} // namespace

TEST(FolderInfo, FindDeliversMatchingBareNames) {
    TestFolder dir;
    dir.write("a.ZIMG", "1");
    dir.write("b.zimg", "1");
    dir.write("c.txt", "1");
    dir.write("sub/d.zimg", "1");
    // This folder's name fits the file mask used below, so only its kind can keep it out of the
    // file search.
    std::filesystem::create_directory(dir.file("pics.zimg"));
    CPFolderInfo folder(dir.path());
    EXPECT_TRUE(folder.exists());

    CPFindFileRule files("*.ZIMG");
    Names found;
    folder.find(files, found);
    // sub/d.zimg is absent because the search covers one level. Comparing whole vectors also fixes
    // the order of delivery.
    EXPECT_EQ(found.names, (std::vector<std::string>{"a.ZIMG", "b.zimg"}));

    CPFindFolderRule folders("*");
    Names sub;
    folder.find(folders, sub);
    EXPECT_EQ(sub.names, (std::vector<std::string>{"pics.zimg/", "sub/"}));

    AnyRule all("*");
    // The folder holds five entries, so a size of 2 can only come from found returning false.
    Names first(2);
    folder.find(all, first);
    EXPECT_EQ(first.names.size(), 2u) << "the receiver stops the search";

    Names none;
    // Searching a missing folder is not an error for the receiver: it is simply never called.
    CPFolderInfo(dir.file("missing")).find(all, none);
    EXPECT_TRUE(none.names.empty());
    EXPECT_FALSE(CPFolderInfo(dir.file("missing")).exists());
    EXPECT_FALSE(CPFolderInfo(dir.file("c.txt")).exists());
}

TEST(FindList, CollectsSortsAndForwards) {
    TestFolder dir;
    dir.write("b.fxp", "1");
    dir.write("A.fxp", "1");
    dir.write("c.fxp", "1");
    std::filesystem::create_directory(dir.file("Folder"));
    CPFindList list;
    AnyRule all("*");
    CPFolderInfo(dir.path()).find(all, list);
    ASSERT_EQ(list.entries().size(), 4u);
    list.sort();
    std::vector<std::string> names;
    for (CPFileInfo* e : list.entries())
        names.push_back(e->name());
    // Plain byte order would put Folder before b.fxp, since capitals sort before small letters;
    // the sort must not do that.
    EXPECT_EQ(names, (std::vector<std::string>{"A.fxp", "b.fxp", "c.fxp", "Folder"}));

    CPFindFileRule files("*");
    Names forwarded;
    // Forwarding sends the stored entries, in their sorted order, through a rule to another
    // receiver. The folder drops out here, and the receiver can stop it early just as it stops
    // find.
    list.forward(files, forwarded);
    EXPECT_EQ(forwarded.names, (std::vector<std::string>{"A.fxp", "b.fxp", "c.fxp"}));
    Names one(1);
    list.forward(files, one);
    EXPECT_EQ(one.names.size(), 1u);
}

TEST(FolderInfo, RemoveDeletesTreeButNeverFollowsLinks) {
    TestFolder outside;
    outside.write("keep.txt", "precious");
    outside.write("deep/keep2.txt", "precious");
    TestFolder dir;
    dir.write("tree/a.txt", "1");
    dir.write("tree/sub/b.txt", "1");
    dir.write("tree/sub/subsub/c.txt", "1");
    // The links inside the tree must vanish with it while their targets stay; treelink, made last,
    // stands in for the folder to be deleted itself.
    ASSERT_EQ(::symlink(outside.path().c_str(), dir.file("tree/sub/link").c_str()), 0);
    ASSERT_EQ(::symlink(outside.file("keep.txt").c_str(), dir.file("tree/filelink").c_str()), 0);
    ASSERT_EQ(::symlink(outside.path().c_str(), dir.file("treelink").c_str()), 0);

    EXPECT_FALSE(CPFolderInfo(dir.file("treelink")).remove()) << "a folder path that is a link is refused";
    EXPECT_TRUE(std::filesystem::exists(outside.file("keep.txt")));

    EXPECT_TRUE(CPFolderInfo(dir.file("tree")).remove());
    EXPECT_FALSE(std::filesystem::exists(dir.file("tree")));
    EXPECT_EQ(outside.read("keep.txt"), "precious");
    EXPECT_EQ(outside.read("deep/keep2.txt"), "precious");

    EXPECT_FALSE(CPFolderInfo(dir.file("missing")).remove());
    // An empty folder path stays empty instead of gaining a separator; as "/" this call would
    // address the root folder.
    EXPECT_FALSE(CPFolderInfo("").remove());
}

TEST(FileInfo, ReadableRegularFilesOnly) {
    TestFolder dir;
    dir.write("plain.wav", "RIFF");
    // The mode lets the owner read the pipe, so only its type can rule it out. Opening a pipe for
    // reading normally blocks until a writer appears, so a caller needs this answer before
    // opening.
    ASSERT_EQ(::mkfifo(dir.file("pipe.wav").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(dir.file("plain.wav").c_str(), dir.file("link.wav").c_str()), 0);
    const struct {
        std::string path;
        bool regular;
    } kCases[] = {
        {dir.file("plain.wav"), true},
        {dir.file("link.wav"), true}, // links are followed
        {dir.file("pipe.wav"), false},
        {dir.path(), false},
        {dir.file("missing.wav"), false},
        {"/dev/null", false},
        {"", false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CPFileInfo(c.path).isReadableRegularFile(), c.regular) << c.path;
}

TEST(FileInfo, SameFileFollowsLinksAndSpellings) {
    TestFolder dir;
    dir.write("a/x.txt", "x");
    dir.write("b/y.txt", "y");
    ASSERT_EQ(::symlink(dir.file("a").c_str(), dir.file("toA").c_str()), 0);
    // Both paths must lead to something that exists: equal text is not enough, so missing compared
    // with itself is false, as are two empty strings.
    const struct {
        std::string a;
        std::string b;
        bool same;
    } kCases[] = {
        {dir.file("a"), dir.file("toA"), true},
        {dir.file("a/"), dir.file("b/../a"), true},
        {dir.file("toA/x.txt"), dir.file("a/x.txt"), true},
        {dir.file("a"), dir.file("b"), false},
        {dir.file("a/x.txt"), dir.file("b/y.txt"), false},
        {dir.file("missing"), dir.file("missing"), false},
        {"", "", false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(cpSameFile(c.a, c.b), c.same) << c.a << " ~ " << c.b;
}
