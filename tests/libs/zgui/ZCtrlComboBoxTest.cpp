// The combo box on the headless backend: opening moves the drop-down into the window, choosing a
// row, a second press or the focus leaving closes it; entries and selections by code are silent.
#include "ZComboBoxTestLayout.h"
#include "ZCtrlComboBox.h"
#include "ZCtrlComboBoxListView.h"
#include "ZCtrlList.h"
#include "ZCtrlTextEdit.h"
#include "ZTestImageDump.h"
#include "ZWindow.h"
#include "ZWindowTestInput.h"
#include "os/CPOSBackend.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Tests get a fresh window read from a layout, with the combo box inside it. Its signals are
// turned into strings in log, so a test compares the whole sequence of events, including the
// events that must not occur.
class ComboBox : public ::testing::Test {
protected:
    void SetUp() override {
        cposSetBackendPreference("headless");
        win = new ZWindow(nullptr, "win");
        const std::string layout = comboBoxLayout("ZWindow");
        // A failed ASSERT leaves SetUp early. GoogleTest then skips the test body but still runs
        // TearDown, which is why TearDown checks its pointers for null.
        ASSERT_TRUE(win->loadFromMemory(layout.data(), static_cast<int>(layout.size())));
        win->show();
        combo = dynamic_cast<ZCtrlComboBox*>(win->findChild("combo", "ZCtrlComboBox"));
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(combo->listView(), nullptr);
        ASSERT_NE(combo->list(), nullptr);
        field = dynamic_cast<ZCtrlTextEdit*>(combo->findChild("EditText", "ZCtrlTextEdit"));
        ASSERT_NE(field, nullptr);
        // The text "b" is entered twice, as rows 1 and 3, so that a selection by text has two rows
        // to match.
        for (const char* text : {"a", "b", "c", "b"})
            combo->addItem(text);
        combo->itemChosen.connect(this, [](void* self, void* arg) {
            auto* test = static_cast<ComboBox*>(self);
            // The signal's argument is the address of a combo box pointer, so it takes one
            // dereference to reach the control.
            auto* c = *static_cast<ZCtrlComboBox**>(arg);
            EXPECT_EQ(c, test->combo);
            // Index and field text are read inside the receiver. "chosen 2 c" therefore shows that
            // both were already up to date when the signal was emitted.
            test->log.push_back("chosen " + std::to_string(c->selectedIndex()) + " " + test->field->text());
            // The hook runs after the entry is logged, so a hook that rebuilds the rows cannot
            // alter what was recorded.
            if (test->onChosen)
                test->onChosen();
        });
        combo->dropDownOpened.connect(this, [](void* self, void*) { static_cast<ComboBox*>(self)->log.push_back("opened"); });
    }
    void TearDown() override {
        // A test that destroys the combo box must disconnect and set combo to null itself;
        // otherwise these calls would reach a destroyed object.
        if (combo) {
            combo->itemChosen.disconnect(this);
            combo->dropDownOpened.disconnect(this);
        }
        if (win)
            win->release();
        cposSetBackendPreference(nullptr);
    }
    void click(int x, int y) {
        win->onLButtonDown(mouse(kButtonLeft, x, y));
        win->onLButtonUp(mouse(0, x, y));
    }
    void clickCombo() { click(60, 20); }
    // Window point of row i of the open drop-down (rows of 12 from y 30).
    void clickRow(int i) { click(50, 30 + 12 * i + 5); }
    bool open() const { return combo->isDropDownOpen(); }
    bool visible(const char* graphic) { return combo->graphics().findChildByName(graphic)->isVisible(); }
    // The window's focus holds one more reference.
    int countWithoutFocus(ZCtrlBase* c) const { return c->refCount() - (win->focus() == c ? 1 : 0); }
    // Swapping empties the log, so the next check sees just the events since this call.
    Log take() {
        Log out;
        out.swap(log);
        return out;
    }

    ZWindow* win = nullptr;
    ZCtrlComboBox* combo = nullptr;
    ZCtrlTextEdit* field = nullptr;
    Log log;
    std::function<void()> onChosen;
};

// Follows one full cycle. Closed, the view is a hidden child of the combo box at (0, 20); open, it
// is a child of the window at (10, 30), the same place on the screen since the combo box stands at
// (10, 10).
TEST_F(ComboBox, OpenThenChooseARow) {
    ZCtrlComboBoxListView* view = combo->listView();
    const int references = view->refCount();
    EXPECT_EQ(combo->itemCount(), 4);
    EXPECT_FALSE(view->isVisible());

    clickCombo();
    EXPECT_EQ(take(), Log({"opened"}));
    EXPECT_TRUE(open());
    EXPECT_EQ(view->parentElement(), win);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->position(), ZPoint(10, 30)) << "where it was on the screen";
    EXPECT_EQ(win->focus(), view);
    EXPECT_EQ(countWithoutFocus(view), references);
    // Four rows of 12 pixels make the height of 48.
    EXPECT_EQ(combo->list()->size(), ZSize(116, 48));

    // Row 2 covers y 54 to 65 of the window; the click lands at 30 + 24 + 5 = 59.
    clickRow(2);
    EXPECT_EQ(take(), Log({"chosen 2 c"}));
    EXPECT_FALSE(open());
    EXPECT_EQ(view->parentElement(), combo);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->position(), ZPoint(0, 20));
    EXPECT_EQ(combo->selectedIndex(), 2);
    EXPECT_EQ(combo->selectedText(), "c");
    EXPECT_EQ(field->text(), "c");
    EXPECT_EQ(countWithoutFocus(view), references);
}

TEST_F(ComboBox, OpenAndCloseCyclesKeepTheReferencesBalanced) {
    ZCtrlComboBoxListView* view = combo->listView();
    // Taken once, before the first cycle. A reference gained or lost by any way of closing would
    // add up over the 15 rounds and show against this number.
    const int references = view->refCount();
    // Choosing a row is the one way of closing that logs a second event. Row 0 is chosen again in
    // later cycles and must be reported again.
    const struct {
        const char* what;
        std::function<void()> close;
        Log events;
    } closers[] = {
        {"a row chosen", [this] { clickRow(0); }, {"opened", "chosen 0 a"}},
        {"a second press", [this] { clickCombo(); }, {"opened"}},
        {"a click elsewhere", [this] { click(155, 125); }, {"opened"}},
        {"the focus moved by code", [this] { win->setFocus(win->findChild("other", "ZCtrlGroup")); }, {"opened"}},
        {"closed by code", [this] { combo->closeDropDown(); }, {"opened"}},
    };
    for (int cycle = 0; cycle < 3; ++cycle) {
        for (const auto& c : closers) {
            SCOPED_TRACE(c.what);
            clickCombo();
            ASSERT_TRUE(open());
            c.close();
            EXPECT_FALSE(open());
            EXPECT_FALSE(view->isVisible());
            EXPECT_EQ(view->parentElement(), combo);
            EXPECT_EQ(countWithoutFocus(view), references);
            EXPECT_EQ(take(), c.events);
        }
    }
    EXPECT_EQ(combo->listView(), view);
}

TEST_F(ComboBox, ThePressedGraphicShowsWhilePressedAndClickingOutsideCloses) {
    clickCombo();
    ASSERT_TRUE(open());
    // The press is sent without its release, because the closing and the pressed graphic both have
    // to be seen while the button is still down.
    win->onLButtonDown(mouse(kButtonLeft, 60, 20));
    EXPECT_FALSE(open()) << "a second press closes";
    EXPECT_TRUE(visible("LDown")) << "shown by the press";
    win->onLButtonUp(mouse(0, 60, 20));
    EXPECT_FALSE(visible("LDown"));
    clickCombo();
    ASSERT_TRUE(open());
    click(155, 125);
    EXPECT_FALSE(open());
    EXPECT_FALSE(visible("LDown"));
    // Two openings and no "chosen": neither the second press nor the click outside picks a row, so
    // the index stays at -1.
    EXPECT_EQ(take(), Log({"opened", "opened"}));
    EXPECT_EQ(combo->selectedIndex(), -1);
}

TEST_F(ComboBox, HoverGraphicFollowsTheMouse) {
    EXPECT_FALSE(visible("Hover"));
    win->onMouseMove(mouse(0, 60, 20));
    EXPECT_TRUE(visible("Hover"));
    win->onMouseMove(mouse(0, 155, 125));
    EXPECT_FALSE(visible("Hover"));
}

TEST_F(ComboBox, SelectionsByCodeAreSilent) {
    const struct {
        const char* what;
        std::function<void()> select;
        std::string shown;
        std::vector<int> flags;
    } cases[] = {
        {"index 2", [this] { combo->setSelectedIndex(2); }, "c", {0, 0, 1, 0}},
        {"index -1", [this] { combo->setSelectedIndex(-1); }, "", {0, 0, 0, 0}},
        {"index past the end", [this] { combo->setSelectedIndex(4); }, "", {0, 0, 0, 0}},
        {"a text two rows carry", [this] { combo->setSelectedText("b"); }, "b", {0, 1, 0, 1}},
        {"a text no row carries", [this] { combo->setSelectedText("z"); }, "z", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from row 0 makes the clearing cases visible: with index -1 or 4 the flag of row
        // 0 and the text "a" must both go away.
        combo->setSelectedIndex(0);
        c.select();
        EXPECT_EQ(field->text(), c.shown);
        std::vector<int> flags;
        for (int i = 0; i < combo->itemCount(); ++i)
            flags.push_back(combo->list()->row(i)->selected ? 1 : 0);
        EXPECT_EQ(flags, c.flags);
        // Selecting by code sets the rows' selected flags and the field's text but not the list's
        // own selection, which is what selectedIndex() and selectedText() report.
        EXPECT_EQ(combo->selectedIndex(), -1) << "only the list's own selection counts";
        EXPECT_EQ(combo->selectedText(), "");
    }
    EXPECT_EQ(take(), Log());
}

TEST_F(ComboBox, TheFirstColumnFollowsTheWidth) {
    combo->setSize(ZSize(140, 20));
    EXPECT_EQ(combo->list()->model().columns[0]->width, 140);
    // Built in code without a layout, this combo box has no list view, so adding, selecting and
    // closing must cope with that and leave the count at 0.
    auto* empty = new ZCtrlComboBox(win, "empty");
    empty->setSize(ZSize(50, 20));
    empty->addItem("x");
    empty->setSelectedIndex(0);
    empty->closeDropDown();
    EXPECT_EQ(empty->itemCount(), 0) << "without a drop-down the entry operations do nothing";
    EXPECT_EQ(empty->selectedIndex(), -1);
}

TEST_F(ComboBox, AReceiverMayRebuildTheEntries) {
    // The receiver empties the list while the click that chose row 1 is still being handled. The
    // combo box must not use the old row afterwards; the field keeps "b".
    onChosen = [this] {
        combo->list()->clearSelection();
        combo->list()->model().removeAllRows();
        combo->addItem("new");
    };
    clickCombo();
    clickRow(1);
    EXPECT_EQ(take(), Log({"opened", "chosen 1 b"}));
    EXPECT_EQ(combo->itemCount(), 1);
    EXPECT_EQ(field->text(), "b");
}

TEST_F(ComboBox, DestroyedWhileOpenLeavesNothingInTheWindow) {
    clickCombo();
    ASSERT_TRUE(open());
    // Counted while open, when the drop-down is a child of the window beside the combo box.
    // Destroying the combo box must remove both.
    const std::size_t children = win->childCount();
    combo->itemChosen.disconnect(this);
    combo->dropDownOpened.disconnect(this);
    // The focus holds a reference to the open view, so it is dropped first to let the view go with
    // the combo box.
    win->setFocus(nullptr);
    ZCtrlComboBox* dying = combo;
    combo = nullptr;
    ZCtrlList* list = dying->list();
    list->addRef(); // outlives the combo box
    ASSERT_EQ(list->rowSelectedSignal().connectionCount(), 1);
    ASSERT_TRUE(win->takeChild(dying));
    dying->release();
    EXPECT_EQ(win->childCount(), children - 2) << "the combo box and its drop-down";
    EXPECT_EQ(list->rowSelectedSignal().connectionCount(), 0) << "the combo box disconnected itself";
    // The list is still alive here. With a connection left behind, selecting a row would call into
    // the destroyed combo box.
    list->selectRow(1);
    list->release();
    // Clicks where row 0 was and repaints; a stale child or focus in the window would be touched
    // here.
    click(50, 40);
    win->invalidateAll();
    win->paintDirtyRects();
}

TEST_F(ComboBox, TheWindowClearedWhileOpen) {
    clickCombo();
    ASSERT_TRUE(open());
    combo->itemChosen.disconnect(this);
    combo->dropDownOpened.disconnect(this);
    // The window destroys the combo box in clear(), so the pointer is dropped beforehand to keep
    // TearDown away from it.
    combo = nullptr;
    win->clear();
    EXPECT_EQ(win->childCount(), 0u);
    EXPECT_EQ(win->focus(), nullptr);
}

TEST_F(ComboBox, CopiesFindTheirOwnDropDownAndCarryNoConnections) {
    std::unique_ptr<ZCtrlBase> copied(combo->clone());
    auto* copy = dynamic_cast<ZCtrlComboBox*>(copied.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->listView(), nullptr);
    EXPECT_NE(copy->listView(), combo->listView());
    ASSERT_NE(copy->list(), nullptr);
    EXPECT_EQ(copy->itemChosen.connectionCount(), 0);
    EXPECT_EQ(copy->dropDownOpened.connectionCount(), 0);
    EXPECT_EQ(copy->itemCount(), 0) << "a copied list starts empty";
    copy->addItem("x");
    copy->list()->selectRow(0);
    EXPECT_EQ(copy->selectedIndex(), 0);
    EXPECT_EQ(take(), Log()) << "the copy's choice goes to no receiver of the original";
    // The one connection is the original combo box listening to its own list; cloning must not add
    // a second.
    EXPECT_EQ(combo->list()->rowSelectedSignal().connectionCount(), 1);
}

TEST_F(ComboBox, TheOpenDropDownIsDrawnAboveTheWindowsControls) {
    // The mask drops the alpha byte, so the comparisons concern red, green and blue alone.
    auto colourAt = [this](int x, int y) { return win->backBuffer().pixel(x, y) & 0xFFFFFFu; };
    combo->setSelectedIndex(1);
    win->invalidateAll();
    win->paintDirtyRects();
    dumpTestImage(win->backBuffer(), "combo-closed");
    // The rows end at y 30 + 48 = 78, so y 85 is below the last row but still within the open
    // drop-down. The same point is read again after opening.
    EXPECT_EQ(colourAt(60, 85), 0xD0D0D0u) << "closed: nothing below the field";
    clickCombo();
    win->invalidateAll();
    win->paintDirtyRects();
    dumpTestImage(win->backBuffer(), "combo-open");
    EXPECT_EQ(colourAt(60, 85) & 0xF0F0F0u, 0xF0F0F0u) << "the drop-down's background below the rows";
    // Solid colours over the white "#SolidRect" come out a few steps darker.
    EXPECT_EQ(colourAt(104, 60) & 0xF0F0F0u, 0x00F000u) << "its scrollbar's thumb, the whole track";
    // Masking with F0 keeps the upper four bits of a channel and so allows small shading
    // differences. Row 1 starts at y 42, which is its frame line, and y 43 is already inside.
    EXPECT_EQ(colourAt(10 + 60, 30 + 12) & 0xF0F0F0u, 0xF00000u) << "row 1's selection frame";
    EXPECT_EQ(colourAt(10 + 60, 30 + 13) & 0xF0F0F0u, 0xF0F0F0u) << "inside the frame";
}

TEST(ZCtrlComboBoxLayout, EditableIsReadAndWrittenWhenFalse) {
    ZCtrlComboBox box;
    const std::string document = "<ZCtrlComboBox Editable='False'/>";
    ASSERT_TRUE(box.loadFromMemory(document.data(), static_cast<int>(document.size())));
    EXPECT_FALSE(box.editable());
    std::unique_ptr<ZCtrlBase> copy(box.clone());
    EXPECT_FALSE(dynamic_cast<ZCtrlComboBox*>(copy.get())->editable());
    // With Editable at False the control must report that it has something to write, or the
    // setting would be lost when a layout is saved.
    EXPECT_TRUE(box.shouldWrite());
}

} // namespace
