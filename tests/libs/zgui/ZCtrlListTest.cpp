// The list on the headless backend: its content size, clicks, keys, hover, expansion and the six
// selection signals, driven through the window with scripted input.
#include "CPImage.h"
#include "XMLOutputSink.h"
#include "ZCtrlList.h"
#include "ZCtrlScrollbar.h"
#include "ZFSColor.h"
#include "ZGUIClassFactory.h"
#include "ZGraphicResizeBump.h"
#include "ZGraphicTestSupport.h"
#include "ZGraphicText.h"
#include "ZLayoutWriter.h"
#include "ZTestImageDump.h"
#include "ZWindow.h"
#include "ZWindowTestControls.h"
#include "ZWindowTestInput.h"
#include "os/CPOSBackend.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// List position in the window. The input helpers add these offsets, so the tests can give points
// in list coordinates: list point (40, 13) is sent as window point (50, 33).
constexpr int kListX = 10;
constexpr int kListY = 20;
// Row n covers the y values from 12n to 12n + 11, which is how the click points and expected
// frames below are worked out.
constexpr int kRowHeight = 12;

// Fixture with one list in a 200 x 200 window. Scripted input goes in through the window's
// handlers, the list answers with its row signals, rowEvent turns these into text lines in log,
// and a test reads and empties the log with take(). Checking the exact lines proves the order of
// signals as well as the absence of extra ones.
class ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The preference has to be in place before the window is created on the next line.
        cposSetBackendPreference("headless");
        win = new ZWindow(nullptr, "win");
        win->setSize(ZSize(200, 200));
        win->show();
        list = new ZCtrlList(win, "list");
        list->setPosition(ZPoint(kListX, kListY));
        list->setRowHeight(kRowHeight);
        list->addColumn();
        connect(list);
    }
    void TearDown() override {
        // The list was created with the window as its parent and is not released separately here.
        // The backend preference is put back after the window has gone.
        win->release();
        cposSetBackendPreference(nullptr);
    }
    // The handlers are lambdas without captures, so the fixture travels as the context pointer and
    // comes back as self. The selected handler alone logs the event's extra value, which holds the
    // button word for a click and 0 for a key or a selectRow call.
    void connect(ZCtrlList* l) {
        l->rowSelectedSignal().connect(this, [](void* self, void* arg) { rowEvent(self, "selected", arg, true); });
        l->rowDeselectedSignal().connect(this, [](void* self, void* arg) { rowEvent(self, "deselected", arg, false); });
        l->rowExpandedSignal().connect(this, [](void* self, void* arg) { rowEvent(self, "expanded", arg, false); });
        l->rowCollapsedSignal().connect(this, [](void* self, void* arg) { rowEvent(self, "collapsed", arg, false); });
    }
    static void rowEvent(void* self, const char* what, void* arg, bool withButtons) {
        auto* test = static_cast<ListTest*>(self);
        const auto* e = static_cast<ZListRowEvent*>(arg);
        // Expects the fixture's own list as sender, so a signal arriving from another list, such
        // as a clone, would fail the test.
        EXPECT_EQ(e->list, test->list);
        std::string line = std::string(what) + " " + e->row->firstText();
        if (withButtons)
            line += " " + std::to_string(e->extra);
        // The line is stored before onSignal runs, because that callback may remove the rows and
        // leave e->row dangling. Nothing of the event is read after it.
        test->log.push_back(line);
        if (test->onSignal)
            test->onSignal();
    }
    // Names start again at 0 on each call, so a second call after the rows were removed gives r0,
    // r1 and so on once more. The content size is updated once, after the last row.
    void addRows(int n, const char* prefix = "r") {
        for (int i = 0; i < n; ++i)
            list->addRow()->addText(prefix + std::to_string(i), list->itemTemplate());
        list->updateContentSize();
    }
    // A press and release at the list-local point.
    void click(int x, int y, int buttons = kButtonLeft) {
        // The button word, including modifier bits such as kShift, goes with the press; the
        // release carries 0.
        win->onLButtonDown(mouse(buttons, kListX + x, kListY + y));
        win->onLButtonUp(mouse(0, kListX + x, kListY + y));
    }
    int press(int keyCode) {
        CPKeyEvent e;
        e.modifiers = 0;
        // The key code goes into the upper 16 bits of the key field. The return value is the
        // window's answer, 1 for a handled key and 0 for one that is not.
        e.key = keyCode << 16;
        return win->onKeyDown(e);
    }
    Log take() {
        Log out;
        // Swapping with an empty vector hands over the lines and clears the log in one step, so
        // the next call sees just what was emitted since this one.
        out.swap(log);
        return out;
    }
    // Covers top-level rows, one flag per row. Child rows do not appear here and have to be
    // checked through their own pointers.
    std::vector<int> selectedFlags() const {
        std::vector<int> flags;
        for (int i = 0; i < list->rowCount(); ++i)
            flags.push_back(list->row(i)->selected ? 1 : 0);
        return flags;
    }

    ZWindow* win = nullptr;
    ZCtrlList* list = nullptr;
    Log log;
    // Optional hook run at the end of rowEvent, while the list is still inside the signal. Empty
    // by default.
    std::function<void()> onSignal;
};

TEST_F(ListTest, SizesItselfToRowsAndColumns) {
    addRows(5);
    // Height is 5 rows x 12 = 60. Width is the indentation of 16 plus the default column width of
    // 100; the second column then adds 30 for 146.
    EXPECT_EQ(list->size(), ZSize(116, 60));
    list->addColumn()->width = 30;
    list->updateContentSize();
    EXPECT_EQ(list->size(), ZSize(146, 60));
    list->setIndentation(0);
    list->setRowHeight(0);
    list->updateContentSize();
    // Without the indentation the width is the two columns, 100 + 30. Five rows of height 0 add up
    // to 0, although the rows are still in the model.
    EXPECT_EQ(list->size(), ZSize(130, 0));
}

TEST_F(ListTest, RowHeightZeroShowsNoRowsAndTakesNoInput) {
    addRows(3);
    list->setRowHeight(0);
    // The size is set by hand so that the click at y = 5 lands inside the list even though its
    // rows take up no height.
    list->setSize(ZSize(116, 40));
    click(30, 5);
    // Down picks a row by index and needs no row height, so it still selects row 0. The paint
    // further down runs the drawing code with zero-height rows too.
    EXPECT_EQ(press(kKeyDown), 1);
    win->onMouseMove(mouse(0, kListX + 30, kListY + 5));
    win->invalidateAll();
    win->paintDirtyRects();
    EXPECT_EQ(take(), Log({"selected r0 0"})) << "only the keyboard selects; clicks find no row";
    EXPECT_EQ(list->rowAtY(0), nullptr);
}

// One scripted click sequence with its full expected outcome: the log lines in order, the flags of
// the three rows and the index the list reports, -1 for no selection.
struct ClickCase {
    const char* what;
    int mode;
    std::vector<ZPoint> clicks; // list-local points
    Log events;
    std::vector<int> flags;
    int selectedIndex;
};

// Points map to rows by y / 12: 13 gives r1, 30 gives r2, and 36 is one past the third row (3 x
// 12). An x of 5 lies in the 16 pixel icon column, while 40 is in the text column.
TEST_F(ListTest, Clicks) {
    const ClickCase cases[] = {
        {"a click selects the row with the click's buttons", 0, {{40, 13}}, {"selected r1 1"}, {0, 1, 0}, 1},
        {"another row: no deselection signal", 0, {{40, 13}, {40, 30}}, {"selected r1 1", "selected r2 1"},
         {0, 0, 1}, 2},
        {"the same row again emits again", 0, {{40, 13}, {40, 14}}, {"selected r1 1", "selected r1 1"}, {0, 1, 0}, 1},
        {"below the last row nothing happens", 0, {{40, 13}, {40, 36}}, {"selected r1 1"}, {0, 1, 0}, 1},
        {"the icon column of a flat row selects nothing", 0, {{5, 13}}, {}, {0, 0, 0}, -1},
        {"many: a second click deselects", ZCtrlList::kSelectMany, {{40, 1}, {40, 13}, {40, 1}},
         {"selected r0 1", "selected r1 1", "deselected r0"}, {0, 1, 0}, 1},
        {"many: deselecting the last selected row forgets it", ZCtrlList::kSelectMany, {{40, 1}, {40, 1}},
         {"selected r0 1", "deselected r0"}, {0, 0, 0}, -1},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one list, so the rows and the selection of the previous case are dropped
        // first. clearSelection emits nothing, which keeps the log empty for the new case.
        list->model().removeAllRows();
        list->clearSelection();
        addRows(3);
        // Set for each case, as a preceding one may have left kSelectMany on. Mode 0 is single
        // selection.
        list->setSelectionMode(c.mode);
        for (const ZPoint& p : c.clicks)
            click(p.x, p.y);
        EXPECT_EQ(take(), c.events);
        EXPECT_EQ(selectedFlags(), c.flags);
        EXPECT_EQ(list->selectedIndex(), c.selectedIndex);
    }
}

// The word sent is the left button combined with Shift. It has to arrive in the event's extra
// value whole, not reduced to the button bit.
TEST_F(ListTest, RightButtonWordIsPassedOn) {
    addRows(2);
    click(40, 2, kButtonLeft | kShift);
    EXPECT_EQ(take(), Log({"selected r0 " + std::to_string(kButtonLeft | kShift)}));
}

struct KeyCase {
    const char* what;
    int rows;
    int selectFirst; // row selected by a click first, -1 for none
    std::vector<int> keys;
    // One expected return value of press() per entry in keys, in the same order.
    std::vector<int> handled;
    Log events;
    int selectedIndex;
};

// Being handled and having an effect are checked apart: Down on the last row returns 1 but emits
// nothing, whereas Space returns 0.
TEST_F(ListTest, Keys) {
    const int D = kKeyDown, U = kKeyUp, H = kKeyHome, E = kKeyEnd;
    const KeyCase cases[] = {
        {"Down without a selection selects row 0", 3, -1, {D}, {1}, {"selected r0 0"}, 0},
        {"Down moves on", 3, 0, {D, D}, {1, 1}, {"selected r1 0", "selected r2 0"}, 2},
        {"Down on the last row emits nothing", 3, 2, {D}, {1}, {}, 2},
        {"Up without a selection selects row 0", 3, -1, {U}, {1}, {"selected r0 0"}, 0},
        {"Up on the first row emits nothing", 3, 0, {U}, {1}, {}, 0},
        {"Up moves back", 3, 2, {U}, {1}, {"selected r1 0"}, 1},
        {"Home and End", 3, 1, {E, H}, {1, 1}, {"selected r2 0", "selected r0 0"}, 0},
        {"End on an empty list selects nothing and is handled", 0, -1, {E, D, U, H}, {1, 1, 1, 1}, {}, -1},
        {"handled keys that do nothing", 3, 1, {kKeyLeft, kKeyRight, kKeyDelete, kKeyEscape, kKeyBack, kKeyReturn},
         {1, 1, 1, 1, 1, 1}, {}, 1},
        {"other keys are not handled", 3, 1, {kKeySpace, kKeyPageDown, kKeyF1}, {0, 0, 0}, {}, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        list->model().removeAllRows();
        list->clearSelection();
        addRows(c.rows);
        list->setSize(ZSize(116, 40)); // clickable even when empty
        // Key presses go to the window, so the list needs the focus to receive them, above all in
        // cases that start without a click.
        win->setFocus(list);
        // The click goes one pixel below the row's top edge, for example y = 25 for row 2. It sets
        // the starting selection the way a user would.
        if (c.selectFirst >= 0)
            click(40, c.selectFirst * kRowHeight + 1);
        // Drops the line logged by that preparing click, so the expected events hold the effect of
        // the keys alone.
        take();
        std::vector<int> handled;
        for (int k : c.keys)
            handled.push_back(press(k));
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(take(), c.events);
        EXPECT_EQ(list->selectedIndex(), c.selectedIndex);
    }
}

TEST_F(ListTest, SelectRowIsLimitedAndSilentWhenAlreadySelected) {
    list->selectRow(3); // empty: nothing, nothing read
    EXPECT_EQ(take(), Log());
    addRows(3);
    // Indices are limited to the existing rows: 7 becomes 2 and emits, the following 2 is then
    // already selected and stays silent, and -5 becomes 0.
    list->selectRow(7);
    list->selectRow(2);
    list->selectRow(-5);
    EXPECT_EQ(take(), Log({"selected r2 0", "selected r0 0"}));
    EXPECT_EQ(selectedFlags(), std::vector<int>({1, 0, 0}));
    // With kSelectMany, selectRow toggles instead. Row 1 joins row 0, which is still selected from
    // before, and selecting row 0 again deselects it with a signal.
    list->setSelectionMode(ZCtrlList::kSelectMany);
    list->selectRow(1);
    list->selectRow(0);
    EXPECT_EQ(take(), Log({"selected r1 0", "deselected r0"}));
    EXPECT_EQ(selectedFlags(), std::vector<int>({0, 1, 0}));
}

TEST_F(ListTest, ClearSelectionIsSilentAndClearsChildrenAndCells) {
    addRows(2);
    ZListRow* parent = list->row(0);
    // Constructing the row with the parent's child collection is what attaches it; no separate add
    // call follows.
    ZListRow* child = new ZListRow(&parent->children);
    // The flags are set directly on the cell and the child, past the list, so no signal is
    // involved. clearSelection has to walk down into children and cells to find them, since the
    // row it knows as selected is row 1.
    child->addText("c", list->itemTemplate())->selected = true;
    child->selected = true;
    list->selectRow(1);
    take();
    list->clearSelection();
    EXPECT_EQ(take(), Log());
    EXPECT_EQ(list->selectedRow(), nullptr);
    EXPECT_FALSE(child->selected);
    EXPECT_FALSE(child->cells[0]->selected);
    EXPECT_EQ(selectedFlags(), std::vector<int>({0, 0}));
}

TEST_F(ListTest, ExpandAndCollapseByTheIconColumn) {
    addRows(3);
    ZListRow* parent = list->row(1);
    for (const char* name : {"c0", "c1"})
        (new ZListRow(&parent->children))->addText(name, list->itemTemplate());
    // The two children of the collapsed row do not count towards the height: 3 x 12 = 36.
    // Expanded, it is 5 x 12 = 60.
    ASSERT_EQ(list->height(), 36);

    click(5, 13);
    EXPECT_EQ(take(), Log({"expanded r1"}));
    EXPECT_TRUE(parent->expanded);
    EXPECT_EQ(list->height(), 60) << "two more lines";
    // y = 40 is on the line of child c1, yet rowAtY answers with the top-level row whose band,
    // children included, covers that point.
    EXPECT_EQ(list->rowAtY(40), parent);

    // Child lines: r1 at 12, c0 at 24, c1 at 36, r2 at 48.
    click(40, 37);
    EXPECT_EQ(take(), Log({"selected c1 1"}));
    EXPECT_EQ(list->selectedRow(), parent->children.rows[1]);
    // selectedRow and selectedIndex differ for children: the pointer names the child, while the
    // index counts top-level rows and so reports -1.
    EXPECT_EQ(list->selectedIndex(), -1) << "a child row is no top-level row";
    click(40, 49);
    EXPECT_EQ(take(), Log({"selected r2 1"}));
    click(5, 25);
    EXPECT_EQ(take(), Log()) << "a child without children does not expand";

    click(5, 13);
    EXPECT_EQ(take(), Log({"collapsed r1"}));
    EXPECT_EQ(list->height(), 36);
    // The same rule applies when called directly: r0 has no children, so there is nothing to
    // toggle and no signal.
    list->toggleExpanded(list->row(0));
    EXPECT_EQ(take(), Log()) << "a row without children neither expands nor collapses";
}

// A receiver that rebuilds the list from its signal: nothing of the old rows is read afterwards.
TEST_F(ListTest, ReceiverMayFreeEveryRowInTheSignal) {
    addRows(4);
    ZListRow* parent = list->row(0);
    (new ZListRow(&parent->children))->addText("c", list->itemTemplate());
    // Runs inside each signal and replaces all rows with flat n0 and n1, so the row that caused
    // the signal is gone when control returns to the list. The selection is cleared before the
    // rows are removed.
    onSignal = [this] {
        list->clearSelection();
        list->model().removeAllRows();
        for (const char* name : {"n0", "n1"})
            list->addRow()->addText(name, list->itemTemplate());
    };
    // y = 25 is row 2, hence "selected r2 1". From then on the list holds n0 and n1, and the
    // rebuild repeats after each later signal.
    click(40, 25);          // mouseDown's redraw
    click(5, 1);            // expanding (n0 has no children now: only the click is handled)
    list->selectRow(1);     // programmatic
    win->setFocus(list);
    // The rebuild cleared the selection, so Down starts afresh at row 0 and logs n0 rather than
    // moving on from n1.
    press(kKeyDown);        // keys
    // Fresh rows are needed because the rebuilt ones have no children, and a row without children
    // would not emit the expanded signal.
    list->model().removeAllRows();
    list->clearSelection();
    addRows(2);
    parent = list->row(0);
    (new ZListRow(&parent->children))->addText("c", list->itemTemplate());
    list->toggleExpanded(parent); // the expansion's scroll
    // Painting after the last rebuild makes the list draw from the new rows, so a row pointer kept
    // from before would be used here.
    win->paintDirtyRects();
    EXPECT_EQ(take(), Log({"selected r2 1", "selected n1 0", "selected n0 0", "expanded r0"}));
}

TEST_F(ListTest, HoverFollowsTheRowBandAndLeaves) {
    addRows(3);
    // A second list gives the pointer somewhere to go outside the first one, which covers x 10 to
    // 125 in the window.
    auto* other = new ZCtrlList(win, "other");
    other->setPosition(ZPoint(150, 150));
    other->setSize(ZSize(20, 20));
    ZGraphicBase* hover = list->hoverTemplate();
    EXPECT_FALSE(hover->isVisible());
    win->onMouseMove(mouse(0, kListX + 40, kListY + 15));
    EXPECT_TRUE(hover->isVisible());
    // Frames have inclusive corners: row 1 covers y 12 to 23, and the full width of 116 ends at x
    // = 115. The hover graphic spans the whole row, not just the cell under the pointer.
    EXPECT_EQ(hover->frame(), ZRect(0, 12, 115, 23));
    win->onMouseMove(mouse(0, kListX + 40, kListY + 30));
    EXPECT_EQ(hover->frame(), ZRect(0, 24, 115, 35));
    win->onMouseMove(mouse(0, 155, 155));
    EXPECT_FALSE(hover->isVisible());
}

TEST_F(ListTest, DefaultTemplatesAreCreatedOnceAndPlacedOnlyByTheList) {
    ZGraphicText* item = list->itemTemplate();
    ZGraphicBase* selection = list->selectionTemplate();
    // The second request must return the same object, so callers can keep the pointer and no
    // duplicates pile up in graphics().
    EXPECT_EQ(list->itemTemplate(), item);
    EXPECT_FALSE(item->isVisible());
    EXPECT_EQ(selection->size(), ZSize(3, 3));
    EXPECT_EQ(list->plusTemplate()->size(), ZSize(10, 10));
    EXPECT_EQ(list->iconTemplate()->size(), ZSize(10, 10));
    auto* minus = dynamic_cast<ZGraphicResizeBump*>(list->minusTemplate());
    ASSERT_NE(minus, nullptr);
    EXPECT_EQ(minus->cuts(), ZRect(1, 1, 1, 1));
    EXPECT_EQ(minus->drawFlags() & ZGraphicResizeBump::kCenterCenter, 0);
    // With manual placement set, the list decides where a template goes; the ordinary alignment
    // must not move it.
    for (ZGraphicBase* g : {static_cast<ZGraphicBase*>(item), selection, list->plusTemplate(),
                            static_cast<ZGraphicBase*>(minus), list->iconTemplate(), list->hoverTemplate()})
        EXPECT_TRUE(g->alignment().mode() & ZAlignment::kManualPlacement) << g->name();
    // Item, selection, plus, minus, icon and hover make six. A higher count would mean that a
    // repeated request had created another one.
    EXPECT_EQ(list->graphics().childCount(), 6u);

    // A layout's template is used as it stands.
    auto* own = new ZGraphicText(&list->graphics(), "TItemOther");
    (void)own;
    // A graphic named TItem is already there before the first request, so itemTemplate finds it by
    // name and the count stays at 1. This list has no parent, so the test releases it itself.
    auto* second = new ZCtrlList();
    auto* text = new ZGraphicText(&second->graphics(), "TItem");
    EXPECT_EQ(second->itemTemplate(), text);
    EXPECT_EQ(second->graphics().childCount(), 1u);
    second->release();
}

TEST_F(ListTest, PaintsSelectionIconsAndRowIcons) {
    addRows(4);
    (new ZListRow(&list->row(1)->children))->addText("child", list->itemTemplate());
    (new ZListRow(&list->row(2)->children))->addText("child", list->itemTemplate());
    list->row(2)->expanded = true;
    auto* own = new ZGraphicResizeBump(&list->graphics(), "TMine");
    own->setImage("#SolidRect");
    own->setSize(ZSize(6, 6));
    own->setFillStyle(ZFSColor(0xFF0000FFu));
    own->alignment().setMode(ZAlignment::kAlignHCenter | ZAlignment::kAlignVCenter);
    // Hidden, so the graphic does not show up by itself. The row still paints it as its icon, and
    // the test later checks that painting did not leave it visible.
    own->hide();
    list->row(3)->setIcon(own);
    list->updateContentSize();
    list->selectRow(0);
    take();
    win->invalidateAll();
    win->paintDirtyRects();
    dumpTestImage(win->backBuffer(), "list");
    const CPImage& image = win->backBuffer();
    // The colours of the white "#SolidRect" under a fill come out a few steps darker.
    auto at = [&](int x, int y) {
        const unsigned p = image.pixel(kListX + x, kListY + y);
        unsigned rounded = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const unsigned c = (p >> shift) & 0xFF;
            const unsigned near = c >= 0xF4 ? 0xFF : c >= 0xAC && c <= 0xB8 ? 0xB4 : c;
            rounded |= near << shift;
        }
        return rounded;
    };
    // Icon column centres: 8, 6 + 12 * line.
    EXPECT_EQ(at(8, 6), 0xB4B4B4u) << "a row without children: TIcon";
    EXPECT_EQ(at(8, 18), 0xFFFF00u) << "collapsed with children: TPlus";
    EXPECT_EQ(at(8, 30), 0xD0D0D0u) << "expanded: TMinus, hollow";
    // A 10 pixel icon centred in the 16 pixel column starts at x = 3, so this is its left edge,
    // while x = 8 shows the background through the hollow middle.
    EXPECT_EQ(at(3, 30), 0xFFFF00u) << "its frame";
    EXPECT_EQ(at(8 + 16, 42), 0xB4B4B4u) << "the child line, one indentation in";
    EXPECT_EQ(at(8, 54), 0x0000FFu) << "the row's own icon instead of the default";
    EXPECT_FALSE(own->isVisible());
    // Row 0 spans y 0 to 11 and x 0 to 115. The frame is found on the top, bottom and right edges,
    // and is absent one pixel below and in the middle.
    EXPECT_EQ(at(60, 0), 0xFF0000u) << "the selection frame of row 0";
    EXPECT_EQ(at(60, 11), 0xFF0000u);
    EXPECT_EQ(at(60, 12), 0xD0D0D0u);
    EXPECT_EQ(at(115, 5), 0xFF0000u);
    EXPECT_EQ(at(60, 5), 0xD0D0D0u) << "the frame is hollow";
    EXPECT_FALSE(list->selectionTemplate()->isVisible());
}

TEST_F(ListTest, LayoutAttributesAndCopies) {
    std::unique_ptr<ZGUIObject> created(ZGUIObject::sClassFactory.create("ZCtrlList"));
    auto* fromLayout = dynamic_cast<ZCtrlList*>(created.get());
    ASSERT_NE(fromLayout, nullptr);
    // The attribute values follow their prefix: 0x14 is hexadecimal for 20, and the leading zero
    // makes 010 octal for 8.
    ASSERT_TRUE(loadLayout(*fromLayout, "<ZCtrlList RowHeight=\"0x14\" Indentation=\"010\"/>"));
    EXPECT_EQ(fromLayout->rowHeight(), 20);
    EXPECT_EQ(fromLayout->indentation(), 8);

    addRows(2);
    list->setRowHeight(20);
    list->selectRow(0);
    take();
    // The source has rows, a selection and connected signals at this point. The copy takes over
    // settings such as the row height, but neither the rows nor the connections.
    std::unique_ptr<ZCtrlBase> copy(list->clone());
    auto* c = dynamic_cast<ZCtrlList*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->rowHeight(), 20);
    EXPECT_EQ(c->rowCount(), 0) << "a copy starts with a model of its own";
    EXPECT_EQ(c->rowSelectedSignal().connectionCount(), 0);
    c->addRow();
    // The copy does select its row, but nobody is connected to it, so the fixture's log stays
    // empty.
    c->selectRow(0);
    EXPECT_EQ(take(), Log());
}

TEST_F(ListTest, WritesRowHeightAndIndentationOnlyWhenNotDefault) {
    struct Sink : XML::OutputSink {
        // Data comes in pieces with an explicit length, which are joined so that the finished text
        // can be searched.
        void write(const char* data, int length) override { text.append(data, static_cast<std::size_t>(length)); }
        std::string text;
    };
    auto write = [](ZCtrlList& l) {
        Sink sink;
        ZLayoutWriter writer(&sink, std::string());
        l.writeObject(writer);
        return sink.text;
    };
    ZCtrlList plain;
    const std::string a = write(plain);
    EXPECT_NE(a.find("<ZCtrlList"), std::string::npos) << a;
    EXPECT_EQ(a.find("RowHeight"), std::string::npos) << a;
    // Changing one setting brings out that attribute alone, written in decimal; the indentation is
    // still at its default and stays absent.
    plain.setRowHeight(20);
    const std::string b = write(plain);
    EXPECT_NE(b.find("RowHeight=\"20\""), std::string::npos) << b;
    EXPECT_EQ(b.find("Indentation"), std::string::npos) << b;
}

} // namespace

namespace {

// A list of 30 rows of 10 pixels in the scrolling arrangement: group G (100 pixels high) with
// the scrollbar V and the viewport C, whose pane P holds the list L.
class ScrolledList : public ::testing::Test {
protected:
    void SetUp() override {
        cposSetBackendPreference("headless");
        const std::string layout =
            "<RecordingWindow><Size width='200' height='160'/>"
            "<ZCtrlGroup Name='G'><Position x='10' y='10'/><Size width='110' height='100'/>"
            "<ZCtrlVerticalScrollbar Name='V'><Position x='100' y='0'/><Size width='10' height='100'/>"
            "</ZCtrlVerticalScrollbar><ZCtrlScrollClipArea Name='C'><Size width='100' height='100'/>"
            "<ZCtrlScrollArea Name='P'><ZCtrlList Name='L' RowHeight='10'/></ZCtrlScrollArea>"
            "</ZCtrlScrollClipArea></ZCtrlGroup></RecordingWindow>";
        win = new RecordingWindow(nullptr);
        ASSERT_TRUE(win->loadFromMemory(layout.data(), static_cast<int>(layout.size())));
        win->show();
        list = dynamic_cast<ZCtrlList*>(win->findChild("L", "ZCtrlList"));
        bar = dynamic_cast<ZCtrlScrollbar*>(win->findChild("V", "ZCtrlVerticalScrollbar"));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(bar, nullptr);
        // 84 plus the indentation of 16 gives 100, exactly the width of the viewport. The 30 rows
        // of 10 make the list 300 high.
        list->addColumn()->width = 84;
        for (int i = 0; i < 30; ++i)
            list->addRow()->addText("row " + std::to_string(i), list->itemTemplate());
        list->updateContentSize();
        // The context is the address of chosen, so the handler records the model index of the row
        // named in the event. It can then be compared with what the list itself reports.
        list->rowSelectedSignal().connect(&chosen, [](void* context, void* arg) {
            auto* e = static_cast<ZListRowEvent*>(arg);
            *static_cast<int*>(context) = e->list->model().indexOfRow(e->row);
        });
        win->setFocus(list);
    }
    void TearDown() override {
        if (win)
            win->release();
        cposSetBackendPreference(nullptr);
    }
    int press(int keyCode) {
        CPKeyEvent e;
        e.key = keyCode << 16;
        return win->onKeyDown(e);
    }

    RecordingWindow* win = nullptr;
    ZCtrlList* list = nullptr;
    ZCtrlScrollbar* bar = nullptr;
    int chosen = -1;
};

TEST_F(ScrolledList, KeysScrollTheSelectedRowIntoView) {
    ASSERT_EQ(list->size(), ZSize(100, 300));
    // The steps build on one another: each starts from the selection and scroll position left by
    // the one before. The last possible position is 300 - 100 = 200.
    const struct {
        int key;
        int repeat;
        int selected;
        int position;
    } steps[] = {
        {kKeyDown, 1, 0, 0},     // row 0 is in view
        {kKeyDown, 9, 9, 1},     // the rectangle asked for, (0, 90) to (1, 100), ends one below the view
        {kKeyDown, 1, 10, 11},   // its bottom (110, at 109 in view) to the viewport's last line (99)
        {kKeyEnd, 1, 29, 200},   // the last position
        {kKeyUp, 1, 28, 200},    // in view
        {kKeyHome, 1, 0, 0},     // top-aligned
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.selected);
        for (int i = 0; i < s.repeat; ++i)
            EXPECT_EQ(press(s.key), 1);
        EXPECT_EQ(list->selectedIndex(), s.selected);
        EXPECT_EQ(chosen, s.selected);
        EXPECT_EQ(bar->scrollPosition(), s.position);
        EXPECT_EQ(list->parentElement()->y(), -s.position) << "the pane follows";
    }
}

TEST_F(ScrolledList, ClicksHitTheScrolledRowAndTheWheelScrolls) {
    press(kKeyEnd);
    ASSERT_EQ(bar->scrollPosition(), 200);
    // The group starts at window y 10, so 15 is 5 pixels into the viewport. With the scroll
    // position that is list y 205, and 205 / 10 gives row 20.
    win->onLButtonDown(mouse(kButtonLeft, 60, 15)); // list y 5 + 200
    win->onLButtonUp(mouse(0, 60, 15));
    EXPECT_EQ(chosen, 20);
    win->onMouseMove(mouse(0, 60, 15));
    win->onMouseWheel(mouse(0, 60, 15, 1));
    EXPECT_EQ(bar->scrollPosition(), 188) << "one step towards the user: 4 x 300 / 100 = 12 pixels";
}

} // namespace
