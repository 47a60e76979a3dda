// The file list on the headless backend against a temporary folder tree: scripted clicks,
// double clicks and keys through the window, with the rows shown, the signals emitted and the
// folder reached after each step; drives, the root guard, the rules and receivers that list
// another folder from inside a signal.
#include "CPCursor.h"
#include "CPFind.h"
#include "CPVolumeInfo.h"
#include "CPWidget.h"
#include "ZCtrlFileList.h"
#include "ZFSColor.h"
#include "ZFileListFolder.h"
#include "ZFileListRow.h"
#include "ZFileListTestTree.h"
#include "ZCtrlScrollbar.h"
#include "ZGUIClassFactory.h"
#include "ZTestImageDump.h"
#include "ZGraphicBase.h"
#include "ZGraphicRect.h"
#include "ZWindow.h"
#include "ZWindowTestInput.h"
#include "os/CPOSBackend.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

constexpr int kRowHeight = 16; // the list's default
// Clicks in this column open a folder at once, while clicks at the text only select it, which is
// why steps come in an icon and a text variant.
constexpr int kIconX = 5;      // inside the icon column (indentation 16)
constexpr int kTextX = 40;

// One step of a script.
struct Step {
    enum Kind {
        kClick,
        kIconClick,
        kDoubleClick,
        kIconDoubleClick,
        kKey,
        kSetFolder,
        kSetRoot,
        kClearRoot,
        kRemove
    };
    Kind kind;
    int row;          // the row clicked
    int key;          // the key code pressed
    std::string path; // tree-relative folder for kSetFolder / kSetRoot / kRemove ("" the tree)
    // Compared only for key steps. The key helper expects 1 by default, since the list answers 1
    // even to keys that change nothing.
    int handled;      // what keyDown answered (-1: not checked)
};

// The defaults fill the fields a kind does not use, so that each helper below names only what
// matters to it.
Step at(Step::Kind kind, int row = 0, int code = 0, const std::string& path = std::string(),
        int handled = -1) {
    return Step{kind, row, code, path, handled};
}
Step click(int row) {
    return at(Step::kClick, row);
}
Step iconClick(int row) {
    return at(Step::kIconClick, row);
}
Step doubleClick(int row) {
    return at(Step::kDoubleClick, row);
}
Step iconDoubleClick(int row) {
    return at(Step::kIconDoubleClick, row);
}
Step key(int code, int handled = 1) {
    return at(Step::kKey, 0, code, std::string(), handled);
}
Step setFolder(const std::string& p) {
    return at(Step::kSetFolder, 0, 0, p);
}
Step setRoot(const std::string& p) {
    return at(Step::kSetRoot, 0, 0, p);
}
Step clearRoot() {
    return at(Step::kClearRoot);
}
Step removeFolder(const std::string& p) {
    return at(Step::kRemove, 0, 0, p);
}

// A case compares the end state, except for the events, which cover the whole run in order. A step
// with an unexpected side effect therefore shows up even if a later step hides it in the rows.
struct Case {
    const char* what;
    std::vector<Step> steps;
    Lines rows;                   // the rows shown afterwards: text and icon
    Lines events;                 // the signals emitted by the steps, in order
    std::string folder;           // tree-relative folder afterwards
    bool needsUnreadable = false; // needs a folder that mode 000 keeps this user out of
};

// The rows of the tree's own folder with the test's templates (no "..": the tree is the root).
const Lines kTreeRows = {
    "Alpha [TFolder]",    "beta [TFolder]",   "locked [TFolder]", "toBeta [TFolder]",
    "x.ani [TFolderani]", ".config [TFile]",  "A [TFilewav]",     "b [TFile]",
    "C [TFile]",          "readme [TFile]",
};
// Also what the folder link toBeta shows, since it leads to the same entries.
const Lines kBetaRows = {".. [TUpFolder]", "inner [TFile]"};
// An empty, unreadable or vanished folder below the root looks like this: the way up stays, so the
// user is not stuck.
const Lines kEmptyRows = {".. [TUpFolder]"};

class FileList : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure here leaves SetUp before the window exists, which is why TearDown tests the
        // pointer.
        ASSERT_TRUE(tree->ok());
        cposSetBackendPreference("headless");
        win = new ZWindow(nullptr, "win");
        win->setSize(ZSize(200, 400));
        win->show();
        list = new ZCtrlFileList();
        win->appendChild(list);
        list->setPosition(ZPoint(0, 0));
        list->setSize(ZSize(200, 100));
        // The layout's background, so that the window's hit test finds the list.
        auto* back = new ZGraphicBase(&list->graphics(), "Back");
        back->alignment().setMode(ZAlignment::kAlignHJustify | ZAlignment::kAlignVJustify);
        back->setFillStyle(ZFSColor(0xFFFFFFFFu));
        // The row icons are found by name among the list's graphics. They have to exist before
        // finishLoad, and they are hidden so that the templates themselves are not drawn over the
        // rows.
        for (const char* t : {"TFolder", "TUpFolder", "TFile", "TVolume", "TFolderani", "TFilewav"}) {
            auto* g = new ZGraphicBase(&list->graphics(), t);
            g->hide();
        }
        list->finishLoad();
        connect(list->fileSelected, "fileSelected");
        connect(list->folderSelected, "folderSelected");
        connect(list->upFolderSelected, "upFolderSelected");
        connect(list->volumeSelected, "volumeSelected");
        connect(list->folderOpened, "folderOpened");
        // The root comes before the folder, so that the first listing already lacks the up-folder
        // row. The signals are connected by now, so a signal emitted by either call would show in
        // the first test.
        list->setRootPath(tree->root());
        list->setFolder(tree->root());
    }
    void TearDown() override {
        if (win)
            win->release();
        cposSetBackendPreference(nullptr);
    }

    // Ties a connection to the signal's name, because the callback gets only a context pointer and
    // the event.
    struct Receiver {
        FileList* test;
        const char* name;
    };
    void connect(CPSignal& signal, const char* name) {
        // Held by pointer because the signal keeps the address: the receivers themselves stay put
        // when the vector grows.
        receivers.push_back(std::make_unique<Receiver>(Receiver{this, name}));
        // The lambda captures nothing, so it can serve as a plain function pointer. The test is
        // reached through the context instead.
        signal.connect(receivers.back().get(), [](void* context, void* argument) {
            auto* r = static_cast<Receiver*>(context);
            r->test->record(r->name, *static_cast<ZFileListEvent*>(argument));
        });
    }
    // Writes one line per signal: its name, the entry, the path and the mouse buttons. A click on
    // A.wav gives "fileSelected A @/A.wav b1", and opening beta gives "folderOpened - @/beta/".
    void record(const char* name, const ZFileListEvent& e) {
        EXPECT_EQ(e.list, list);
        std::string line = std::string(name) + " " + (e.name.empty() ? "-" : e.name) + " " + relative(e.path);
        // No buttons means a key, a call from code or the icon column. The suffix is then left
        // out, so its absence is part of what the tests compare.
        if (e.buttons)
            line += " b" + std::to_string(e.buttons);
        events.push_back(line);
        // Comes last because the hook may list another folder or remove the list altogether. By
        // then the line is recorded and the event is no longer needed here.
        if (onEvent)
            onEvent(name, e);
    }
    // A path below the tree as the tests write it: "@/" for the tree, "@/beta/" below it.
    std::string relative(const std::string& path) const {
        // The root ends in a separator, which the "@/" replaces: root plus "beta/" becomes
        // "@/beta/". Hiding the real location keeps the expected lines the same for each temporary
        // tree. Paths outside the tree stay as they are, and an empty one becomes a pair of
        // quotes.
        if (path.compare(0, tree->root().size(), tree->root()) == 0)
            return "@/" + path.substr(tree->root().size());
        return path.empty() ? "''" : path;
    }
    std::string folder() const { return relative(list->currentFolder()); }

    static std::string textOf(ZListRow* row) {
        std::string text;
        // A row without cells gives an empty text instead of reading past the end.
        if (!row->cells.empty())
            row->cells[0]->text(text);
        return text;
    }
    Lines rows() const {
        Lines out;
        for (ZListRow* row : list->model().rows)
            out.push_back(textOf(row) + " [" + (row->icon() ? row->icon()->name() : std::string("-")) + "]");
        return out;
    }

    // Calls the window's handlers directly, without the OS layer. The button counts as held on the
    // way down and no longer on the way up.
    void press(int x, int y) {
        win->onLButtonDown(mouse(kButtonLeft, x, y));
        win->onLButtonUp(mouse(0, x, y));
    }
    // The second press arrives as a double-click message in place of a button-down, between two
    // releases. A list that selects on both therefore reports the row twice.
    void pressTwice(int x, int y) {
        press(x, y);
        win->onLButtonDblClk(mouse(kButtonLeft, x, y));
        win->onLButtonUp(mouse(0, x, y));
    }
    int pressKey(int code) {
        CPKeyEvent e;
        e.modifiers = 0;
        // The key code travels in the upper 16 bits of the key field.
        e.key = code << 16;
        return win->onKeyDown(e);
    }
    // The middle of the row, so row 1 is y 24. Row 30 gives 488, well below the tree's ten rows,
    // which end at 160.
    static int rowY(int row) { return row * kRowHeight + kRowHeight / 2; }

    void run(const Step& s) {
        switch (s.kind) {
        case Step::kClick:
            press(kTextX, rowY(s.row));
            break;
        case Step::kIconClick:
            press(kIconX, rowY(s.row));
            break;
        case Step::kDoubleClick:
            pressTwice(kTextX, rowY(s.row));
            break;
        case Step::kIconDoubleClick:
            pressTwice(kIconX, rowY(s.row));
            break;
        case Step::kKey: {
            const int handled = pressKey(s.key);
            // The extra braces keep the macro's hidden if and else apart from this if.
            if (s.handled >= 0) {
                EXPECT_EQ(handled, s.handled) << "key " << s.key;
            }
            break;
        }
        case Step::kSetFolder:
            // Paths are joined to the tree as given, so a case can pass a folder without its
            // trailing separator or spelled in a roundabout way.
            list->setFolder(tree->path(s.path));
            break;
        case Step::kSetRoot:
            list->setRootPath(tree->path(s.path));
            break;
        case Step::kClearRoot:
            list->setRootPath(std::string());
            break;
        case Step::kRemove:
            // Works on empty folders only. The list is not told, which leaves a row for a folder
            // that is gone.
            ASSERT_EQ(::rmdir(tree->path(s.path).c_str()), 0) << s.path;
            break;
        }
    }

    // Held by pointer so that a test can swap in a fresh tree between cases.
    std::unique_ptr<ZFileListTestTree> tree = std::make_unique<ZFileListTestTree>();
    ZWindow* win = nullptr;
    ZCtrlFileList* list = nullptr;
    std::vector<std::unique_ptr<Receiver>> receivers;
    Lines events;
    // Empty by default. A test sets it to act from inside a signal, and it must be cleared before
    // anything it captured by reference goes out of scope.
    std::function<void(const char*, const ZFileListEvent&)> onEvent;
};

TEST_F(FileList, ListsTheTreeWithoutDotNamesOrLinksIntoLoops) {
    // The tree is the root: no "..". Folders first, then files, each by name without regard to
    // case; files without their extensions; dot names (no base name) left out; "up" and "self"
    // lead back into the tree and are left out, "toBeta" is an ordinary folder link.
    EXPECT_EQ(rows(), kTreeRows);
    EXPECT_EQ(folder(), "@/");
    // Setting the root and the folder from code reports nothing. Only what the user does in the
    // list opens a folder with a signal.
    EXPECT_TRUE(events.empty());
    // The list takes its size from its rows: ten rows of 16 make 160, not the 100 that SetUp asked
    // for, and the width becomes 116 instead of 200.
    EXPECT_EQ(list->height(), static_cast<int>(kTreeRows.size()) * kRowHeight);
    EXPECT_EQ(list->width(), 16 + 100);
}

TEST_F(FileList, ScriptedInput) {
    const int b = kButtonLeft;
    // Ends the lines of events that come from a click on the text. Keys and the icon column report
    // without it.
    const std::string bl = " b" + std::to_string(b);
    // In the icon column the first press already opens the folder, so the second half of a double
    // click falls on row 1 of the new list, "inner", and has to be ignored: no fileSelected
    // follows. Back changes the folder without a folderOpened, unlike Return and the icon column.
    // Root cases compare whole folder names after normalising: "beta/./" guards "beta/", but "bet"
    // does not.
    const Case cases[] = {
        {"a click on a file row reports the file with the click's buttons",
         {click(6)},
         kTreeRows,
         {"fileSelected A @/A.wav" + bl},
         "@/"},
        {"a click on a folder row only selects it",
         {click(1)},
         kTreeRows,
         {"folderSelected beta @/beta/" + bl},
         "@/"},
        {"a double click on a folder row selects it twice, then opens it",
         {doubleClick(1)},
         kBetaRows,
         {"folderSelected beta @/beta/" + bl, "folderSelected beta @/beta/" + bl, "folderOpened - @/beta/"},
         "@/beta/"},
        {"a double click on a file row reports the file for each press and opens nothing",
         {doubleClick(6)},
         kTreeRows,
         {"fileSelected A @/A.wav" + bl, "fileSelected A @/A.wav" + bl},
         "@/"},
        {"a click in the icon column opens the folder at once",
         {iconClick(0)},
         kEmptyRows,
         {"folderOpened - @/Alpha/"},
         "@/Alpha/"},
        {"a double click in the icon column opens one level only",
         {iconDoubleClick(1)},
         kBetaRows,
         {"folderOpened - @/beta/"},
         "@/beta/"},
        {"a click in the icon column of a file row selects the file",
         {iconClick(6)},
         kTreeRows,
         {"fileSelected A @/A.wav"},
         "@/"},
        {"a folder with an extension keeps it in its text and opens",
         {iconClick(4)},
         kEmptyRows,
         {"folderOpened - @/x.ani/"},
         "@/x.ani/"},
        {"a link to a folder opens under its own name",
         {iconClick(3)},
         kBetaRows,
         {"folderOpened - @/toBeta/"},
         "@/toBeta/"},
        {"the up-folder row reports the folder above and opens it",
         {iconClick(1), click(0), iconClick(0)},
         kTreeRows,
         {"folderOpened - @/beta/", "upFolderSelected .. @/" + bl, "folderOpened - @/"},
         "@/"},
        {"Back one level below the root returns to the root and lists it",
         {iconClick(1), key(kKeyBack)},
         kTreeRows,
         {"folderOpened - @/beta/"},
         "@/"},
        {"Back in the root does nothing and is handled", {key(kKeyBack)}, kTreeRows, {}, "@/"},
        {"Down without a selection selects the first row, Down again the next, Return opens it",
         {key(kKeyDown), key(kKeyDown), key(kKeyReturn)},
         kBetaRows,
         {"folderSelected Alpha @/Alpha/", "folderSelected beta @/beta/", "folderOpened - @/beta/"},
         "@/beta/"},
        {"End selects the last row, Up the one before, Home the first",
         {key(kKeyEnd), key(kKeyUp), key(kKeyHome)},
         kTreeRows,
         {"fileSelected readme @/readme", "fileSelected C @/C.fxp", "folderSelected Alpha @/Alpha/"},
         "@/"},
        {"Down on the last row keeps it and reports nothing",
         {key(kKeyEnd), key(kKeyDown)},
         kTreeRows,
         {"fileSelected readme @/readme"},
         "@/"},
        {"Return on a selected file opens nothing and reports nothing more",
         {click(7), key(kKeyReturn)},
         kTreeRows,
         {"fileSelected b @/b.txt" + bl},
         "@/"},
        {"Return without a selection does nothing and is handled", {key(kKeyReturn)}, kTreeRows, {}, "@/"},
        {"a key the list does not know is not handled", {key(kKeyF1, 0)}, kTreeRows, {}, "@/"},
        {"a click below the last row does nothing", {click(30)}, kTreeRows, {}, "@/"},
        {"an unreadable folder shows empty",
         {iconClick(2)},
         kEmptyRows,
         {"folderOpened - @/locked/"},
         "@/locked/",
         true},
        {"a folder that vanished since it was listed shows empty",
         {removeFolder("Alpha"), iconClick(0)},
         kEmptyRows,
         {"folderOpened - @/Alpha/"},
         "@/Alpha/"},
        {"a root under another spelling still guards the folder",
         {setRoot("beta/./"), setFolder("beta/"), key(kKeyBack)},
         {"inner [TFile]"},
         {},
         "@/beta/"},
        {"a folder above the root shows no up-folder row", {setRoot("beta/")}, kTreeRows, {}, "@/"},
        {"Back above the root does nothing", {setRoot("beta/"), key(kKeyBack)}, kTreeRows, {}, "@/"},
        {"a root set to the folder shown drops its up-folder row at once",
         {iconClick(1), setRoot("beta/")},
         {"inner [TFile]"},
         {"folderOpened - @/beta/"},
         "@/beta/"},
        {"without a root the tree's folder has an up-folder row, listed as soon as the root goes",
         {clearRoot()},
         [] {
             // The tree's own rows with the up-folder row in front, built in place so that the
             // expectation cannot drift from kTreeRows.
             Lines r = {".. [TUpFolder]"};
             r.insert(r.end(), kTreeRows.begin(), kTreeRows.end());
             return r;
         }(),
         {},
         "@/"},
        {"a folder given without its trailing separator lists the same",
         {setFolder("beta"), key(kKeyHome), key(kKeyReturn)},
         kTreeRows,
         {"upFolderSelected .. @/", "folderOpened - @/"},
         "@/"},
        {"a sibling that shares the root's letters is not below it",
         {setRoot("bet"), setFolder("beta/")},
         {"inner [TFile]"},
         {},
         "@/beta/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The new tree has to be handed to the list again as root and folder, since the rows shown
        // still belong to the old one.
        tree = std::make_unique<ZFileListTestTree>(); // a removal must not leak into the next case
        ASSERT_TRUE(tree->ok());
        list->setRootPath(tree->root());
        list->setFolder(tree->root());
        // Keys go to the focused control, so without this the key steps would not reach the list.
        win->setFocus(list);
        // After the listing, so that only signals from the case's own steps are compared.
        events.clear();
        // Wrapped in a function because the unreadable case has to run its steps while the
        // folder's mode is changed, under the tree's control.
        auto steps = [&] {
            for (const Step& s : c.steps)
                run(s);
        };
        if (!c.needsUnreadable) {
            steps();
        } else if (!tree->withLockedUnreadable(steps)) {
            std::cout << "[ SKIPPED  ] \"" << c.what << "\": no user that mode 000 keeps out\n";
            continue;
        }
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(folder(), c.folder);
    }
}

TEST_F(FileList, TheSelectedPathFollowsTheKindOfTheSelectedRow) {
    // A value that is no row kind, so the -1 below proves that the call writes to it even without
    // a selection.
    int kind = 99;
    EXPECT_EQ(list->selectedPath(kind), "");
    EXPECT_EQ(kind, -1);
    // Without a root the up-folder row comes first and moves the others down by one: Alpha is row
    // 1 and A.wav, row 6 in the scripts, is row 7.
    list->setRootPath(std::string());
    const struct {
        int row;
        int kind;
        std::string path;
    } cases[] = {
        {0, ZFileListRow::kUpFolder, ZFileListFolder::parentFolder(tree->root())},
        {1, ZFileListRow::kFolder, tree->path("Alpha/")},
        {7, ZFileListRow::kFile, tree->path("A.wav")},
    };
    for (const auto& c : cases) {
        list->selectRow(c.row);
        // Folder paths end in a separator and file paths do not. For the up-folder row the path is
        // the folder above, not the one shown.
        EXPECT_EQ(list->selectedPath(kind), c.path) << c.row;
        EXPECT_EQ(kind, c.kind) << c.row;
    }
    // Programmatic selection reports with buttons 0.
    EXPECT_EQ(events, (Lines{"upFolderSelected .. " + ZFileListFolder::parentFolder(tree->root()),
                             "folderSelected Alpha @/Alpha/", "fileSelected A @/A.wav"}));
    // Listing the same folder again replaces the rows, and the selection goes with them.
    list->setFolder(tree->root());
    EXPECT_EQ(list->selectedPath(kind), "");
    EXPECT_EQ(kind, -1);
}

TEST_F(FileList, TheDrivesAreListedWhenNoFolderIsSet) {
    // An empty folder name stands for the level above the file system's root, where the drives
    // are.
    list->setFolder(std::string());
    // The same drives, in the same order, as the system reports them now.
    Lines expected;
    std::vector<std::string> volumes;
    const int count = CPVolumeInfo::logicalDriveCount();
    for (int i = 0; i < count; ++i) {
        CPVolumeInfo v;
        // Skips the drives the list is expected to leave out, so that expected and volumes keep
        // the same index as the rows.
        if (!CPVolumeInfo::getDrive(i, v) || !v.valid)
            continue;
        const std::string name = "/" + v.volume;
        // Shows the label once if it equals the path, otherwise both: a path "/data" with the
        // label "Disk" reads "/data (Disk)".
        expected.push_back((name == v.label ? v.label : name + " (" + v.label + ")") + " [TVolume]");
        volumes.push_back(v.volume);
    }
    ASSERT_FALSE(expected.empty()); // the root folder at least
    // Checks the first drive against a text put together by hand, so that a mistake in the loop
    // above could not confirm itself. Its volume is empty, which makes the path just "/".
    EXPECT_EQ(
        expected.front(), "/ (" + [] {
            CPVolumeInfo v;
            CPVolumeInfo::getDrive(0, v);
            return v.label;
        }() + ") [TVolume]");
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(list->currentFolder(), "");
    win->setFocus(list);

    // Back in the drive list does nothing; a click reports the volume, Return opens its root.
    EXPECT_EQ(pressKey(kKeyBack), 1);
    EXPECT_EQ(rows(), expected);
    press(kTextX, rowY(0));
    EXPECT_EQ(pressKey(kKeyReturn), 1);
    // The expected row text ends in " [TVolume]", ten characters, which substr cuts off to leave
    // the name. The volume itself is empty for the root folder and is then written as a pair of
    // quotes.
    EXPECT_EQ(events, (Lines{"volumeSelected " + expected[0].substr(0, expected[0].size() - 10) + " " +
                                 (volumes[0].empty() ? std::string("''") : volumes[0]) + " b1",
                             "folderOpened - /"}));
    EXPECT_EQ(list->currentFolder(), "/");
    // Above the tree's root: no "..", and Back stays.
    EXPECT_NE(rows().front(), ".. [TUpFolder]");
    EXPECT_EQ(pressKey(kKeyBack), 1);
    EXPECT_EQ(list->currentFolder(), "/");
    // Without a root the root folder has one, and Back from it goes up to the drives.
    list->setRootPath(std::string());
    EXPECT_EQ(rows().front(), ".. [TUpFolder]");
    EXPECT_EQ(pressKey(kKeyBack), 1);
    EXPECT_EQ(list->currentFolder(), "");
    EXPECT_EQ(rows(), expected);
}

TEST_F(FileList, TheRulesDecideWhatIsListed) {
    list->setFileRule(new CPFindFileRule("*.wav"));
    // Setting the rule the list already holds must not free it, since the listing below still
    // filters with it.
    list->setFileRule(list->fileRule()); // the rule it holds stays
    // The folder is the same as before, but setting it reads it again, now through the new rule.
    list->setFolder(tree->root());
    EXPECT_EQ(rows(), (Lines{"Alpha [TFolder]", "beta [TFolder]", "locked [TFolder]", "toBeta [TFolder]",
                             "x.ani [TFolderani]", "A [TFilewav]"}));
    // Without a folder rule no folders and no up-folder row; without a file rule no files.
    list->setRootPath(std::string());
    // The root was cleared just above, so an up-folder row would be due. It stays away because it
    // depends on the folder rule as well.
    list->setFolderRule(nullptr);
    list->setFolder(tree->root());
    EXPECT_EQ(rows(), (Lines{"A [TFilewav]"}));
    list->setFileRule(nullptr);
    list->setFolder(tree->root());
    EXPECT_TRUE(rows().empty());
    // Without rows the list shrinks to nothing, and the key handling below has to cope with that.
    EXPECT_EQ(list->height(), 0);

    // Keys on the empty list do nothing and are handled; Back still walks up.
    win->setFocus(list);
    for (int code : {kKeyDown, kKeyUp, kKeyHome, kKeyEnd, kKeyReturn})
        EXPECT_EQ(pressKey(code), 1) << code;
    EXPECT_TRUE(events.empty());
    // A row number the list does not have is ignored and reports nothing.
    list->selectRow(0);
    EXPECT_TRUE(events.empty());
    // Works without any rows, because the way up comes from the current folder and not from an
    // up-folder row.
    EXPECT_EQ(pressKey(kKeyBack), 1);
    EXPECT_EQ(list->currentFolder(), ZFileListFolder::parentFolder(tree->root()));
}

// The icons drawn are the templates the rows name: one colour per template, looked at in the
// icon column of each row (and written as a picture when ONDEVAR_TEST_IMAGE_DIR is set).
TEST_F(FileList, EachRowDrawsTheIconOfItsKindAndExtension) {
    // The fixture's list has templates without colours, so a second list takes its place. The
    // first one stays in the window but must not be painted over it.
    list->hide();
    list = new ZCtrlFileList();
    win->appendChild(list);
    auto* back = new ZGraphicRect(&list->graphics(), "Back");
    back->alignment().setMode(ZAlignment::kAlignHJustify | ZAlignment::kAlignVJustify);
    back->setFillStyle(ZFSColor(0xFFFFFFFFu));
    const struct {
        const char* name;
        unsigned colour;
    } icons[] = {{"TUpFolder", 0xFF20A020u},
                 {"TFolder", 0xFFE0C000u},
                 {"TFolderani", 0xFF9030C0u},
                 {"TFile", 0xFF3060E0u},
                 {"TFilewav", 0xFFE03030u}};
    for (const auto& icon : icons) {
        auto* r = new ZGraphicRect(&list->graphics(), icon.name);
        r->setFillStyle(ZFSColor(icon.colour));
        r->setSize(ZSize(10, 10));
        // Centred, a square of 10 covers x 3 to 12 of the 16 pixel icon column, so the sample at x
        // 8 falls well inside it.
        r->alignment().setMode(ZAlignment::kAlignHCenter | ZAlignment::kAlignVCenter);
        r->hide();
    }
    // Has to follow the loop above, since the templates are looked up at this point.
    list->finishLoad();
    list->setFolder(tree->root()); // no root: ".." first
    // Row 3 is selected to show that the highlight leaves the icon's colour alone: the same folder
    // colour is expected there.
    list->selectRow(3);
    // Marks the whole window, so that the picture does not depend on what the changes above
    // happened to dirty.
    win->invalidateRect(ZRect(0, 0, win->width() - 1, win->height() - 1));
    win->paintDirtyRects();
    dumpTestImage(win->backBuffer(), "file-list");
    const unsigned up = icons[0].colour, folder = icons[1].colour, ani = icons[2].colour,
                   file = icons[3].colour, wav = icons[4].colour;
    // In row order: the up-folder row, four plain folders, x.ani with the template for its
    // extension, then the files, of which only A.wav has a template of its own. The other files
    // fall back to TFile.
    const std::vector<unsigned> expected = {up, folder, folder, folder, folder, ani, file, wav, file, file, file};
    ASSERT_EQ(list->rowCount(), static_cast<int>(expected.size()));
    // Each channel within a few steps: the rectangles are drawn with rounding of their own.
    auto near = [](unsigned a, unsigned b) {
        // Goes through the three low bytes and leaves out the top one, so the comparison says
        // nothing about it.
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (d < -4 || d > 4)
                return false;
        }
        return true;
    };
    for (int i = 0; i < list->rowCount(); ++i) {
        const unsigned seen = win->backBuffer().pixel(8, rowY(i));
        EXPECT_TRUE(near(seen, expected[static_cast<std::size_t>(i)])) << i << ": " << std::hex << seen;
    }
    // Outside the icon column the row's background stays.
    EXPECT_TRUE(near(win->backBuffer().pixel(kTextX + 70, rowY(1)), 0xFFFFFFFFu));
}

// A file rule that notes the cursor shown while the folder is read.
class CursorNotingRule : public CPFindFileRule {
public:
    // The rule does not own the vector, which must live as long as folders are listed with this
    // rule.
    explicit CursorNotingRule(std::vector<int>* seen) : CPFindFileRule("*"), _seen(seen) {}
    bool accept(CPFileInfo* entry) override {
        // Noted before the base class decides, and during the reading itself, because the cursor
        // is back to normal once setFolder returns.
        _seen->push_back(currentMouseCursor());
        return CPFindFileRule::accept(entry);
    }

private:
    std::vector<int>* _seen;
};

TEST_F(FileList, TheWaitCursorShowsWhileAFolderIsRead) {
    std::vector<int> seen;
    list->setFileRule(new CursorNotingRule(&seen));
    list->setFolder(tree->path("beta/"));
    // One entry because beta holds a single file, so the rule is asked once. An empty folder would
    // leave the vector empty and prove nothing.
    EXPECT_EQ(seen, (std::vector<int>{kCursorWait}));
    EXPECT_EQ(currentMouseCursor(), kCursorArrow);
}

// Missing templates are no error: both rows, the up-folder row and the file, are listed with a
// null icon, so code that uses icon() has to check it.
TEST_F(FileList, WithoutTemplatesRowsHaveNoIconOfTheirOwn) {
    auto* bare = new ZCtrlFileList();
    win->appendChild(bare);
    bare->finishLoad();
    bare->setFolder(tree->path("beta/"));
    ASSERT_EQ(bare->model().rows.size(), 2u);
    for (ZListRow* row : bare->model().rows)
        EXPECT_EQ(row->icon(), nullptr);
}

TEST_F(FileList, ACopyTakesTheMasksButNoFolderRowsOrConnections) {
    list->setFileRule(new CPFindFileRule("*.fxp"));
    // Gives the original a selection, so that the empty selectedPath of the copy below means
    // something.
    list->selectRow(1);
    events.clear();
    // The deleter calls release, so the copy is given back even if an ASSERT leaves the test
    // early.
    std::unique_ptr<ZCtrlFileList, void (*)(ZCtrlFileList*)> copy(static_cast<ZCtrlFileList*>(list->clone()),
                                                                  [](ZCtrlFileList* l) { l->release(); });
    EXPECT_STREQ(copy->className(), "ZCtrlFileList");
    EXPECT_TRUE(copy->isKindOf("ZCtrlList"));
    EXPECT_EQ(copy->currentFolder(), "");
    EXPECT_EQ(copy->rootPath(), "");
    EXPECT_TRUE(copy->model().rows.empty());
    int kind = 0;
    EXPECT_EQ(copy->selectedPath(kind), "");
    EXPECT_EQ(kind, -1);
    ASSERT_NE(copy->fileRule(), nullptr);
    EXPECT_EQ(copy->fileRule()->mask(), "*.fxp");
    ASSERT_NE(copy->folderRule(), nullptr);
    EXPECT_EQ(copy->folderRule()->mask(), "*");
    copy->setFolder(tree->path("beta/"));
    // The one row also shows that the copied mask is at work: with the default "*" the file in
    // beta would be a second row.
    EXPECT_EQ(copy->model().rows.size(), 1u); // ".." (no root), no .fxp files in beta
    copy->selectRow(0);
    // The copy did select a row, but nobody is connected to it. The fixture's receivers listen to
    // the original only.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(copy->fileSelected.connectionCount() + copy->upFolderSelected.connectionCount(), 0);
}

// Receivers that list another folder from inside a signal delete every row the list had: the
// list must not read a row after it emitted (the sanitizer build checks the reads).
TEST_F(FileList, ReceiversMayListAnotherFolderFromInsideEverySignal) {
    // In the double-click cases the first press already moves the list to x.ani, whose only row
    // ends at y 16. The second press at row 1 or 6 falls below it, so just one event is expected
    // and the folder the receiver chose is not replaced.
    const struct {
        const char* what;
        const char* signal; // the signal whose receiver lists the tree again
        std::vector<Step> steps;
        Lines events;
        std::string folder;
    } cases[] = {
        {"a click on a file", "fileSelected", {click(6)}, {"fileSelected A @/A.wav b1"}, "@/x.ani/"},
        {"a double click on a file",
         "fileSelected",
         {doubleClick(6)},
         {"fileSelected A @/A.wav b1"},
         "@/x.ani/"},
        {"a double click on a folder: the receiver's folder stands",
         "folderSelected",
         {doubleClick(1)},
         {"folderSelected beta @/beta/ b1"},
         "@/x.ani/"},
        {"the icon column", "folderOpened", {iconClick(1)}, {"folderOpened - @/beta/"}, "@/x.ani/"},
        {"Return",
         "folderOpened",
         {key(kKeyDown), key(kKeyReturn)},
         {"folderSelected Alpha @/Alpha/", "folderOpened - @/Alpha/"},
         "@/x.ani/"},
        {"a key",
         "folderSelected",
         {key(kKeyEnd), key(kKeyHome)},
         {"fileSelected readme @/readme", "folderSelected Alpha @/Alpha/"},
         "@/x.ani/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list->setFolder(tree->root());
        win->setFocus(list);
        events.clear();
        const std::string target = tree->path("x.ani/");
        const std::string signal = c.signal;
        // Acts on the chosen signal only, so that the "a key" case gets through End, which reports
        // a file, and switches on Home. Calling setFolder emits nothing, so the hook does not call
        // itself.
        onEvent = [&](const char* name, const ZFileListEvent&) {
            if (signal == name)
                list->setFolder(target);
        };
        for (const Step& s : c.steps)
            run(s);
        // The hook refers to target and signal, which end with this turn of the loop, so it must
        // not survive them.
        onEvent = nullptr;
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(folder(), c.folder);
        // x.ani is empty and lies below the root, which leaves the up-folder row alone.
        EXPECT_EQ(rows(), kEmptyRows);
    }
}

TEST_F(FileList, AReceiverMayLetGoOfTheListInsideASignal) {
    win->setFocus(list);
    onEvent = [&](const char*, const ZFileListEvent&) {
        // Runs once. The pointer is cleared below, so a further signal would find nothing left to
        // remove.
        if (list) {
            // The focus is given up first, so that the window does not point to a control it is
            // about to remove.
            win->setFocus(nullptr);
            win->clear();
            list = nullptr;
        }
    };
    // Opens beta, and its signal removes the list in the middle of the press. The release that
    // follows then goes to a window without controls.
    press(kIconX, rowY(1));
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(win->childCount(), 0u);
}

// In its scrolling arrangement (group G 100 pixels high with the scrollbar V, the viewport C and
// the pane P), every folder the list opens is shown from its first row.
TEST(FileListScrolled, EveryFolderOpensAtItsFirstRow) {
    ZFileListTestTree tree;
    ASSERT_TRUE(tree.ok());
    // Adds a folder to the tree, which from now on has 11 rows, with "many" fourth among the
    // folders, between locked and toBeta.
    ASSERT_EQ(::mkdir(tree.path("many").c_str(), 0755), 0);
    // Numbering from 100 keeps the names equally long, so sorting by name is also sorting by
    // number.
    for (int i = 0; i < 30; ++i)
        std::ofstream(tree.path("many/f" + std::to_string(100 + i) + ".txt")) << "x";
    cposSetBackendPreference("headless");
    // Rows are 10 high and the viewport 100, so positions are easy to work out: row n starts at 10
    // * n and ten rows are visible.
    const std::string layout =
        "<ZWindow><Size width='200' height='160'/>"
        "<ZCtrlGroup Name='G'><Position x='10' y='10'/><Size width='110' height='100'/>"
        "<ZCtrlVerticalScrollbar Name='V'><Position x='100' y='0'/><Size width='10' height='100'/>"
        "</ZCtrlVerticalScrollbar><ZCtrlScrollClipArea Name='C'><Size width='100' height='100'/>"
        "<ZCtrlScrollArea Name='P'><ZCtrlFileList Name='L' RowHeight='10'/></ZCtrlScrollArea>"
        "</ZCtrlScrollClipArea></ZCtrlGroup></ZWindow>";
    auto* win = new ZWindow(nullptr, "w");
    ASSERT_TRUE(win->loadFromMemory(layout.data(), static_cast<int>(layout.size())));
    win->show();
    auto* list = dynamic_cast<ZCtrlFileList*>(win->findChild("L", "ZCtrlFileList"));
    auto* bar = dynamic_cast<ZCtrlScrollbar*>(win->findChild("V", "ZCtrlVerticalScrollbar"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(bar, nullptr);
    // As in the fixture, the root is set before the folder. It lies above "many", which therefore
    // keeps its up-folder row.
    list->setRootPath(tree.root());
    list->setFolder(tree.path("many/"));
    ASSERT_EQ(list->height(), 310); // ".." and 30 files
    win->setFocus(list);
    auto press = [&](int code) {
        CPKeyEvent e;
        e.key = code << 16;
        return win->onKeyDown(e);
    };
    // Positions are in pixels. In "many" the end is 310 - 100 = 210. The tree is 110 high and
    // could itself scroll by 10, so a position of 0 after Back shows a real reset. Four times Down
    // from no selection reaches the fourth row, which ends at 40 and needs no scrolling.
    const struct {
        int key;
        int repeat;
        const char* folder;
        int position;
    } steps[] = {
        {kKeyEnd, 1, "many/", 210},    {kKeyBack, 1, "", 0}, // the tree: 11 rows, from the first
        {kKeyDown, 4, "", 0},                                // "many", the fourth folder
        {kKeyReturn, 1, "many/", 0},   {kKeyEnd, 1, "many/", 210},
        {kKeyReturn, 1, "many/", 210},                         // a file opens nothing
        {kKeyHome, 1, "many/", 0},     {kKeyReturn, 1, "", 0}, // ".."
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(std::to_string(st.key) + " to " + st.folder);
        for (int i = 0; i < st.repeat; ++i)
            EXPECT_EQ(press(st.key), 1);
        // Both sides are normalised, so that a difference in spelling, such as a trailing
        // separator, does not count as another folder.
        EXPECT_EQ(ZFileListFolder::normalised(list->currentFolder()),
                  ZFileListFolder::normalised(tree.path(st.folder)));
        EXPECT_EQ(bar->scrollPosition(), st.position);
    }
    win->release();
    cposSetBackendPreference(nullptr);
}

TEST(FileListClass, IsReadFromALayoutAndFindsItsTemplatesWhenTheLayoutIsFinished) {
    ZFileListTestTree tree;
    ASSERT_TRUE(tree.ok());
    cposSetBackendPreference("headless");
    auto* win = new ZWindow(nullptr, "w");
    // The templates are hidden and sit in a group, one level deeper than in the fixture. TFolder
    // is left out on purpose of the check below on folders without a template.
    const std::string layout = "<ZWindow><Size width='200' height='100'/><ZCtrlFileList Name='files'><Size "
                               "width='120' height='100'/>"
                               "<ZGraphicGroup Name='Icons'><ZGraphicRect Name='TUpFolder' Visible='False'/>"
                               "<ZGraphicRect Name='TFile' Visible='False'/><ZGraphicRect Name='TFiletxt' "
                               "Visible='False'/></ZGraphicGroup>"
                               "</ZCtrlFileList></ZWindow>";
    ASSERT_TRUE(win->loadFromMemory(layout.data(), static_cast<int>(layout.size())));
    auto* list = dynamic_cast<ZCtrlFileList*>(win->findChild("files", "ZCtrlFileList"));
    ASSERT_NE(list, nullptr);
    // Both rules are there without the layout naming them, and each lets all names through.
    EXPECT_EQ(list->folderRule()->mask(), "*");
    EXPECT_EQ(list->fileRule()->mask(), "*");
    CPFolderInfo folder("x/");
    CPFileInfo file("x");
    // With equal masks, the kind of entry makes the difference: the folder rule turns files away
    // and the file rule turns folders away, even under the same name.
    EXPECT_TRUE(list->folderRule()->accept(&folder));
    EXPECT_FALSE(list->folderRule()->accept(&file));
    EXPECT_TRUE(list->fileRule()->accept(&file));
    EXPECT_FALSE(list->fileRule()->accept(&folder));
    // Templates inside a group are found; "TFolder" is missing, so folders show no icon of
    // their own; "TFiletxt" beats "TFile" for .txt files.
    ASSERT_EQ(::mkdir(tree.path("beta/sub").c_str(), 0755), 0);
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the folder is listed.
    std::ofstream(tree.path("beta/notes.md")) << "x";
    // No root was set on this list, so the up-folder row comes first.
    list->setFolder(tree.path("beta/"));
    Lines shown;
    for (ZListRow* row : list->model().rows) {
        std::string text;
        row->cells[0]->text(text);
        shown.push_back(text + " [" + (row->icon() ? row->icon()->name() : std::string("-")) + "]");
    }
    // "notes" has the extension .md, for which there is no template, so it gets TFile. "sub" has
    // none to fall back to and shows no icon.
    EXPECT_EQ(shown, (Lines{".. [TUpFolder]", "sub [-]", "inner [TFiletxt]", "notes [TFile]"}));
    // The window is released while the headless backend it was created on is still selected.
    win->release();
    cposSetBackendPreference(nullptr);
}

} // namespace
