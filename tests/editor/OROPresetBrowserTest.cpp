// The preset and model browser against a temporary content folder: what it lists for its
// attributes, its buttons, the events it reports, its layout attributes, copies and the
// maximize switch.
#include "BrowserTestSupport.h"
#include "OROPresetBrowser.h"
#include "ZCtrlButtonGroup.h"

#include <unistd.h>

namespace {

// Markup for the browser's children. The order inside the Folders group matters: ~HDIRButton comes
// first and ~UserButton second, which gives the group values 0 and 1 that the folder button test
// expects.
std::string presetBody() {
    return browserButton("~SaveButton") + browserButton("~DeleteButton") + browserButton("~MaximizeButton", true) +
           "<ZCtrlButtonGroup Name='Folders'><Position x='100' y='0'/><Size width='40' height='16'/>" +
           browserButton("~HDIRButton", true) + browserButton("~UserButton", true) + "</ZCtrlButtonGroup>" +
           browserList();
}

// Fixture that loads a browser from markup and records its three signals as text lines, which
// take() returns and clears. Most tests build a folder tree with make(), open the browser, act on
// its list or buttons, then compare rows and recorded lines.
class PresetBrowser : public BrowserTest {
protected:
    // Loads the browser and connects the recorders. It returns a value, so it can't use the ASSERT
    // macros, which need a void function; callers have to check the result for null themselves.
    // Without the group the layout has no neighbour to widen over.
    OROPresetBrowser* open(const std::string& attributes, bool withGroup = true) {
        auto* b = load<OROPresetBrowser>(browserLayout("OROPresetBrowser", attributes, presetBody(), withGroup),
                                         "OROPresetBrowser");
        EXPECT_NE(b, nullptr);
        EXPECT_NE(list, nullptr);
        if (b) {
            recordFiles(b->fileChosen, "chosen", b);
            recordFiles(b->saveRequested, "save", b);
            recordFiles(b->deleteRequested, "delete", b);
        }
        return b;
    }
    bool visible(const char* name) const { return button(name)->isVisible(); }
    // Paths are compared with the temporary content folder written as @, so expectations don't
    // depend on where it lies.
    std::string folder() const { return relative(list->currentFolder()); }
};

const char* const kPresets = "RootPath='Presets' Extension='fxp'";
const char* const kModels = "HDirPath='Models' UserPath='user' Extension='hdir'";

// Folders come before files, and names are sorted without regard to case, so a stands before B.
// The extension has to match as a whole, which keeps d.fxpx out, and isn't part of the row's text.
TEST_F(PresetBrowser, ListsTheFoldersAndFilesOfItsKindBelowTheContentFolder) {
    make({"Presets/", "Presets/Rooms/", "Presets/Halls/", "Presets/a.fxp", "Presets/B.FXP", "Presets/c.txt",
          "Presets/d.fxpx", "Presets/Rooms/r.fxp"});
    const struct {
        const char* name;
        std::string attributes;
        Lines rows;
    } cases[] = {
        {"folders, then the presets (the mask ignores case)", kPresets, {"Halls/", "Rooms/", "a", "B"}},
        {"only files without folders", std::string(kPresets) + " ShowFolders='False'", {"a", "B"}},
        {"another extension", "RootPath='Presets' Extension='txt'", {"Halls/", "Rooms/", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OROPresetBrowser* b = open(c.attributes);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(folder(), "@/Presets/");
        EXPECT_EQ(relative(list->rootPath()), "@/Presets/");
        // The expected extension is read from the case's own attribute string, so a new case with
        // a third extension needs this line changed too.
        EXPECT_EQ(b->extension(), c.attributes.find("txt") != std::string::npos ? "txt" : "fxp");
        EXPECT_EQ(b->rootPath(), "Presets");
        // Each case loads a fresh window. The pointer is cleared so that nothing uses the released
        // one afterwards.
        win->release();
        win = nullptr;
    }
}

TEST_F(PresetBrowser, WalksIntoSubfoldersButNeverAboveItsRoot) {
    make({"Presets/", "Presets/Rooms/", "Presets/a.fxp", "Presets/Rooms/r.fxp"});
    ASSERT_NE(open(kPresets), nullptr);
    ASSERT_EQ(rows(), (Lines{"Rooms/", "a"}));
    // Row 0 is Rooms/. Below the root the list gains an up-folder row, which the root itself
    // doesn't have.
    doubleClickRow(0);
    EXPECT_EQ(folder(), "@/Presets/Rooms/");
    EXPECT_EQ(rows(), (Lines{"..", "r"}));
    EXPECT_EQ(pressKey(kKeyBack), 1);
    EXPECT_EQ(folder(), "@/Presets/");
    // At the root the key still counts as handled and returns 1, but the folder stays.
    EXPECT_EQ(pressKey(kKeyBack), 1);
    EXPECT_EQ(folder(), "@/Presets/") << "the root is the top";
    EXPECT_EQ(rows(), (Lines{"Rooms/", "a"}));
    EXPECT_EQ(take(), Lines()) << "folders are not files";
}

TEST_F(PresetBrowser, ReportsAChosenFileWithTheClicksButtons) {
    make({"Presets/", "Presets/a.fxp", "Presets/b.fxp"});
    makeFifo("Presets/p.fxp");
    ASSERT_NE(open(kPresets), nullptr);
    ASSERT_EQ(rows(), (Lines{"a", "b"})) << "a pipe under a preset's name is not listed (reading it would block)";
    clickRow(0);
    // The event carries the click's whole button mask, so the receiver can tell a control click
    // from a plain one.
    clickRow(1, kButtonLeft | kControl);
    EXPECT_EQ(take(), (Lines{"chosen @/Presets/a.fxp b" + std::to_string(kButtonLeft),
                             "chosen @/Presets/b.fxp b" + std::to_string(kButtonLeft | kControl)}));
}

TEST_F(PresetBrowser, ModelBrowserFollowsItsFolderButtons) {
    // Both folders hold both kinds of file, to show that the mask changes with the folder: Models
    // lists only hdir files and user only irm files, so x.irm and u2.hdir must never show up.
    make({"Models/f1.hdir", "Models/F2.HDIR", "Models/x.irm", "user/u1.irm", "user/u2.hdir", "user/Sub/"});
    OROPresetBrowser* b = open(kModels);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(visible("~SaveButton"));
    EXPECT_FALSE(visible("~DeleteButton"));
    EXPECT_TRUE(visible("~HDIRButton"));
    EXPECT_TRUE(visible("~UserButton"));
    auto* group = dynamic_cast<ZCtrlButtonGroup*>(win->findChild("Folders", "ZCtrlButtonGroup"));
    // The group is asserted before use because its value is read through this pointer in each
    // later check.
    ASSERT_NE(group, nullptr);
    // It opens on the factory models with the factory button lit, and says nothing.
    EXPECT_EQ(folder(), "@/Models/");
    EXPECT_EQ(rows(), (Lines{"f1", "F2"}));
    EXPECT_EQ(group->value(), 0);

    const struct {
        const char* step;
        std::function<void()> run;
        const char* folder;
        Lines rows;
        bool deleteShown;
        int groupValue; // -1: not checked
    } steps[] = {
        {"the user button", [&] { button("~UserButton")->click(); }, "@/user/", {"Sub/", "u1"}, true, -1},
        {"the factory button", [&] { button("~HDIRButton")->click(); }, "@/Models/", {"f1", "F2"}, false, -1},
        {"the other browser's user button", [&] { b->showUserFolder(); }, "@/user/", {"Sub/", "u1"}, true, 1},
        {"the other browser's factory button", [&] { b->showHDirFolder(); }, "@/Models/", {"f1", "F2"}, false, 0},
    };
    // The steps run in order on one browser, each starting from the folder the step before left
    // open. The root moves along with the folder, so the user can't climb out of either one.
    // Delete is offered only in the user folder, and save in neither. Calling showUserFolder() or
    // showHDirFolder() must also move the group's lit button, as no click has done it.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.run();
        EXPECT_EQ(folder(), s.folder);
        EXPECT_EQ(relative(list->rootPath()), s.folder);
        EXPECT_EQ(rows(), s.rows);
        EXPECT_EQ(visible("~DeleteButton"), s.deleteShown);
        EXPECT_FALSE(visible("~SaveButton"));
        if (s.groupValue >= 0) {
            EXPECT_EQ(group->value(), s.groupValue);
        }
    }
    // Changing folders is not a choice of file, so none of the steps may be reported.
    EXPECT_EQ(take(), Lines());
}

TEST_F(PresetBrowser, ButtonsShownByItsAttributes) {
    make({"Presets/"});
    const struct {
        std::string attributes;
        bool save, remove, hdir, user;
    } cases[] = {
        {kPresets, true, true, false, false},
        {std::string(kPresets) + " ShowSaveButton='False'", false, false, false, false},
        {"RootPath='Presets' HDirPath='Models'", false, false, true, false},
        {"RootPath='Presets' UserPath='user'", true, true, false, true},
    };
    // Each folder button shows only if its path is given. Save and delete go together:
    // ShowSaveButton='False' hides both, and so does an HDirPath, because the browser then opens
    // on the factory models. A UserPath alone leaves them visible.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        ASSERT_NE(open(c.attributes), nullptr);
        EXPECT_EQ(visible("~SaveButton"), c.save);
        EXPECT_EQ(visible("~DeleteButton"), c.remove);
        EXPECT_EQ(visible("~HDIRButton"), c.hdir);
        EXPECT_EQ(visible("~UserButton"), c.user);
        win->release();
        win = nullptr;
    }
}

TEST_F(PresetBrowser, HiddenSaveAndDeleteAreNotConnected) {
    make({"Presets/", "Presets/a.fxp"});
    ASSERT_NE(open(std::string(kPresets) + " ShowSaveButton='False'"), nullptr);
    // A row is selected so that delete would have something to report if it were connected; take()
    // then drops what the selection itself reported.
    list->selectRow(0);
    take();
    // click() works on a hidden button too, so hiding alone would not keep the event from being
    // sent.
    button("~SaveButton")->click();
    button("~DeleteButton")->click();
    EXPECT_EQ(take(), Lines());
}

TEST_F(PresetBrowser, SaveReportsTheFolderShownAndListsItAgain) {
    make({"Presets/", "Presets/Rooms/", "Presets/a.fxp"});
    ASSERT_NE(open(kPresets), nullptr);
    doubleClickRow(0);
    ASSERT_EQ(folder(), "@/Presets/Rooms/");
    // Plays the receiver that writes the file. It runs inside the signal, and the browser lists
    // the folder again only after the signal returns, which is why the new file is found. The
    // folder's path ends in a slash, so the name can be appended directly.
    onFile = [&](const char* name, const OROFileEvent& e) {
        if (std::string(name) == "save")
            std::ofstream(e.file.nativePath() + "new.fxp") << "x";
    };
    button("~SaveButton")->click();
    EXPECT_EQ(take(), (Lines{"save @/Presets/Rooms/"}));
    EXPECT_EQ(rows(), (Lines{"..", "new"})) << "the saved file shows at once";
}

TEST_F(PresetBrowser, DeleteReportsOnlyAFileOrFolderRow) {
    make({"Presets/", "Presets/Rooms/", "Presets/Rooms/r.fxp", "Presets/a.fxp", "Presets/b.fxp"});
    ASSERT_NE(open(kPresets), nullptr);
    // Plays the receiver that deletes. unlink() removes a file but fails on a folder, so Rooms/ is
    // reported and yet stays in the list.
    onFile = [&](const char* name, const OROFileEvent& e) {
        if (std::string(name) == "delete")
            ::unlink(e.file.nativePath().c_str());
    };
    const struct {
        const char* name;
        std::function<void()> select;
        Lines events;
        Lines rowsAfter;
    } cases[] = {
        {"nothing selected", [] {}, {}, {"Rooms/", "a", "b"}},
        {"a file row", [&] { list->selectRow(2); }, {"delete @/Presets/b.fxp"}, {"Rooms/", "a"}},
        {"a folder row", [&] { list->selectRow(0); }, {"delete @/Presets/Rooms/"}, {"Rooms/", "a"}},
        {"the up-folder row",
         [&] {
             list->setFolder(content.folder() + "Presets/Rooms/");
             list->selectRow(0);
         },
         {},
         {"..", "r"}},
    };
    // The cases share one browser and run in order: after b has been deleted from row 2, the later
    // ones find only Rooms/ and a. The up-folder case moves into Rooms/ first, where row 0 is the
    // up-folder row; deleting that would mean the parent, so nothing is reported.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        take(); // what a selection reports
        button("~DeleteButton")->click();
        EXPECT_EQ(take(), c.events);
        EXPECT_EQ(rows(), c.rowsAfter);
        if (!c.events.empty()) {
            // The rows are rebuilt after a report, so a row pointer or index from before the click
            // is no longer good.
            EXPECT_EQ(list->selectedRow(), nullptr) << "the list is listed again";
        }
    }
}

TEST_F(PresetBrowser, DeleteIgnoresAVolumeRow) {
    make({"Presets/"});
    ASSERT_NE(open(kPresets), nullptr);
    // Drives lie outside the browser's root, so the test moves the list there directly instead of
    // going through the browser.
    list->setRootPath(std::string());
    list->setFolder(std::string());
    // Which drives can be read depends on the machine, so having none skips the test instead of
    // failing it.
    if (list->rowCount() == 0)
        GTEST_SKIP() << "no readable drive";
    list->selectRow(0);
    // Starts at a value that is no row kind, so a call that leaves it unset fails the check below.
    int kind = -1;
    list->selectedPath(kind);
    ASSERT_EQ(kind, ZFileListRow::kVolume);
    take();
    button("~DeleteButton")->click();
    EXPECT_EQ(take(), Lines());
}

// Returns the layout markup an object writes for itself. The sink is declared before the writer
// that points to it, so it is destroyed after it.
std::string written(ZGUIObject& object) {
    StringSink sink;
    ZLayoutWriter writer(&sink, std::string());
    object.writeObject(writer);
    return sink.text;
}

TEST_F(PresetBrowser, WritesAllSixAttributesAndReadsThemBack) {
    OROPresetBrowser unnamed;
    // A browser that was never loaded shows the defaults: empty strings, and True for both
    // switches.
    const std::string plain = written(unnamed);
    for (const char* a : {"RootPath=\"\"", "HDirPath=\"\"", "UserPath=\"\"", "Extension=\"\"",
                          "ShowSaveButton=\"True\"", "ShowFolders=\"True\""})
        EXPECT_NE(plain.find(a), std::string::npos) << a << " in " << plain;
    EXPECT_NE(plain.find("<OROPresetBrowser"), std::string::npos) << "written though it has no name";

    make({"Presets/"});
    OROPresetBrowser* b = open("RootPath='Presets' HDirPath='Models' UserPath='user' Extension='fxp' "
                               "ShowSaveButton='False' ShowFolders='False' ShowFavorites='True'");
    ASSERT_NE(b, nullptr);
    const std::string text = written(*b);
    for (const char* a : {"RootPath=\"Presets\"", "HDirPath=\"Models\"", "UserPath=\"user\"", "Extension=\"fxp\"",
                          "ShowSaveButton=\"False\"", "ShowFolders=\"False\""})
        EXPECT_NE(text.find(a), std::string::npos) << a << " in " << text;
    // An attribute the layout carried but the browser doesn't write is lost on saving.
    EXPECT_EQ(text.find("ShowFavorites"), std::string::npos);

    // Read again: the same six values; absent attributes keep what the object holds.
    OROPresetBrowser again;
    ASSERT_TRUE(again.loadFromMemory(text.data(), static_cast<int>(text.size())));
    EXPECT_EQ(again.rootPath(), "Presets");
    EXPECT_EQ(again.hdirPath(), "Models");
    EXPECT_EQ(again.userPath(), "user");
    EXPECT_EQ(again.extension(), "fxp");
    EXPECT_FALSE(again.showSaveButton());
    EXPECT_FALSE(again.showFolders());
    // Loading into the same object again with a single attribute changes the extension alone; the
    // other values are not reset to their defaults.
    const std::string partial = "<OROPresetBrowser Extension='irm'/>";
    ASSERT_TRUE(again.loadFromMemory(partial.data(), static_cast<int>(partial.size())));
    EXPECT_EQ(again.extension(), "irm");
    EXPECT_EQ(again.rootPath(), "Presets");
    EXPECT_FALSE(again.showFolders());
}

TEST_F(PresetBrowser, CopyTakesTheAttributesAndNoConnections) {
    make({"Presets/", "Presets/a.fxp"});
    OROPresetBrowser* b = open(std::string(kPresets) + " UserPath='user' ShowFolders='False'");
    ASSERT_NE(b, nullptr);
    // Maximized before copying so that the saved width is 300 and not 0; otherwise the check on
    // the copy would prove nothing.
    button("~MaximizeButton")->click();
    ASSERT_EQ(b->savedWidth(), 300);
    auto* copy = dynamic_cast<OROPresetBrowser*>(b->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->rootPath(), "Presets");
    EXPECT_EQ(copy->extension(), "fxp");
    EXPECT_EQ(copy->userPath(), "user");
    EXPECT_FALSE(copy->showFolders());
    EXPECT_TRUE(copy->showSaveButton());
    EXPECT_EQ(copy->savedWidth(), 300);
    // The original has recorders connected by open(), so a copy that shared its connections would
    // show a count above 0 and report to the original's receivers.
    EXPECT_EQ(copy->fileChosen.connectionCount(), 0);
    EXPECT_EQ(copy->saveRequested.connectionCount(), 0);
    EXPECT_EQ(copy->deleteRequested.connectionCount(), 0);
    copy->release();
}

TEST_F(PresetBrowser, ListsColumnFollowsThePanelsWidth) {
    make({"Presets/"});
    OROPresetBrowser* b = open(kPresets);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(list->model().columns.size(), 1u);
    EXPECT_EQ(list->model().columns[0]->width, 270);
    // The column is 30 narrower than the panel and never negative: 400 gives 370, 31 gives 1, 30
    // gives 0, and 10 gives 0 rather than -20.
    for (int width : {400, 31, 30, 10}) {
        b->setSize(ZSize(width, 300));
        EXPECT_EQ(list->model().columns[0]->width, width > 30 ? width - 30 : 0) << width;
    }
}

TEST_F(PresetBrowser, MaximizeWidensOverTheNeighbourAndRestores) {
    make({"Presets/", "Presets/Rooms/", "Presets/A long preset name that needs the room.fxp"});
    OROPresetBrowser* b = open(kPresets);
    ASSERT_NE(b, nullptr);
    dump("preset-browser");
    ASSERT_EQ(b->x(), 280);
    ASSERT_EQ(b->width(), 300);
    button("~MaximizeButton")->click();
    EXPECT_FALSE(neighbour()->isVisible());
    // The panel takes over the neighbour's left edge while its own right edge stays: 280 + 300 =
    // 580 before and 10 + 570 = 580 after. The column follows with 570 - 30 = 540.
    EXPECT_EQ(b->x(), 10) << "from the neighbour's left offset";
    EXPECT_EQ(b->width(), 570) << "to 20 from the right edge";
    EXPECT_EQ(list->model().columns[0]->width, 540);
    dump("preset-browser-maximized");
    // The second click undoes the first completely: neighbour, position, width and column all
    // return.
    button("~MaximizeButton")->click();
    EXPECT_TRUE(neighbour()->isVisible());
    EXPECT_EQ(b->x(), 280);
    EXPECT_EQ(b->width(), 300);
    EXPECT_EQ(list->model().columns[0]->width, 270);
}

TEST_F(PresetBrowser, WithoutANeighbourMaximizeDoesNothing) {
    make({"Presets/"});
    OROPresetBrowser* b = open(kPresets, false);
    ASSERT_NE(b, nullptr);
    button("~MaximizeButton")->click();
    EXPECT_EQ(b->x(), 280);
    EXPECT_EQ(b->width(), 300);
    // With nothing to widen over, no width is saved either, so the panel doesn't count as
    // maximized.
    EXPECT_EQ(b->savedWidth(), 0);
}

TEST_F(PresetBrowser, AListOutlivingItsBrowserReachesNoReceiver) {
    make({"Presets/", "Presets/a.fxp"});
    ASSERT_NE(open(kPresets), nullptr);
    ZCtrlFileList* kept = list;
    // The extra references must be taken before the window is released, as that would otherwise
    // delete the list and the button along with the browser.
    kept->addRef();
    ZCtrlButton* save = button("~SaveButton");
    save->addRef();
    win->release();
    win = nullptr;
    // The browser has to disconnect from its children when it is deleted, because a child may live
    // longer. A connection left behind would make the click below call into a deleted browser.
    EXPECT_EQ(kept->fileSelected.connectionCount(), 0);
    EXPECT_EQ(save->clicked().connectionCount(), 0);
    save->click();
    save->release();
    kept->release();
    EXPECT_EQ(take(), Lines());
}

} // namespace
