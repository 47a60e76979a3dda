/*
 * Runs whole layout documents through loading, writing and reloading, and checks the object trees,
 * cached images and trace messages that result. Each test writes its include and image files into
 * the fixture's folder, loads a document through the fixture's helper and inspects the tree under
 * a root object it owns. The tests cover includes and their limits, skipped and damaged input,
 * image declarations, round trips and the stand-alone object reader. The last group works with
 * controls and graphics, whose classes a test must register itself before it loads a layout that
 * names them.
 */
#include "../crossplatform/TestFolder.h"
#include "CPBitmap.h"
#include "CPImage.h"
#include "XMLOutputSink.h"
#include "ZGUITestNodes.h"
#include "CPResources.h"
#include "ZLayoutWriter.h"
#include "ZResources.h"
#include "ZGUIObjectReader.h"
#include "ZToolTipInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

// Gathers the writer's output in memory. Pieces are appended by their given length, so they need
// not end in a zero byte.
class StringSink : public XML::OutputSink {
public:
    void write(const char* data, int length) override { text.append(data, static_cast<std::size_t>(length)); }
    std::string text;
};

// Loads layouts with the debug trace captured and the resource folder pointed at a fresh folder.
class ZLayoutTest : public ::testing::Test {
protected:
    // Elements are created through a class factory by their name, so the test node classes have to
    // be registered before the first load.
    void SetUp() override {
        registerTestNodes();
        // Several tests search the captured stderr for trace messages. The last argument makes
        // setenv replace a value inherited from the environment.
        setenv("ONDEVAR_TRACE", "1", 1);
        setResourceFolder(folder.path());
    }
    // The resource folder and the environment variable belong to the process, not to the fixture,
    // so both are put back before the folder member is destroyed.
    void TearDown() override {
        setResourceFolder("");
        unsetenv("ONDEVAR_TRACE");
    }
    // Captures stderr just for the duration of one load. Google Test allows one stderr capture at
    // a time, so nothing may return between the two capture calls. Every load overwrites trace, so
    // a test has to check its messages before loading again.
    bool load(ZGUIObject& target, const std::string& document) {
        testing::internal::CaptureStderr();
        const bool result = target.loadFromMemory(document.data(), static_cast<int>(document.size()));
        trace = testing::internal::GetCapturedStderr();
        return result;
    }
    // Returns the object's markup alone, without the XML declaration that saveToFile puts in
    // front, so that results can be compared as strings or loaded again.
    static std::string write(ZGUIObject& object) {
        StringSink sink;
        ZLayoutWriter writer(&sink, std::string());
        object.writeObject(writer);
        return sink.text;
    }

    // Google Test builds a new fixture for each test, so files written by one test are not seen by
    // the next.
    TestFolder folder;
    std::string trace;
};

TEST_F(ZLayoutTest, IncludesAreReadFirstAndOverriddenByTheElement) {
    // The include supplies the starting values and the including element then overrides what it
    // names. Name and Selectable appear in both and end as Own and True; Visible and the 30 by 20
    // size appear only here and survive.
    folder.write("Buttons/Button.xml",
                 "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n"
                 "<TestNode Name=\"FromInclude\" Visible=\"False\" Selectable=\"False\">\n"
                 "  <Size width=\"30\" height=\"20\"/>\n"
                 "  <ZAlignment AlignLeft=\"True\" LeftOffset=\"7\"/>\n"
                 "  <TestNode Name=\"inner\" ResourceName=\"Knob.xml\"/>\n"
                 "</TestNode>\n");
    // This file lies beside Button.xml, which refers to it without a folder. The inner node gets
    // its 3 by 4 size only if the name is resolved against the folder of the including document.
    folder.write("Buttons/Knob.xml", "<TestNode Name=\"knob\"><Size width=\"3\" height=\"4\"/></TestNode>");
    TestNode root;
    ASSERT_TRUE(load(root, "<TestNode Name=\"root\"><Size width=\"200\" height=\"100\"/>\n"
                           "  <TestNode ResourceName=\"Buttons/Button.xml\" Name=\"Own\" Selectable=\"True\">\n"
                           "    <ZAlignment/>\n"
                           "  </TestNode>\n"
                           "</TestNode>"));
    EXPECT_EQ(root.name(), "root");
    EXPECT_EQ(root.finishLoads, 1);
    // An ASSERT ends the test on failure, which keeps child(0) from being asked of an empty list.
    ASSERT_EQ(root.childCount(), 1u);
    TestNode* button = root.child(0);
    EXPECT_EQ(button->name(), "Own");
    EXPECT_EQ(button->resourceName(), "Buttons/Button.xml");
    EXPECT_FALSE(button->isVisible());
    EXPECT_TRUE(button->isSelectable());
    EXPECT_EQ(button->size(), ZSize(30, 20));
    EXPECT_EQ(button->alignment().leftOffset(), 0.0f) << "the element's own alignment resets the offsets";
    EXPECT_EQ(button->alignment().horizontal(), ZAlignment::kAlignLeft);
    EXPECT_EQ(button->x(), 0);
    EXPECT_EQ(button->finishLoads, 1) << "included documents never finish on their own";
    EXPECT_EQ(button->loads, 2) << "once for the included root, once for the element";
    ASSERT_EQ(button->childCount(), 1u);
    TestNode* inner = button->child(0);
    EXPECT_EQ(inner->name(), "inner") << "Knob.xml resolved as Buttons/Knob.xml, then overridden";
    EXPECT_EQ(inner->size(), ZSize(3, 4));
}

TEST_F(ZLayoutTest, IncludesThatNameNothingKeepTheElement) {
    TestNode root;
    // A missing include file does not fail the load; the element stays with the attributes it
    // carries itself.
    ASSERT_TRUE(load(root, "<TestNode><TestNode ResourceName=\"Missing.xml\" Name=\"n\"/></TestNode>"));
    ASSERT_EQ(root.childCount(), 1u);
    EXPECT_EQ(root.child(0)->name(), "n");
}

// Counts the levels of a tree including the node itself: a leaf gives 1, a root with one leaf
// child gives 2.
int depthOf(const TestNode* node) {
    int deepest = 0;
    for (const TestNode* c : node->children())
        deepest = std::max(deepest, depthOf(c));
    return deepest + 1;
}

TEST_F(ZLayoutTest, CyclicIncludesAreRefused) {
    folder.write("Loop.xml", "<TestNode><TestNode Name=\"again\" ResourceName=\"Loop.xml\"/></TestNode>");
    // A and B include each other, so the repeat shows up only two includes down. Comparing a file
    // with its direct includer would catch Loop.xml but not this pair.
    folder.write("A.xml", "<TestNode Name=\"a\"><TestNode ResourceName=\"B.xml\"/></TestNode>");
    folder.write("B.xml", "<TestNode Name=\"b\"><TestNode ResourceName=\"A.xml\"/></TestNode>");
    TestNode root;
    ASSERT_TRUE(load(root, "<TestNode><TestNode ResourceName=\"Loop.xml\"/><TestNode ResourceName=\"A.xml\"/>"
                           "</TestNode>"));
    EXPECT_NE(trace.find("Layout Loop.xml includes itself"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Layout A.xml includes itself"), std::string::npos) << trace;
    ASSERT_EQ(root.childCount(), 2u);
    // A refused include still leaves its element in place. Loop.xml gives the including element
    // plus the refused one, 2 levels; the other chain has the elements that include A, B and then
    // A again, 3 levels.
    EXPECT_EQ(depthOf(root.child(0)), 2);
    EXPECT_EQ(depthOf(root.child(1)), 3);
}

TEST_F(ZLayoutTest, IncludeChainsStopAtTheDepthLimit) {
    // The chain of 40 files is far longer than the limit, so D40.xml, which is never written, is
    // not reached.
    for (int i = 0; i < 40; ++i)
        folder.write("D" + std::to_string(i) + ".xml",
                     "<TestNode><TestNode ResourceName=\"D" + std::to_string(i + 1) + ".xml\"/></TestNode>");
    TestNode root;
    ASSERT_TRUE(load(root, "<TestNode><TestNode ResourceName=\"D0.xml\"/></TestNode>"));
    EXPECT_NE(trace.find("nested more than 16 levels"), std::string::npos) << trace;
    // The root is level 1. The elements that include D0 to D15 use up the 16 permitted includes
    // and make levels 2 to 17; the one naming D16 is kept without its content as level 18.
    EXPECT_EQ(depthOf(&root), 18);
}

// Here the nesting is in a single document, without includes. Elements beyond the limit are
// dropped while the load still succeeds; the range of 90 to 97 levels leaves some room for the
// exact cut.
TEST_F(ZLayoutTest, DeepElementNestingIsCut) {
    std::string document;
    for (int i = 0; i < 200; ++i)
        document += "<TestNode>";
    for (int i = 0; i < 200; ++i)
        document += "</TestNode>";
    TestNode root;
    ASSERT_TRUE(load(root, document));
    EXPECT_NE(trace.find("nested more than"), std::string::npos);
    EXPECT_LE(depthOf(&root), 97);
    EXPECT_GE(depthOf(&root), 90);
}

TEST_F(ZLayoutTest, UnknownAndRefusedElementsAreSkipped) {
    TestNode root;
    // One child out of four remains. Elements that cannot be used are passed over without failing
    // the load, and reading goes on with the next sibling, which is how the node named kept is
    // still found.
    ASSERT_TRUE(load(root, "<TestNode Name=\"button\">"
                           "<aZBlurImage Name=\"off\"><TestNode Name=\"hidden\"/></aZBlurImage>"
                           "<ZToolTipInfo Text=\"refused\"/>"
                           "<TestNode Name=\"kept\"/>"
                           "<ZCtrlPoti/>"
                           "</TestNode>"));
    EXPECT_NE(trace.find("ZGUIObject::sClassFactory: Failed to create aZBlurImage"), std::string::npos);
    // The content of an element that could not be created is skipped with it, so the nested name
    // must not turn up in the trace.
    EXPECT_EQ(trace.find("hidden"), std::string::npos);
    EXPECT_EQ(root.name(), "button");
    ASSERT_EQ(root.childCount(), 1u);
    EXPECT_EQ(root.child(0)->name(), "kept");
}

TEST_F(ZLayoutTest, OtherRootNamesReadNothing) {
    TestNode root;
    // The root element's name has to match the class of the object being loaded. A mismatch is not
    // reported as a failure: the load returns true and finishes, but attributes and children are
    // left unread.
    ASSERT_TRUE(load(root, "<aTestNode Name=\"x\"><TestNode/></aTestNode>"));
    EXPECT_EQ(root.name(), "");
    EXPECT_EQ(root.childCount(), 0u);
    EXPECT_EQ(root.finishLoads, 1);
}

TEST_F(ZLayoutTest, DamagedLayoutsFailCleanly) {
    // The three cases are a closing tag cut off at the end, a start tag without its closing
    // bracket, and an attribute value without quotes.
    const char* const documents[] = {
        "<TestNode Name=\"a\"><TestNode Name=\"b\"></TestNode",
        "<TestNode Name=\"a\"><Size width=\"3\"</TestNode>",
        "<TestNode Name=\"a\" Name2=unquoted/>",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        TestNode root;
        EXPECT_FALSE(load(root, document));
        // A failed load leaves no children behind, even though the first document opens a nested
        // node before it breaks off.
        EXPECT_EQ(root.childCount(), 0u);
        EXPECT_EQ(root.finishLoads, 0);
        // The depth is kept for the class and not per object, so a count left over from a failed
        // load would carry into later ones.
        EXPECT_EQ(ZGUIObject::loadDepth(), 0);
    }
    TestNode root;
    EXPECT_FALSE(root.loadFromMemory("", 0));
    EXPECT_FALSE(root.loadFromFile(""));
}

TEST_F(ZLayoutTest, ImageDeclarations) {
    CPBitmap bitmap;
    bitmap.resize(2, 1);
    bitmap.fill(0xFF123456u);
    // The placeholder makes sure that the img folder exists, since saveFile writes there through
    // the bitmap class and not through TestFolder.
    folder.write("img/.keep", "");
    ASSERT_TRUE(bitmap.saveFile(folder.file("img/p.ZIMG")));
    TestNode root;
    // Image declarations come ahead of the object's own element. Without a color the image is
    // opaque white. A width of 16385 is refused, not capped, and a declaration without a
    // UniqueName is passed over; neither fails the load.
    ASSERT_TRUE(load(root, "<ZResources>"
                           "<Image UniqueName=\"TestWhite\" width=\"20\" height=\"20\"/>"
                           "<Image UniqueName=\"TestRed\" width=\"2\" height=\"3\" color=\"0xFFFF0000\"/>"
                           "<Image UniqueName=\"TestTooBig\" width=\"16385\" height=\"1\"/>"
                           "<Image width=\"5\" height=\"5\"/>"
                           "<Image UniqueName=\"TestFile\" Path=\"img/p.ZIMG\"/>"
                           "</ZResources><TestNode/>"));
    CPImage* white = CPImageCache::find("TestWhite");
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->width(), 20);
    // Checks the last pixel of the last row, so a fill that stopped early would show.
    EXPECT_EQ(white->pixel(19, 19), 0xFFFFFFFFu);
    CPImage* red = CPImageCache::find("TestRed");
    ASSERT_NE(red, nullptr);
    // 0xFFFF0000 lies above INT_MAX, where ZLayoutAttributes::readInt saturates, yet the colour
    // has to arrive with all its bits.
    EXPECT_EQ(red->pixel(1, 2), 0xFFFF0000u);
    EXPECT_EQ(CPImageCache::find("TestTooBig"), nullptr);
    CPImage* file = CPImageCache::find("TestFile");
    ASSERT_NE(file, nullptr) << "a relative path resolves against the resource folder";
    EXPECT_EQ(file->pixel(1, 0), 0xFF123456u);
    // Taken as a baseline: the declaration that fails to read must leave the count as it is, the
    // successful one must raise it by one.
    const int references = CPImageCache::referenceCount("TestFile");

    // A declaration whose file does not read leaves the cached pixels alone.
    ASSERT_TRUE(load(root, "<ZResources><Image UniqueName=\"TestFile\" Path=\"img/none.ZIMG\"/></ZResources>"));
    EXPECT_EQ(CPImageCache::find("TestFile")->pixel(1, 0), 0xFF123456u);
    EXPECT_EQ(CPImageCache::referenceCount("TestFile"), references);
    // Colours may also be signed decimals: -16777216 has the 32-bit pattern 0xFF000000, opaque
    // black. Declaring a known name again replaces its pixels.
    ASSERT_TRUE(load(root, "<ZResources><Image UniqueName=\"TestFile\" width=\"1\" height=\"1\" color=\"-16777216\"/>"
                           "</ZResources>"));
    EXPECT_EQ(CPImageCache::find("TestFile")->pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(CPImageCache::referenceCount("TestFile"), references + 1);
}

// Shared by the round-trip and the save test. It mixes justified, centred and relative alignment,
// a fractional and a negative offset, a negative position and names with entities. The checks in
// WritingThenReadingGivesTheSameTree depend on these values and on the order of the children.
const char* const kRoundTripLayout =
    "<TestNode Name=\"root\">\n"
    "  <Size width=\"300\" height=\"200\"/>\n"
    "  <TestGroupNode Name=\"group\" Visible=\"False\" ClipNext=\"True\">\n"
    "    <ZAlignment AlignHJustify=\"True\" AlignVJustify=\"True\" LeftOffset=\"5\" RightOffset=\"5.5\""
    " TopMode=\"Relative\" TopOffset=\"10\" BottomOffset=\"-3\"/>\n"
    "    <TestNode Name=\"a &amp; &quot;b&quot;\" Selectable=\"False\" MouseSelectable=\"False\">\n"
    "      <Position x=\"-4\" y=\"7\"/><Size width=\"20\" height=\"30\"/>\n"
    "    </TestNode>\n"
    "    <TestNode Name=\"centred\" MouseSelectable=\"True\">\n"
    "      <Size width=\"11\" height=\"13\"/>\n"
    "      <ZAlignment AlignHCenter=\"True\" AlignBottom=\"True\" ParentLevel=\"1\" RightMode=\"Relative\""
    " BottomMode=\"relative\"/>\n"
    "    </TestNode>\n"
    "  </TestGroupNode>\n"
    "  <TestNode Name=\"q'&lt;\"/>\n"
    "</TestNode>\n";

// True only if xmllint runs and exits with 0; where the tool is not installed the shell returns an
// error and the calling tests fail. The path stands in single quotes, so it must not contain one
// itself.
bool xmllintAccepts(const std::string& path) {
    const std::string command = "xmllint --noout '" + path + "' 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST_F(ZLayoutTest, WritingThenReadingGivesTheSameTree) {
    TestNode first;
    ASSERT_TRUE(load(first, kRoundTripLayout));
    const std::string written = write(first);
    ASSERT_FALSE(written.empty());
    // The fixture's write gives no XML declaration, so one is added for the file that xmllint
    // checks.
    folder.write("written.xml", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n" + written);
    EXPECT_TRUE(xmllintAccepts(folder.file("written.xml"))) << written;

    TestNode second;
    ASSERT_TRUE(load(second, written)) << trace;
    ASSERT_EQ(second.childCount(), 2u) << written;
    // Equal output shows that reading and writing agree, but an attribute the writer dropped both
    // times would go unnoticed. The field checks that follow compare with the source layout for
    // that reason.
    EXPECT_EQ(write(second), written);
    ASSERT_EQ(second.childCount(), 2u);
    TestNode* group = second.child(0);
    EXPECT_EQ(group->name(), "group");
    EXPECT_FALSE(group->isVisible());
    EXPECT_TRUE(group->clipNext());
    EXPECT_EQ(group->alignment().rightOffset(), 5.5f);
    EXPECT_EQ(group->alignment().edgeMode(ZAlignment::kTopModeShift), ZAlignment::kRelative);
    // The group is justified on both axes, so its size is not in the written text; the second load
    // has to work it out again from the parent's size.
    EXPECT_EQ(group->size(), first.child(0)->size());
    ASSERT_EQ(group->childCount(), 2u);
    EXPECT_EQ(group->child(0)->name(), "a &amp; &quot;b&quot;") << "names are texts as they stand";
    EXPECT_EQ(group->child(0)->position(), ZPoint(-4, 7));
    EXPECT_FALSE(group->child(0)->isMouseSelectable());
    EXPECT_TRUE(group->child(1)->isMouseSelectable());
    EXPECT_EQ(group->child(1)->alignment().parentLevel(), 1);
    EXPECT_EQ(second.child(1)->name(), "q'&lt;");
}

TEST_F(ZLayoutTest, JustifiedElementsWriteNoPositionOrSize) {
    TestNode root;
    root.setName("r");
    // With both axes justified, position and size follow from the parent and are left out. Visible
    // and Selectable are not written either while they hold their defaults.
    root.alignment().setMode(ZAlignment::kAlignHJustify | ZAlignment::kAlignVJustify);
    EXPECT_EQ(write(root), "<TestNode Name=\"r\">\n"
                           "\t<ZAlignment AlignHJustify=\"True\" AlignVJustify=\"True\"/>\n"
                           "</TestNode>\n");
    // Without justification, position and size are written even when they are zero, while an empty
    // name drops the Name attribute.
    root.alignment().setMode(ZAlignment::kAlignLeft);
    root.setName("");
    EXPECT_EQ(write(root), "<TestNode>\n"
                           "\t<Position x=\"0\" y=\"0\"/>\n"
                           "\t<Size width=\"0\" height=\"0\"/>\n"
                           "\t<ZAlignment AlignLeft=\"True\"/>\n"
                           "</TestNode>\n");
}

TEST_F(ZLayoutTest, ToolTipTextsRoundTrip) {
    const char* const texts[] = {"plain", "a & <b> \"c\"", "&amp;lt;", "two\nlines\ttab", "cr\r\n", "back\\slash\\"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ZToolTipInfo tip;
        tip.setText(text);
        // The writer omits a zero offset, and a tool tip that reads none ends up with (5, 5). An
        // offset of (0, 0) therefore does not survive the round trip, unlike (3, -2) further down.
        tip.setOffset(ZPoint(0, 0));
        const std::string written = write(tip);
        // The first line break found is the final character, so breaks inside the text must have
        // been escaped.
        EXPECT_EQ(written.find('\n'), written.size() - 1) << "one line";
        ZToolTipInfo back;
        ASSERT_TRUE(load(back, written));
        EXPECT_EQ(back.text(), text);
        EXPECT_EQ(back.offset(), ZPoint(5, 5)) << "no Offset element for (0, 0)";
        folder.write("tip.xml", written);
        EXPECT_TRUE(xmllintAccepts(folder.file("tip.xml"))) << written;
    }
    ZToolTipInfo tip;
    tip.setOffset(ZPoint(3, -2));
    ZToolTipInfo back;
    ASSERT_TRUE(load(back, write(tip)));
    EXPECT_EQ(back.offset(), ZPoint(3, -2));
}

TEST_F(ZLayoutTest, SaveToFileWritesADocument) {
    TestNode root;
    ASSERT_TRUE(load(root, kRoundTripLayout));
    const std::string path = folder.file("saved.xml");
    root.saveToFile(path);
    const std::string text = folder.read("saved.xml");
    // rfind with position 0 can match only at the start of the text, so this is a prefix test.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"US-ASCII\" standalone=\"yes\"?>\n\n", 0), 0u);
    // The resource block is written even though this layout uses no images, and loadFromFile has
    // to read past it to reach the root element.
    EXPECT_NE(text.find("<ZResources>"), std::string::npos);
    TestNode again;
    EXPECT_TRUE(again.loadFromFile(path));
    EXPECT_EQ(write(again), write(root));
}

} // namespace

namespace {

TEST_F(ZLayoutTest, ReaderKeepsTheFirstTopLevelObject) {
    // Unlike loadFromMemory, the reader has no target object; it creates the root from the element
    // name. The second node and the unknown element after it must not replace the first.
    folder.write("objects.xml", "<ZResources><Image UniqueName=\"TestReaderImage\" width=\"2\" height=\"2\"/>"
                                "</ZResources>\n<TestNode Name=\"first\"><TestNode Name=\"kid\"/></TestNode>\n"
                                "<TestNode Name=\"second\"/>\n<Unknown/>\n");
    ZGUIObjectReader reader;
    EXPECT_EQ(reader.loadFile(""), nullptr);
    ZGUIObject* root = reader.loadFile(folder.file("objects.xml"));
    ASSERT_NE(root, nullptr);
    auto* node = dynamic_cast<TestNode*>(root);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name(), "first");
    EXPECT_EQ(node->finishLoads, 1);
    EXPECT_EQ(node->childCount(), 1u);
    EXPECT_NE(CPImageCache::find("TestReaderImage"), nullptr);
    // Copying a reader shares the root and adds a reference. Two readers give a count of 2, so the
    // pointer returned by loadFile carries no reference of its own and depends on a reader staying
    // alive.
    ZGUIObjectReader copy(reader);
    EXPECT_EQ(copy.root(), root);
    EXPECT_EQ(root->refCount(), 2);
    ZGUIObjectReader missing;
    EXPECT_EQ(missing.loadFile(folder.file("none.xml")), nullptr);
}

} // namespace

#include "ZBlitMode.h"
#include "ZFillStyle.h"
#include "ZGUITestControls.h"

namespace {

// A graphic sized by its rendered image.
class SizedGraphic : public TestImageGraphic {
public:
    using TestImageGraphic::TestImageGraphic;
    // Lets the graphic take its size from its image, as the realignment test below needs.
    bool sizeFromImage() override { return true; }
};

TEST_F(ZLayoutTest, GraphicImagesResolveThroughTheIncludingDocuments) {
    // The fixture registers the node classes only, so the control and graphic classes are added
    // before the load.
    registerTestControls();
    CPBitmap bitmap;
    bitmap.resize(3, 2);
    bitmap.fill(0xFF445566u);
    folder.write("Skins/.keep", "");
    ASSERT_TRUE(bitmap.saveFile(folder.file("Skins/knob.ZIMG")));
    // Two lookups differ here. The Path is relative to the resource folder, so it spells out
    // Skins, while the graphic's image name Knob gets the folder of the including file in front
    // and so matches the UniqueName Skins/Knob.
    folder.write("Skins/Knob.xml", "<ZResources><Image UniqueName=\"Skins/Knob\" Path=\"Skins/knob.ZIMG\"/></ZResources>"
                                   "<TestControl><TestImageGraphic Name=\"face\" Image=\"Knob\"/>"
                                   "<TestImageGraphic Name=\"solid\" Image=\"#SolidRect\"/></TestControl>");
    TestControl root;
    ASSERT_TRUE(load(root, "<TestControl><TestControl ResourceName=\"Skins/Knob.xml\" Name=\"k\"/></TestControl>"));
    ASSERT_EQ(root.childCount(), 1u);
    ZCtrlBase* knob = root.child(0);
    ZGraphicBase* face = knob->graphics().childByName("face");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->image(), "Skins/Knob") << "the include's folder is put in front";
    ASSERT_NE(face->getImage(), nullptr);
    EXPECT_EQ(face->getImage()->pixel(2, 1), 0xFF445566u);
    // A name starting with # is kept as it stands, without the folder in front.
    EXPECT_EQ(knob->graphics().childByName("solid")->image(), "#SolidRect");

    // Saving lists the file images used and writes them beside the document.
    TestFolder out;
    root.saveToFile(out.file("saved.xml"));
    const std::string saved = out.read("saved.xml");
    // The saved path is cut down to the bare file name because the image now lies beside the
    // document, while the UniqueName keeps its folder, so the graphics still find it.
    EXPECT_NE(saved.find("<Image Path=\"knob.ZIMG\" UniqueName=\"Skins/Knob\"/>"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("UniqueName=\"#SolidRect\""), std::string::npos) << "images without a file are left out";
    // Reads the file directly and not through the image cache, which would return the pixels
    // already loaded.
    CPImage reread;
    ASSERT_TRUE(reread.loadFile(out.file("knob.ZIMG")));
    EXPECT_EQ(reread.pixel(0, 0), 0xFF445566u);
}

TEST_F(ZLayoutTest, GraphicsSizedByTheirImageRealignTheirParent) {
    CPImage image(7, 5, 0xFFFFFFFFu);
    image.acquireCached("TestSizedSource");
    TestImageGraphic parent;
    parent.setSize(ZSize(100, 100));
    auto* sized = new SizedGraphic(&parent, "sized");
    sized->alignment().setMode(ZAlignment::kAlignRight);
    sized->setImage("TestSizedSource");
    EXPECT_EQ(sized->size(), ZSize(7, 5));
    // Right-aligned in a parent 100 wide, a graphic 7 wide starts at 100 - 7 = 93. That holds only
    // if alignment runs again after the image has set the size.
    EXPECT_EQ(sized->x(), 93) << "the parent realigned its subtree";
    sized->alignment().setMode(ZAlignment::kAlignHJustify);
    // The height already equals the image's 5, so only the width can show whether getImage resized
    // the justified axis to 7.
    sized->setSize(ZSize(50, 5));
    sized->getImage();
    EXPECT_EQ(sized->width(), 50) << "a justified axis keeps its size";
    // The child was handed to its parent when constructed, so it is released through the parent
    // and not deleted here.
    parent.releaseChildren();
    // Balances the acquireCached call at the start of the test.
    CPImageCache::release(CPImageCache::find("TestSizedSource"));
}

TEST_F(ZLayoutTest, ResetGeometryRestoresDefaults) {
    registerTestControls();
    TestControl root;
    ASSERT_TRUE(load(root, "<TestControl><TestImageGraphic Image=\"#SolidRect\" Visible=\"False\" "
                           "Selectable=\"False\" ClipNext=\"True\"><Size width=\"3\" height=\"4\"/>"
                           "<ZFSColor R=\"1\"/><ZBMCopy/></TestImageGraphic></TestControl>"));
    ZGraphicBase* g = root.graphics().child(0);
    // A rendered image has to exist first, or the null check at the end would prove nothing.
    ASSERT_NE(g->renderedImage(), nullptr);
    g->resetGeometry();
    EXPECT_EQ(g->size(), ZSize());
    EXPECT_TRUE(g->isVisible());
    EXPECT_TRUE(g->isSelectable());
    // ClipNext is not part of the reset: it keeps the True from the layout while size, visibility,
    // selectability, fill style and blit mode go back to their defaults.
    EXPECT_TRUE(g->clipNext());
    EXPECT_STREQ(g->fillStyle()->className(), "ZFillStyle");
    EXPECT_STREQ(g->blitMode()->className(), "ZBMAlphaBlend");
    EXPECT_EQ(g->renderedImage(), nullptr);
}

TEST_F(ZLayoutTest, HitGraphicsAreReleasedOnce) {
    registerTestControls();
    TestControl root;
    root.setSize(ZSize(10, 10));
    auto* g = new TestImageGraphic(&root.graphics(), "g");
    g->setSize(ZSize(4, 4));
    // The control is built in code and not loaded, so finishLoad is called by hand before the hit
    // tests.
    root.finishLoad();
    EXPECT_EQ(root.controlAt(ZPoint(1, 1), true), &root);
    EXPECT_EQ(root.hitGraphic(), g);
    // One reference belongs to the graphics tree and one to the control, which holds on to the
    // graphic it last hit.
    EXPECT_EQ(g->refCount(), 2);
    // (8, 8) lies outside the 4 by 4 graphic but inside the 10 by 10 control, so the hit moves to
    // the graphics root and the reference to g is given back.
    EXPECT_EQ(root.controlAt(ZPoint(8, 8), true), &root);
    EXPECT_EQ(root.hitGraphic(), &root.graphics());
    EXPECT_EQ(g->refCount(), 1);
    // Hits g once more so that clear has to drop both the tree's reference and the hit reference.
    // After that g may be gone, so the remaining checks look at root alone.
    EXPECT_EQ(root.controlAt(ZPoint(1, 1), true), &root);
    root.clear();
    EXPECT_EQ(root.hitGraphic(), nullptr);
    EXPECT_EQ(root.graphics().childCount(), 0u);
}

} // namespace
