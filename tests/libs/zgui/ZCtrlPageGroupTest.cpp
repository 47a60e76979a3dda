// Page groups read from layouts: the page shown follows the "PageSwitch" button group's clicks
// and setPage, the signals emitted, page indices, destruction and copies.
#include "ZCtrlButton.h"
#include "ZCtrlButtonGroup.h"
#include "ZCtrlPage.h"
#include "ZCtrlPageGroup.h"
#include "ZWindow.h"
#include "ZControlTestSupport.h"
#include "ZWindowTestInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 20 x 20 button at x, y 10, with the state graphics "0" and "1".
std::string button(const char* name, int x) {
    const char* justified = "<ZAlignment AlignHJustify='True' AlignVJustify='True'/>";
    return std::string("<ZCtrlButton Name='") + name + "'><Position x='" + std::to_string(x) +
           "' y='10'/><Size width='20' height='20'/><ZGraphicRect Name='Face'>" + justified +
           "</ZGraphicRect><ZGraphicGroup Name='Values'><ZGraphicRect Name='0'/><ZGraphicRect Name='1'/>"
           "</ZGraphicGroup></ZCtrlButton>";
}

// The two buttons sit at 0 and 30 inside the group and are 20 wide, so for a group at x the window
// points x + 10 and x + 40 hit the middle of b0 and b1. The tests pass these sums to clickAt.
std::string switchGroup(const char* name, int x) {
    return std::string("<ZCtrlButtonGroup Name='") + name + "'><Position x='" + std::to_string(x) +
           "' y='0'/><Size width='60' height='40'/>" + button("b0", 0) + button("b1", 30) +
           "</ZCtrlButtonGroup>";
}

// Pages built here share one position below the switch, so they overlap and the tests can tell
// them apart by visibility alone.
std::string page(const char* name) {
    return std::string("<ZCtrlPage Name='") + name +
           "'><Position x='0' y='40'/><Size width='200' height='20'/>" + "</ZCtrlPage>";
}

class Pages : public ::testing::Test {
protected:
    // The counters are members of the fixture, so they are disconnected while the objects holding
    // the signals still exist, and the window is released last. A null pointer means that there
    // was no such object, or that the test has already dealt with it.
    void TearDown() override {
        if (pages)
            pages->pageChanged().disconnect(&changes);
        if (pageSwitch)
            pageSwitch->selectionChanged().disconnect(&selections);
        if (win)
            win->release();
    }
    // A page group over the window: the children given, then a page nested in a group.
    void load(const std::string& children) {
        win = new ZWindow(nullptr, "w");
        const std::string layout = "<ZWindow><Size width='200' height='60'/><ZCtrlPageGroup Name='pages'>"
                                   "<Size width='200' height='60'/>" +
                                   children + "<ZCtrlGroup Name='holder'>" + page("nested") +
                                   "</ZCtrlGroup></ZCtrlPageGroup></ZWindow>";
        ASSERT_TRUE(win->loadFromMemory(layout.data(), static_cast<int>(layout.size())));
        win->show();
        // The cast also gives null when the child is missing or has another class, so the
        // assertion below covers both cases.
        pages = dynamic_cast<ZCtrlPageGroup*>(win->childByName("pages"));
        ASSERT_NE(pages, nullptr);
        pageSwitch = pages->pageSwitch();
        // The counters are connected after loading, so whatever the load itself emits is not
        // counted and each test starts from 0.
        pages->pageChanged().connect(&changes, &SignalCounter::on);
        if (pageSwitch)
            pageSwitch->selectionChanged().connect(&selections, &SignalCounter::on);
    }
    // The search goes below the direct children: "nested" is found inside "holder". Callers
    // dereference the result unchecked, so the name has to be in the layout.
    ZCtrlBase* find(const char* name) { return pages->findChildByName(name); }
    // "A" when A is shown and B hidden, "B" for the opposite, "AB" or "" otherwise.
    std::string shown() {
        return std::string(find("A")->isVisible() ? "A" : "") + (find("B")->isVisible() ? "B" : "");
    }
    // Values come in layout order, b0 first, so {0, 1} means that b1 is selected. The cast is
    // unchecked and needs a group that holds nothing but buttons.
    std::vector<int> buttonStates(const char* group) {
        std::vector<int> out;
        for (ZCtrlBase* c : find(group)->children())
            out.push_back(static_cast<ZCtrlButton*>(c)->value());
        return out;
    }
    // Window points.
    void clickAt(int x, int y = 20) {
        // The scripted clock moves on before each press, so repeated clicks on one point lie apart
        // in time.
        HeadlessSession::now() += 1000;
        win->onLButtonDown(mouse(kButtonLeft, x, y));
        win->onLButtonUp(mouse(0, x, y));
    }

    HeadlessSession session;
    ZWindow* win = nullptr;
    ZCtrlPageGroup* pages = nullptr;
    ZCtrlButtonGroup* pageSwitch = nullptr;
    SignalCounter changes;
    SignalCounter selections;
};

TEST_F(Pages, SetPageShowsOnePageAndSelectsItsButtonWithoutAnySignal) {
    // The switch stands between the two pages, so B is the third child but page 1. A page index
    // mistaken for a child index would show up here.
    load(page("A") + switchGroup("PageSwitch", 0) + page("B"));
    ASSERT_NE(pageSwitch, nullptr);
    EXPECT_EQ(pages->page(), 0) << "taken from the switch at load";
    EXPECT_EQ(shown(), "A");
    EXPECT_TRUE(find("nested")->isVisible()) << "only direct children are pages";
    // The rows run in order on one group. 5 and -1 match no page: the number is kept as it is,
    // both pages are hidden and no button is selected. The last row checks that a valid index
    // brings a page back from that state.
    const struct {
        int page;
        const char* shown;
        std::vector<int> buttons;
    } cases[] = {{1, "B", {0, 1}}, {0, "A", {1, 0}}, {5, "", {0, 0}}, {-1, "", {0, 0}}, {1, "B", {0, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        pages->setPage(c.page);
        EXPECT_EQ(pages->page(), c.page);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(pageSwitch->value(), c.page);
        EXPECT_EQ(buttonStates("PageSwitch"), c.buttons);
    }
    // Both signals stay silent, although the switch's value and its buttons did change with the
    // page.
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(selections.count, 0);
}

TEST_F(Pages, ClicksOnTheSwitchShowTheirPageAndEmitOnce) {
    load(page("A") + switchGroup("PageSwitch", 0) + page("B"));
    // Starting on page 1 makes the first click, on b0, a real change of page.
    pages->setPage(1);
    // The third row clicks the button that is already selected. The page stays the same, yet one
    // more emission is expected.
    const struct {
        int x;
        int page;
        const char* shown;
    } clicks[] = {{10, 0, "A"}, {40, 1, "B"}, {40, 1, "B"}, {10, 0, "A"}};
    int emitted = 0;
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.x);
        clickAt(c.x);
        EXPECT_EQ(pages->page(), c.page);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(changes.count, ++emitted);
        EXPECT_EQ(changes.last, pages);
    }
    // A repeated load takes the switch's index once more and does not double the connection.
    pages->loaded();
    EXPECT_EQ(changes.count, ++emitted);
    // Four clicks and the repeated load make 5.
    EXPECT_EQ(selections.count, 5) << "the load's emission reaches every listener of the switch";
    // One click has to add exactly one emission. A second connection left by the repeated load
    // would add two.
    clickAt(40);
    EXPECT_EQ(changes.count, ++emitted);
}

TEST_F(Pages, OnlyTheButtonGroupNamedPageSwitchSwitchesPages) {
    // "Other" comes first in the layout, so picking the first button group instead of the named
    // one would fail this test. With PageSwitch at 100, its b1 spans 130 to 150 and is hit at 140.
    load(switchGroup("Other", 0) + page("A") + switchGroup("PageSwitch", 100) + page("B"));
    ASSERT_NE(pageSwitch, nullptr);
    clickAt(140);
    EXPECT_EQ(shown(), "B");
    EXPECT_EQ(changes.count, 1);
    clickAt(10);
    EXPECT_EQ(shown(), "B") << "another button group is no page switch";
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(buttonStates("Other"), std::vector<int>({1, 0}));
    pages->setPage(0);
    EXPECT_EQ(buttonStates("Other"), std::vector<int>({1, 0})) << "setPage leaves it alone";
    EXPECT_EQ(buttonStates("PageSwitch"), std::vector<int>({1, 0}));
}

TEST_F(Pages, WithoutASwitchTheFirstPageIsShown) {
    load(page("A") + page("B"));
    EXPECT_EQ(pageSwitch, nullptr);
    EXPECT_EQ(shown(), "A");
    // Pages can be switched by index even when there is no button group to keep in step.
    pages->setPage(1);
    EXPECT_EQ(shown(), "B");
    EXPECT_EQ(changes.count, 0);
}

TEST_F(Pages, IndexOfPageCountsOnlyDirectPageChildren) {
    // B is the third child but gets index 1, because the switch between the pages is not counted.
    // Anything that is not a direct page, null included, gives -1.
    load(page("A") + switchGroup("PageSwitch", 0) + page("B"));
    EXPECT_EQ(pages->indexOfPage(find("A")), 0);
    EXPECT_EQ(pages->indexOfPage(find("B")), 1);
    EXPECT_EQ(pages->indexOfPage(pageSwitch), -1);
    EXPECT_EQ(pages->indexOfPage(find("nested")), -1);
    EXPECT_EQ(pages->indexOfPage(find("holder")), -1);
    EXPECT_EQ(pages->indexOfPage(nullptr), -1);
    EXPECT_EQ(win->findPage("B"), find("B"));
}

TEST_F(Pages, ADestroyedPageGroupLeavesItsSwitchWithoutItsConnection) {
    load(page("A") + switchGroup("PageSwitch", 0) + page("B"));
    ZCtrlButtonGroup* kept = pageSwitch;
    // The extra reference keeps the switch alive after the window has gone, so its signal can
    // still be inspected.
    kept->addRef();
    // With the test's own counter removed, the one connection left is the page group's.
    kept->selectionChanged().disconnect(&selections);
    pageSwitch = nullptr;
    pages->pageChanged().disconnect(&changes);
    // Cleared because the release below destroys the page group, and TearDown would otherwise use
    // the stale pointer.
    pages = nullptr;
    EXPECT_EQ(kept->selectionChanged().connectionCount(), 1);
    win->release();
    win = nullptr;
    EXPECT_EQ(kept->refCount(), 1);
    EXPECT_EQ(kept->selectionChanged().connectionCount(), 0);
    // Listeners receive the address of a control pointer, not the control itself, hence the local
    // variable.
    ZCtrlBase* argument = kept;
    kept->selectionChanged().emit(&argument); // must not reach the freed page group
    kept->release();
}

TEST_F(Pages, CopiesShowTheSourcesPageWithoutConnections) {
    load(page("A") + switchGroup("PageSwitch", 0) + page("B"));
    pages->setPage(1);
    auto* copy = dynamic_cast<ZCtrlPageGroup*>(pages->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->page(), 1);
    EXPECT_FALSE(copy->findChildByName("A")->isVisible());
    EXPECT_TRUE(copy->findChildByName("B")->isVisible());
    ASSERT_NE(copy->pageSwitch(), nullptr);
    EXPECT_EQ(copy->pageSwitch()->value(), 1);
    // The source has a listener on pageChanged, and its switch has two on selectionChanged. None
    // of them is carried over to the copy.
    EXPECT_EQ(copy->pageChanged().connectionCount(), 0);
    EXPECT_EQ(copy->pageSwitch()->selectionChanged().connectionCount(), 0);
    copy->release();
    EXPECT_EQ(pageSwitch->selectionChanged().connectionCount(), 2) << "the source's page group and the test";
}

} // namespace
