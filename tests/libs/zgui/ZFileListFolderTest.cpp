// Reading a folder for the file list and moving between folders: normal forms, the root guard,
// the folder one level up, and the entries of a real temporary tree.
#include "CPFind.h"
#include "ZFileListFolder.h"
#include "ZFileListTestTree.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> namesOf(const CPFindList& list) {
    std::vector<std::string> out;
    for (const CPFileInfo* e : list.entries())
        out.push_back(e->getName() + (e->isLink() ? "@" : ""));
    return out;
}

TEST(FileListFolder, NormalFormsAreLexical) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"/", "/"},
        {"//", "/"},
        {"/a/b/", "/a/b"},
        {"/a//b///", "/a/b"},
        {"/a/./b/.", "/a/b"},
        {"/a/b/../c/", "/a/c"},
        {"/a/..", "/"},
        {"/../..", "/"},
        {"a/b/", "a/b"},
        {"a/..", "."},
        {"./", "."},
        {"../a", "../a"},
        {"a/../../b", "../b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZFileListFolder::normalised(c.in), c.out) << c.in;
}

TEST(FileListFolder, TheRootGuardLetsTheUserUpOnlyFromStrictlyBelowTheRoot) {
    const struct {
        const char* folder;
        const char* root;
        bool below;
    } cases[] = {
        {"/r/", "/r/", false},     {"/r", "/r/", false},
        {"/r/./", "/r", false},    {"/r/a/../", "/r/", false}, // the root under another spelling
        {"/r/a/", "/r/", true},    {"/r/a/b/", "/r", true},
        {"/ra/", "/r/", false},    // a sibling that shares the root's letters
        {"/", "/r/", false},       // above the root
        {"/other/", "/r/", false}, // beside it
        {"/r/a/", "", true},       // no root: anywhere but the drive list
        {"/", "", true},           {"", "", false},
        {"", "/r/", false},        {"/a/", "/", true},
        {"/", "/", false},         {"a/", ".", true},
        {"../a/", ".", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZFileListFolder::isBelowRoot(c.folder, c.root), c.below) << c.folder << " root " << c.root;
}

TEST(FileListFolder, OneLevelUp) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/a/b/", "/a/"}, {"/a/b", "/a/"}, {"/a/", "/"}, {"/a/b/../c/", "/a/"},
        {"/", ""},                                       // above the root folder: the drive list
        {"", ""},         {"a/b/", "a/"},  {"a/", "a/"}, // a relative folder has no parent of its own
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZFileListFolder::parentFolder(c.in), c.out) << c.in;
}

TEST(FileListFolder, ReadsFoldersAndFilesSortedWithoutCaseAndSkipsLinksIntoLoops) {
    ZFileListTestTree tree;
    ASSERT_TRUE(tree.ok());
    CPFindFolderRule folders("*");
    CPFindList foundFolders;
    ZFileListFolder::read(tree.root(), folders, foundFolders);
    // "up" (to the parent) and "self" lead into loops; "toBeta" does not. Dot folders are
    // entries here: which rows show is the list's decision.
    EXPECT_EQ(namesOf(foundFolders),
              (std::vector<std::string>{".hidden", "Alpha", "beta", "locked", "toBeta@", "x.ani"}));

    CPFindFileRule files("*");
    CPFindList foundFiles;
    ZFileListFolder::read(tree.root(), files, foundFiles);
    // By base name: ".profile" has the empty one, ".config.json" ".config".
    // Neither the dangling link nor the named pipe "pipe.wav" is listed.
    EXPECT_EQ(namesOf(foundFiles),
              (std::vector<std::string>{".profile", ".config.json", "A.wav", "b.txt", "C.fxp", "readme"}));
}

TEST(FileListFolder, LoopsAreFoundThroughAncestorsAndOtherSpellings) {
    ZFileListTestTree tree;
    ASSERT_TRUE(tree.ok());
    CPFolderInfo up("up/");
    up.setLink(true);
    CPFolderInfo toBeta("toBeta/");
    toBeta.setLink(true);
    CPFolderInfo plainAlpha("Alpha/");
    EXPECT_TRUE(ZFileListFolder::leadsIntoLoop(tree.root(), up));
    EXPECT_FALSE(ZFileListFolder::leadsIntoLoop(tree.root(), toBeta));
    EXPECT_FALSE(ZFileListFolder::leadsIntoLoop(tree.root(), plainAlpha));
    // The same folder under another spelling.
    EXPECT_TRUE(ZFileListFolder::leadsIntoLoop(tree.path("beta/../"), up));
    // From inside beta, a link to the tree's folder (two levels of the walk) is a loop too.
    ASSERT_EQ(::symlink("..", tree.path("beta/back").c_str()), 0);
    CPFolderInfo back("back/");
    back.setLink(true);
    EXPECT_TRUE(ZFileListFolder::leadsIntoLoop(tree.path("beta/"), back));
    EXPECT_TRUE(ZFileListFolder::leadsIntoLoop(tree.path("toBeta/"), back));
}

TEST(FileListFolder, AnUnreadableFolderYieldsNoEntries) {
    ZFileListTestTree tree;
    ASSERT_TRUE(tree.ok());
    CPFindFileRule files("*");
    CPFindList found;
    // A folder that vanished since it was listed cannot be read by anyone, root included.
    ZFileListFolder::read(tree.path("gone/"), files, found);
    EXPECT_TRUE(found.entries().empty());
    found.entries().clear();
    CPFindList readable;
    ZFileListFolder::read(tree.path("beta/"), files, readable);
    const bool ran = tree.withLockedUnreadable([&] {
        ZFileListFolder::read(tree.path("locked/"), files, found);
        // The folder beside it still reads for that user.
        ZFileListFolder::read(tree.path("beta/"), files, readable);
    });
    if (!ran)
        GTEST_SKIP() << "no user that mode 000 keeps out (the vanished folder was tested)";
    EXPECT_TRUE(found.entries().empty());
    EXPECT_EQ(readable.entries().size(), 2u);
}

} // namespace
