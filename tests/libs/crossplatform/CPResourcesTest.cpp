/*
 * Exercises the lookup of packed resources by name and type, the loading of images from the module
 * table and the resource folder, and the tool that generates such a table. The fixture cases point
 * the shared module pointer at a generated table or at one built in memory, put files and links in
 * a temporary folder, then compare the streams or image names that come back. The module pointer,
 * resource folder and locale outlive a case, so the fixture sets the first two before a case and
 * puts all three back after it. The packer cases need no fixture: they run the tool as a child
 * process and parse the source it writes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CPBinaryInputStream.h"
#include "CPBinaryOutputStream.h"
#include "CPBitmap.h"
#include "CPFind.h"
#include "CPResources.h"
#include "CPUtilities.h"
#include "ModuleResources.h"
#include "TestFolder.h"

const CPModuleResources& fixtureResources();

namespace {
// Reads from the current position to the end, so a stream that did not start at the document would
// show up as different text. The caller has to open the stream first.
std::string streamText(CPMemBinaryInputStream& s) {
    std::string out(static_cast<std::size_t>(s.file()->size() - s.file()->tell()), '\0');
    // With nothing left to read, the string is empty and the stream is not asked for bytes.
    if (!out.empty())
        s.readBytes(&out[0], static_cast<int>(out.size()));
    return out;
}

// Binary mode keeps line endings as they are on disk. A file that cannot be opened gives an empty
// string, which then fails the comparison with the resource.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Goes through the bitmap's own writer, so the test data follows the block format without spelling
// it out. The cases pick a different size for each image they must tell apart and later recognise
// it by width or height.
std::string blockBytes(int w, int h, unsigned int argb) {
    CPBitmap b;
    b.resize(w, h);
    b.fill(argb);
    CPMemBinaryOutputStream out;
    b.writeBlock(out);
    return std::string(reinterpret_cast<const char*>(out.memFile()->data()), static_cast<std::size_t>(out.memFile()->size()));
}

// Builds one table entry: the name length as four bytes, lowest first, then the name, then the
// payload. A negative claimedLength means the real length, so "Page" begins with 04 00 00 00. Any
// other value is written as given, whatever the name's size: 1000 becomes E8 03 00 00.
std::string blob(const std::string& name, const std::string& payload, int claimedLength = -1) {
    std::uint32_t n = claimedLength < 0 ? static_cast<std::uint32_t>(name.size()) : static_cast<std::uint32_t>(claimedLength);
    std::string b;
    for (int i = 0; i < 4; ++i)
        b += static_cast<char>((n >> (8 * i)) & 0xFF);
    return b + name + payload;
}

// Restores the module table, the resource folder and the locale after each case.
class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        _module = moduleInstance();
        setModuleInstance(&ondevarModuleResources());
        setResourceFolder(_folder.path());
    }
    // useTable leaves the module pointer aimed at a member of this fixture, so the saved pointer
    // must go back before the members are destroyed. The empty folder name selects the default
    // folder again.
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        setModuleInstance(_module);
        setResourceFolder("");
    }
    // A table of the given blobs (kept alive by the fixture).
    void useTable(const std::vector<std::pair<const char*, std::string>>& blobs) {
        _blobs.clear();
        _records.clear();
        for (const auto& b : blobs)
            _blobs.push_back(b.second);
        // The records keep raw pointers into the strings, so this loop starts only after the last
        // string was added. Growing _blobs later could move the strings and leave the pointers
        // dangling.
        for (std::size_t i = 0; i < blobs.size(); ++i)
            _records.push_back(CPResourceRecord{blobs[i].first, reinterpret_cast<const unsigned char*>(_blobs[i].data()),
                                                static_cast<int>(_blobs[i].size())});
        // An empty list gives a table of zero records, which the folder cases use so that no
        // module image joins the result.
        _table = CPModuleResources{_records.data(), static_cast<int>(_records.size())};
        setModuleInstance(&_table);
    }
    // Switches the whole process to the Turkish locale and leaves it there for TearDown to reset.
    // It is false when the locale is not installed, and also when the C library maps i to a plain
    // I, as the cases would then prove nothing.
    bool turkishLocale() {
        return std::setlocale(LC_ALL, "tr_TR.ISO-8859-9") && std::toupper('i') != 'I';
    }

    TestFolder _folder;
    const CPModuleResources* _module = nullptr;
    std::vector<std::string> _blobs;
    std::vector<CPResourceRecord> _records;
    CPModuleResources _table{nullptr, 0};
};

std::vector<std::string> names(const CPAutoPtrArray<CPBitmapResource>& images) {
    std::vector<std::string> out;
    for (const CPBitmapResource* r : images)
        out.push_back(r->name);
    return out;
}
} // namespace

TEST_F(Resources, DefaultFolderIsResourcesBesideTheModule) {
    setResourceFolder("");
    EXPECT_EQ(resourceFolder(), getPluginModuleFolder() + "Resources/");
    // A folder given without a closing slash gets one, so file names can be appended directly.
    setResourceFolder("/some/where");
    EXPECT_EQ(resourceFolder(), "/some/where/");
}

TEST_F(Resources, PackedTableHoldsTheLayoutsAndImagesByPathName) {
    setModuleInstance(&fixtureResources());
    const CPResourceIndex& layouts = resourceIndex("XML");
    // The keys come out in name order, with the subfolder kept and the extension dropped, because
    // the extension is what selects the index.
    std::vector<std::string> keys;
    for (const auto& e : layouts)
        keys.push_back(e.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"Pages/PageDelay", "Top"}));
    // A second request for the same type returns the same object, so a reference taken earlier
    // still denotes the current index.
    EXPECT_EQ(&resourceIndex("XML"), &layouts);
    CPMemBinaryInputStream s;
    ASSERT_TRUE(openResource(s, "Pages/PageDelay.xml"));
    EXPECT_EQ(streamText(s), fileText(ONDEVAR_SOURCE_DIR "/tests/libs/crossplatform/resource-fixture/Pages/PageDelay.xml"));
    ASSERT_TRUE(openResource(s, "Top.xml"));
    EXPECT_EQ(streamText(s), "<Top/>\n");
    EXPECT_EQ(resourceIndex("ZIMG").count("Knob64Body"), 1u);
}

TEST_F(Resources, ModuleImagesAreTheGeneratedBlocks) {
    CPAutoPtrArray<CPBitmapResource> images;
    ASSERT_TRUE(loadImageResources(images));
    const std::vector<std::string> loaded = names(images);
    EXPECT_EQ(loaded.size(), resourceIndex("ZIMG").size());
    EXPECT_TRUE(std::is_sorted(loaded.begin(), loaded.end())) << "in the table's name order";
    // The names were collected in image order, so a position in one list is valid in the other. An
    // unknown name gives null, which the callers assert on before use.
    const auto at = [&](const std::string& name) -> const CPBitmap* {
        const auto it = std::find(loaded.begin(), loaded.end(), name);
        return it == loaded.end() ? nullptr : images[static_cast<std::size_t>(it - loaded.begin())]->bitmap;
    };
    // A plain image and a film strip, as the generator draws them.
    const CPBitmap* led = at("LedOn");
    ASSERT_NE(led, nullptr);
    EXPECT_EQ(led->width(), 6);
    // The top byte of a pixel is its alpha: 0xFF here for an opaque centre, and zero below for the
    // transparent corner.
    EXPECT_EQ(led->pixel(3, 3), 0xFFF2A541u);
    EXPECT_EQ(led->pixel(0, 0) >> 24, 0u);
    const CPBitmap* knob = at("Knob64Body");
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(knob->asAnimationBitmap(), nullptr);
    EXPECT_EQ(knob->asAnimationBitmap()->frames().size(), 65u);
    EXPECT_EQ(knob->width(), 64);
    EXPECT_EQ(knob->pixel(32, 32) >> 24, 0xFFu);
}

TEST_F(Resources, ModuleLayoutStartsAtTheDocument) {
    CPMemBinaryInputStream s;
    ASSERT_TRUE(openResource(s, "Placeholder.xml"));
    // The table entry begins with a length and a name, yet position zero is already the first byte
    // of the document.
    EXPECT_EQ(s.file()->tell(), 0);
    EXPECT_EQ(streamText(s), fileText(ONDEVAR_SOURCE_DIR "/resources/Placeholder.xml"));
    // A module resource is presented as external memory, whereas the file fallback tested in the
    // next case is not.
    EXPECT_TRUE(s.memFile()->isExternal());
    // The resource wins over a file of the same name.
    _folder.write("Placeholder.xml", "<Other/>");
    ASSERT_TRUE(openResource(s, "Placeholder.xml"));
    EXPECT_NE(streamText(s), "<Other/>");
}

TEST_F(Resources, FileFallbackIsReadWholeAndBounded) {
    CPMemBinaryInputStream s;
    EXPECT_FALSE(openResource(s, "Nothing.xml"));
    _folder.write("Skins/Page.xml", "<Page/>");
    ASSERT_TRUE(openResource(s, "Skins/Page.xml"));
    EXPECT_FALSE(s.memFile()->isExternal());
    EXPECT_EQ(streamText(s), "<Page/>");
    // An empty file counts as not found, just like a missing one.
    _folder.write("Empty.xml", "");
    EXPECT_FALSE(openResource(s, "Empty.xml"));
    std::filesystem::create_directories(_folder.file("Folder.xml"));
    EXPECT_FALSE(openResource(s, "Folder.xml"));
    // Opening a FIFO for reading normally waits for a writer, and there is none here. The lookup
    // has to turn it down without waiting, or this case would hang.
    ASSERT_EQ(::mkfifo(_folder.file("Fifo.xml").c_str(), 0600), 0);
    EXPECT_FALSE(openResource(s, "Fifo.xml"));
    // One byte over the cap (a sparse file) is refused; the cap itself is read.
    for (int extra : {1, 0}) {
        std::string big = _folder.file("Big.xml");
        { std::ofstream(big, std::ios::binary) << ""; }
        std::filesystem::resize_file(big, static_cast<std::uintmax_t>(kMaxResourceFileBytes + extra));
        EXPECT_EQ(openResource(s, "Big.xml"), extra == 0);
    }
    // The loop ends with the file of exactly the permitted size, so the stream still holds that
    // one. Swapping the two loop values would break this check.
    EXPECT_EQ(s.file()->size(), kMaxResourceFileBytes);
}

// In this locale toupper('i') is not 'I', so a locale-aware conversion would turn "zimg" into
// something that does not match the type "ZIMG". The lookup must convert ASCII letters on its own.
TEST_F(Resources, ResourceTypeIsTheExtensionInAsciiCapitals) {
    if (!turkishLocale())
        GTEST_SKIP() << "no Turkish single-byte locale";
    CPMemBinaryInputStream s;
    ASSERT_TRUE(openResource(s, "LedOn.zimg"));
    EXPECT_EQ(streamText(s).substr(0, 4), "QKBM");
    EXPECT_EQ(cpAsciiUppered("zimg"), "ZIMG");
    EXPECT_EQ(cpAsciiLowered("ANI"), "ani");
}

TEST_F(Resources, IndexSkipsBlobsShorterThanTheirNameAndKeepsTheFirstOfEqualNames) {
    // Of the five XML entries two survive. The second "Page" loses to the first, "Long" claims
    // 1000 name bytes but has four, and the two-byte entry cannot even hold the length field. A
    // name of length zero is valid.
    useTable({{"XML", blob("Page", "<first/>")},
              {"XML", blob("Page", "<second/>")},
              {"XML", blob("Long", "", 1000)},
              {"XML", std::string("\x02\x00", 2)},
              {"XML", blob("", "<unnamed/>")},
              {"ZIMG", blob("Image", blockBytes(1, 1, 0))}});
    const CPResourceIndex& index = resourceIndex("XML");
    EXPECT_EQ(index.size(), 2u);
    EXPECT_EQ(index.count("Long"), 0u);
    CPMemBinaryInputStream s;
    ASSERT_TRUE(openResource(s, "Page.xml"));
    EXPECT_EQ(streamText(s), "<first/>");
    // Removing the extension leaves an empty name, which finds the entry stored with no name.
    ASSERT_TRUE(openResource(s, ".xml"));
    EXPECT_EQ(streamText(s), "<unnamed/>");
}

// Images from the folder come first, then those module images whose names are not yet taken. Back
// is therefore the 5-wide file rather than the 2-wide module image, and Dial exists only as a
// file. Knob's file is damaged, so the module supplies it, and the first of its two entries wins
// with width 3.
TEST_F(Resources, OverrideFilesComeFirstAndDamagedOnesFallBackToTheModuleImage) {
    useTable({{"ZIMG", blob("Back", blockBytes(2, 2, 0xFF000001u))},
              {"ZIMG", blob("Knob", blockBytes(3, 3, 0xFF000002u))},
              {"ZIMG", blob("Broken", "QKBM")},
              {"ZIMG", blob("Knob", blockBytes(4, 4, 0xFF000003u))},
              {"XML", blob("Back", "<x/>")}});
    _folder.write("Back.ZIMG", blockBytes(5, 5, 0xFF0000AAu));
    // Cutting the block to 30 bytes makes it unreadable. A failed file must not reserve its name,
    // or the module's Knob would be lost as well.
    _folder.write("Knob.ZIMG", blockBytes(6, 6, 0).substr(0, 30));
    _folder.write("Skins/Dial.zimg", blockBytes(1, 2, 0xFF0000BBu));
    // A folder with the ANI extension is not entered, in either spelling, so Frame does not appear
    // as a separate image.
    _folder.write("Meter.ANI/Frame.ZIMG", blockBytes(1, 1, 0));
    _folder.write("Meter.Ani/Frame.ZIMG", blockBytes(1, 1, 0));
    _folder.write("Readme.txt", "x");
    CPAutoPtrArray<CPBitmapResource> images;
    EXPECT_TRUE(loadImageResources(images));
    EXPECT_EQ(names(images), (std::vector<std::string>{"Back", "Skins/Dial", "Knob"}));
    EXPECT_EQ(images[0]->bitmap->width(), 5);
    EXPECT_EQ(images[1]->bitmap->height(), 2);
    EXPECT_EQ(images[2]->bitmap->width(), 3);
}

TEST_F(Resources, AnimationFoldersAreSkippedInAnyLocale) {
    if (!turkishLocale())
        GTEST_SKIP() << "no Turkish single-byte locale";
    useTable({});
    _folder.write("Meter.ANI/Frame.ZIMG", blockBytes(1, 1, 0));
    _folder.write("Skins/Dial.ZIMG", blockBytes(1, 1, 0));
    CPAutoPtrArray<CPBitmapResource> images;
    loadImageResources(images);
    EXPECT_EQ(names(images), std::vector<std::string>{"Skins/Dial"});
}

// Files of a folder come before its subfolders, and each group is ordered by byte value: A is 65,
// _ is 95 and a is 97. That is why p/b stands ahead of p/Z/In. The order does not depend on the
// locale or on how the directory lists its entries.
TEST_F(Resources, FolderWalkOrderIsByNameBytes) {
    useTable({});
    for (const char* name : {"b", "B", "a", "_", "A"})
        _folder.write(std::string(name) + ".ZIMG", blockBytes(1, 1, 0));
    for (const char* name : {"z", "Z"})
        _folder.write(std::string(name) + "/In.ZIMG", blockBytes(1, 1, 0));
    CPAutoPtrArray<CPBitmapResource> images;
    loadImageFolder(_folder.path(), "p/", images);
    EXPECT_EQ(names(images), (std::vector<std::string>{"p/A", "p/B", "p/_", "p/a", "p/b", "p/Z/In", "p/z/In"}));
}

TEST_F(Resources, FolderWalkNeverLoopsThroughLinksAndHasADepthLimit) {
    useTable({});
    _folder.write("Skins/Dial.ZIMG", blockBytes(1, 1, 0));
    // Up and Root both lead back to the top folder, one by a relative and one by an absolute
    // target. That folder is already being walked, so neither may be entered.
    ASSERT_EQ(::symlink("..", _folder.file("Skins/Up").c_str()), 0);
    ASSERT_EQ(::symlink(_folder.path().c_str(), _folder.file("Skins/Root").c_str()), 0);
    ASSERT_EQ(::symlink("Skins", _folder.file("Alias").c_str()), 0);
    std::string deep;
    // Makes one level more than the limit. The deepest image, numbered kMaxImageFolderDepth + 1,
    // must be missing from the result, which is why the loop building the expected names stops one
    // earlier.
    for (int i = 0; i <= kMaxImageFolderDepth; ++i) {
        deep += "d/";
        _folder.write(deep + "L" + std::to_string(i + 1) + ".ZIMG", blockBytes(1, 1, 0));
    }
    CPAutoPtrArray<CPBitmapResource> images;
    loadImageFolder(_folder.path(), "", images);
    std::vector<std::string> got = names(images);
    // The alias is another way into Skins, which is not on the walk yet: taken once there.
    std::vector<std::string> expected{"Alias/Dial", "Skins/Dial"};
    std::string prefix;
    for (int i = 0; i < kMaxImageFolderDepth; ++i) {
        prefix += "d/";
        expected.push_back(prefix + "L" + std::to_string(i + 1));
    }
    EXPECT_EQ(got, expected);
}

TEST_F(Resources, FolderWalkStaysOnItsFileSystem) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/dev/shm/cpres-XXXXXX";
    if (!::mkdtemp(pattern))
        GTEST_SKIP() << "no /dev/shm";
    std::string other = pattern;
    struct stat a, b;
    // The case means something only if the two folders are on different devices. Otherwise the
    // extra folder is removed before skipping, since TestFolder does not own it.
    if (::stat(other.c_str(), &a) != 0 || ::stat(_folder.path().c_str(), &b) != 0 || a.st_dev == b.st_dev) {
        std::filesystem::remove_all(other);
        GTEST_SKIP() << "no second file system";
    }
    std::ofstream(other + "/Far.ZIMG", std::ios::binary) << blockBytes(1, 1, 0);
    useTable({});
    // The link leads to a readable folder with a valid image, so only the change of device can
    // keep Far out of the list.
    ASSERT_EQ(::symlink(other.c_str(), _folder.file("Elsewhere").c_str()), 0);
    _folder.write("Near.ZIMG", blockBytes(1, 1, 0));
    CPAutoPtrArray<CPBitmapResource> images;
    loadImageFolder(_folder.path(), "", images);
    EXPECT_EQ(names(images), std::vector<std::string>{"Near"});
    std::filesystem::remove_all(other);
}

TEST_F(Resources, FolderSearchReportsLinks) {
    _folder.write("Real/f.txt", "x");
    _folder.write("file.txt", "x");
    ASSERT_EQ(::symlink("Real", _folder.file("Link").c_str()), 0);
    ASSERT_EQ(::symlink("file.txt", _folder.file("filelink").c_str()), 0);
    CPFindList found;
    struct Any : CPFindRule {
        // Accepts everything, so the list shows what the search itself reports. It does not
        // descend: f.txt inside Real is absent.
        bool accept(CPFileInfo*) override { return true; }
    } rule;
    CPFolderInfo(_folder.path()).find(rule, found);
    found.sortByNameBytes();
    std::vector<std::string> got;
    // A link to a folder is marked both as folder and as link, while a link to a file is marked as
    // link only. A walker needs both answers to decide whether to follow.
    for (const CPFileInfo* e : found.entries())
        got.push_back(e->name() + (e->isFolder() ? "/" : "") + (e->isLink() ? "@" : ""));
    EXPECT_EQ(got, (std::vector<std::string>{"Link/@", "Real/", "file.txt", "filelink@"}));
    // The first entry after sorting is Link, so the copy shows that cloning keeps the link mark.
    // The caller owns the clone.
    std::unique_ptr<CPFileInfo> copy(found.entries()[0]->clone());
    EXPECT_TRUE(copy->isLink());
}

namespace {
// Runs the packer on two folders of the test folder; its exit status.
int runPacker(const TestFolder& folder) {
    // The arguments are the source to write, the dependency file, the layout folder, the image
    // folder and the name of the generated function. Quotes keep a path with spaces in one piece.
    // Error output is dropped because some cases expect a refusal.
    std::string command = std::string("'") + ONDEVAR_RESOURCE_PACKER + "' '" + folder.file("out.cpp") + "' '" +
                          folder.file("out.d") + "' '" + folder.file("layouts") + "' '" + folder.file("images") +
                          "' packedTable 2>/dev/null";
    return std::system(command.c_str());
}

// The bytes of the generated array kBlob<index>: string literal pieces of three-digit octal
// escapes, the array declared one longer for the literal's terminating zero.
std::string generatedBlob(const std::string& cpp, int index) {
    const std::string head = "const unsigned char kBlob" + std::to_string(index) + "[";
    const std::size_t at = cpp.find(head);
    if (at == std::string::npos)
        return std::string();
    // The number ends at the first character that is not a digit, so "[12 + 1]" gives 12, the
    // length without the terminating zero.
    const long declared = std::strtol(cpp.c_str() + at + head.size(), nullptr, 10);
    // The first semicolon after the head ends the array, which holds because data bytes appear as
    // escapes and not as plain characters.
    const std::size_t begin = cpp.find("] =", at), end = cpp.find(';', at);
    std::string out;
    for (std::size_t i = begin; i + 3 < end; ++i)
        if (cpp[i] == '\\') {
            // For example \121 is 64 + 16 + 1 = 81, the letter Q. The index then skips the three
            // digits, and the loop bound ensures that three characters follow a backslash.
            out += static_cast<char>(std::strtol(cpp.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
        }
    EXPECT_NE(cpp.find(head + std::to_string(declared) + " + 1] ="), std::string::npos);
    EXPECT_EQ(static_cast<std::size_t>(declared), out.size());
    return out;
}
} // namespace

TEST(ResourcePacker, WritesEveryFileAsANamedBlobAndListsItsInputs) {
    TestFolder folder;
    folder.write("layouts/Pages/Page Delay.xml", "<P/>");
    folder.write("layouts/skip.txt", "x");
    folder.write("images/Knobs/Big.ZIMG", "QKBM");
    ASSERT_EQ(runPacker(folder), 0);
    std::string cpp = folder.read("out.cpp");
    EXPECT_NE(cpp.find("const CPModuleResources& packedTable()"), std::string::npos);
    // Layouts are numbered before images, so the layout is blob 0 and the image blob 1. The space
    // in the file name stays in the resource name.
    EXPECT_EQ(generatedBlob(cpp, 0), blob("Pages/Page Delay", "<P/>"));
    EXPECT_EQ(generatedBlob(cpp, 1), blob("Knobs/Big", "QKBM"));
    EXPECT_NE(cpp.find("{\"XML\", kBlob0"), std::string::npos);
    EXPECT_NE(cpp.find("{\"ZIMG\", kBlob1"), std::string::npos);
    EXPECT_EQ(cpp.find("skip"), std::string::npos);
    std::string dep = folder.read("out.d");
    // A dependency file separates names by spaces, so a space inside a name needs a backslash.
    EXPECT_NE(dep.find("Page\\ Delay.xml"), std::string::npos);
    EXPECT_NE(dep.find("Knobs/Big.ZIMG"), std::string::npos);
    // The folder is listed as an input too, because its modification time changes when a file is
    // added, which no existing file would reveal.
    EXPECT_NE(dep.find(folder.file("layouts/Pages")), std::string::npos);
}

// The extension's case is ignored, so both files would become "Page" of type XML. The image folder
// is created so that its absence cannot be the reason for the refusal; missing input folders are
// tested separately afterwards.
TEST(ResourcePacker, RefusesTwoResourcesOfOneName) {
    TestFolder folder;
    folder.write("layouts/Page.xml", "<a/>");
    folder.write("layouts/Page.XML", "<b/>");
    std::filesystem::create_directories(folder.file("images"));
    EXPECT_NE(runPacker(folder), 0);
    TestFolder missing;
    EXPECT_NE(runPacker(missing), 0);
}
