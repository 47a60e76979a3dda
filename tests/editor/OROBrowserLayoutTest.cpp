// The browsers' sub-layouts from the module's resources: every element the browsers look up is
// there with its class, and a browser made of one lists, scrolls and maximizes.
#include "BrowserTestSupport.h"
#include "CPResources.h"
#include "ModuleResources.h"
#include "OROAudioFileBrowser.h"
#include "OROPresetBrowser.h"
#include "ZCtrlScrollbar.h"

namespace {

// Places a browser in a page shaped like the real one and lets it fetch its inner elements from
// the named resource. browser() writes the element, page() wraps it beside a sample panel, and
// each test then finds the list in the loaded window and checks rows, sizes and button visibility.
// The module instance has to be set before a layout is loaded, since the resource is looked up
// there, and it is reset after each test.
class BrowserLayout : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        setModuleInstance(&ondevarModuleResources());
    }
    void TearDown() override {
        BrowserTest::TearDown();
        setModuleInstance(nullptr);
    }
    // The early-reflections arrangement: the sample panel "~Group" and the browser at its right.
    std::string page(const std::string& browser) const {
        // The page group is 734 wide. The panel takes 452 at the left and the browser 274 at the
        // right, so the browser starts at 734 - 274 = 460 with a gap of 8.
        return "<ZWindow><Size width='750' height='410'/><ZCtrlGroup Name='Page'><Position x='8' y='80'/>"
               "<Size width='734' height='202'/><ZCtrlGroup Name='~Group'><Position x='0' y='0'/>"
               "<Size width='452' height='202'/><ZAlignment AlignLeft='True' AlignVJustify='True'/>"
               "<ZGraphicRect Name='Face'><ZAlignment AlignHJustify='True' AlignVJustify='True'/>"
               "<ZFSColor R='35' G='39' B='45'/></ZGraphicRect></ZCtrlGroup>" +
               browser + "</ZCtrlGroup></ZWindow>";
    }
    // No position is written, because the right alignment sets x from the parent's width.
    static std::string browser(const char* cls, const char* layout, const char* attributes) {
        return std::string("<") + cls + " Name='B' ResourceName='" + layout + "' " + attributes +
               "><Size width='274' height='202'/><ZAlignment AlignRight='True' AlignVJustify='True'/></" + cls +
               ">";
    }
    // Failures do not stop the loop, so one run names every element that is absent.
    void expectElements(const std::vector<std::pair<const char*, const char*>>& elements) {
        for (const auto& e : elements)
            EXPECT_NE(win->findChild(e.first, e.second), nullptr) << e.first << " (" << e.second << ")";
    }
};

TEST_F(BrowserLayout, ModelListHasEveryElementAndFollowsItsButtons) {
    make({"Models/Studio Large.hdir", "Models/Chamber.hdir", "user/Mine.irm"});
    // Twenty rooms, numbered 10 to 29, make the list longer than a few rows.
    for (int i = 0; i < 20; ++i)
        make({"Models/Room " + std::to_string(10 + i) + ".hdir"});
    auto* b = load<OROPresetBrowser>(
        page(browser("OROPresetBrowser", "PresetList.xml", "HDirPath='Models' UserPath='user' Extension='hdir'")),
        "OROPresetBrowser");
    ASSERT_NE(b, nullptr);
    // The page text contains no list; this one can only come from the sub-layout.
    list = dynamic_cast<ZCtrlFileList*>(win->findChild("List", "ZCtrlFileList"));
    ASSERT_NE(list, nullptr);
    expectElements({{"~SaveButton", "ZCtrlButton"},
                    {"~DeleteButton", "ZCtrlButton"},
                    {"~MaximizeButton", "ZCtrlButton"},
                    {"~HDIRButton", "ZCtrlButton"},
                    {"~UserButton", "ZCtrlButton"},
                    {"FolderSwitch", "ZCtrlButtonGroup"},
                    {"ListScrollbar", "ZCtrlVerticalScrollbar"}});
    EXPECT_EQ(list->rowHeight(), 18);
    // The column is 30 narrower than the browser: 274 - 30 = 244.
    EXPECT_EQ(list->model().columns[0]->width, 244);
    b->showHDirFolder();
    // Twenty rooms and the two named models make 22, so there is no up-folder row at the root.
    EXPECT_EQ(list->rowCount(), 22);
    EXPECT_EQ(relative(list->currentFolder()), "@/Models/");
    dump("model-list-factory");
    b->showUserFolder();
    // The user folder shows an .irm file although Extension is 'hdir', so that attribute does not
    // filter this folder.
    EXPECT_EQ(rows(), (Lines{"Mine"}));
    EXPECT_TRUE(button("~DeleteButton")->isVisible());
    dump("model-list-user");
    button("~MaximizeButton")->click();
    // Maximized, the browser covers the panel too and fills the group from 0 to 734. The second
    // click must bring back exactly 460 and 274.
    EXPECT_EQ(b->x(), 0);
    EXPECT_EQ(b->width(), 734);
    dump("model-list-maximized");
    button("~MaximizeButton")->click();
    EXPECT_EQ(b->x(), 460);
    EXPECT_EQ(b->width(), 274);
}

TEST_F(BrowserLayout, PresetListHidesTheModelButtons) {
    make({"Presets/", "Presets/Halls/", "Presets/Default.fxp"});
    // Given RootPath instead of the two model paths, the same sub-layout serves presets: the root
    // is listed at once and the two folder buttons are hidden.
    auto* b = load<OROPresetBrowser>(
        page(browser("OROPresetBrowser", "PresetList.xml", "RootPath='Presets' Extension='fxp'")), "OROPresetBrowser");
    ASSERT_NE(b, nullptr);
    list = dynamic_cast<ZCtrlFileList*>(win->findChild("List", "ZCtrlFileList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(rows(), (Lines{"Halls/", "Default"}));
    EXPECT_FALSE(button("~HDIRButton")->isVisible());
    EXPECT_FALSE(button("~UserButton")->isVisible());
    EXPECT_TRUE(button("~SaveButton")->isVisible());
    EXPECT_TRUE(button("~DeleteButton")->isVisible());
    dump("preset-list");
}

TEST_F(BrowserLayout, AudioListHasEveryElementAndListsAudioFiles) {
    make({"audio/", "audio/Takes/", "audio/Hall.wav", "audio/Plate.AIF", "audio/notes.txt"});
    auto* b = load<OROAudioFileBrowser>(page(browser("OROAudioFileBrowser", "AudioFileList.xml", "")),
                                        "OROAudioFileBrowser");
    ASSERT_NE(b, nullptr);
    list = dynamic_cast<ZCtrlFileList*>(win->findChild("List", "ZCtrlFileList"));
    ASSERT_NE(list, nullptr);
    expectElements({{"~MaximizeButton", "ZCtrlButton"}, {"ListScrollbar", "ZCtrlVerticalScrollbar"}});
    EXPECT_EQ(list->indentation(), 34);
    b->setFolder(content.folder() + "audio/");
    // Unlike the preset list at its root, this one begins with "..", and the text file is left
    // out.
    EXPECT_EQ(rows(), (Lines{"..", "Takes/", "Hall", "Plate"}));
    // A badge's name ends in the extension as the file spells it: "wav" for Hall.wav, "AIF" for
    // Plate.AIF.
    for (const char* badge : {"TFilewav", "TFileAIF"})
        EXPECT_NE(list->graphics().findChildByName(badge), nullptr) << badge;
    dump("audio-list");
}

} // namespace
