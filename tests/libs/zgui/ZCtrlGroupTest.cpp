// Groups and scrolling read from layouts and driven by scripted input on the headless backend:
// fitting to children, the scrollbars' thumb geometry, wheel, drags and track presses, scrolling
// rectangles into view, clipped drawing, layout attributes, destruction and copies.
#include "../xml/XMLTestSupport.h"
#include "CPTimer.h"
#include "ZCtrlGroup.h"
#include "ZCtrlHorizontalScrollbar.h"
#include "ZCtrlScrollArea.h"
#include "ZCtrlScrollClipArea.h"
#include "ZCtrlVerticalScrollbar.h"
#include "ZFSColor.h"
#include "ZLayoutWriter.h"
#include "ZWindow.h"
#include "ZWindowTestControls.h"
#include "ZWindowTestInput.h"
#include "os/CPOSBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::uint64_t gNow = 0;
std::uint64_t fakeClock() {
    return gNow;
}

struct Counter {
    int count = 0;
    ZCtrlBase* last = nullptr;
    static void on(void* context, void* argument) {
        auto* self = static_cast<Counter*>(context);
        ++self->count;
        self->last = *static_cast<ZCtrlBase**>(argument);
    }
};

std::string sizeXml(int w, int h) {
    return "<Size width='" + std::to_string(w) + "' height='" + std::to_string(h) + "'/>";
}

std::string positionXml(int x, int y) {
    return "<Position x='" + std::to_string(x) + "' y='" + std::to_string(y) + "'/>";
}

// A solid band of colour at y, 100 wide.
std::string band(int y, int h, const char* rgb) {
    return "<ZGraphicResizeBump Image='#SolidRect'>" + positionXml(0, y) + sizeXml(100, h) + "<ZFSColor " + rgb +
           "/></ZGraphicResizeBump>";
}

// Group G at (10, 10), 110 x 100: a vertical scrollbar V at (100, 0) of 10 x 100 and a viewport
// C of 100 x viewHeight holding the pane P with the content: a mouse-selectable group, red, green
// and blue from the top in thirds of contentHeight. Sizes read from a layout are stored without
// any notification; the content is given its height afterwards, as a list gives itself its
// height when it is filled.
std::string scrollLayout(int contentHeight, int viewHeight = 100) {
    const int third = contentHeight / 3;
    return "<RecordingWindow>" + sizeXml(200, 160) + "<ZCtrlGroup Name='G'>" + positionXml(10, 10) + sizeXml(110, 100) +
           "<ZCtrlVerticalScrollbar Name='V'>" + positionXml(100, 0) + sizeXml(10, 100) +
           "</ZCtrlVerticalScrollbar><ZCtrlScrollClipArea Name='C'>" + sizeXml(100, viewHeight) +
           "<ZCtrlScrollArea Name='P'><ZCtrlGroup Name='content' MouseSelectable='True'>" +
           sizeXml(100, 10) + band(0, third, "R='255'") + band(third, third, "G='255'") +
           band(2 * third, contentHeight - 2 * third, "B='255'") +
           "</ZCtrlGroup></ZCtrlScrollArea></ZCtrlScrollClipArea></ZCtrlGroup></RecordingWindow>";
}

class Scrolling : public ::testing::Test {
protected:
    void SetUp() override {
        cposSetBackendPreference("headless");
        gNow = 1000000;
        CPOSTimer::setClock(&fakeClock);
    }
    void TearDown() override {
        if (bar)
            bar->positionChangedSignal().disconnect(&changes);
        if (win)
            win->release();
        CPOSTimer::setClock(nullptr);
        cposSetBackendPreference(nullptr);
    }
    void load(int contentHeight, int viewHeight = 100) {
        load(scrollLayout(contentHeight, viewHeight));
        content = win->findChild("content", "ZCtrlGroup");
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(bar->position(), -1) << "no layout yet";
        content->setSize(ZSize(100, contentHeight));
        changes.count = 0;
    }
    void load(const std::string& layout) {
        win = new RecordingWindow(&log);
        ASSERT_TRUE(win->loadFromMemory(layout.data(), static_cast<int>(layout.size())));
        win->show();
        group = dynamic_cast<ZCtrlGroup*>(win->findChild("G", "ZCtrlGroup"));
        bar = dynamic_cast<ZCtrlScrollbar*>(win->findChild("V", "ZCtrlVerticalScrollbar"));
        pane = win->findChild("P", "ZCtrlScrollArea");
        ASSERT_NE(group, nullptr);
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(pane, nullptr);
        bar->positionChangedSignal().connect(&changes, &Counter::on);
    }
    int thumbY() { return bar->thumb()->y(); }
    int thumbLength() { return bar->thumb()->height(); }
    // Window points; the scrollbar's origin is at (110, 10).
    void wheelAt(int x, int y, int steps) {
        win->onMouseMove(mouse(0, x, y));
        win->onMouseWheel(mouse(0, x, y, steps));
    }
    void press(int x, int y) {
        gNow += 1000;
        win->onLButtonDown(mouse(kButtonLeft, x, y));
    }
    void drag(int x, int y) { win->onMouseMove(mouse(kButtonLeft, x, y)); }
    void lift(int x, int y) { win->onLButtonUp(mouse(0, x, y)); }
    // The colour painted at a window point: "red", "green", "blue", "background" or its value.
    std::string colourAt(int x, int y) {
        win->invalidateAll();
        win->paintDirtyRects();
        const unsigned p = win->backBuffer().pixel(x, y) & 0xFFFFFFu;
        if (p == 0xD0D0D0u)
            return "background";
        const unsigned r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (r > 240 && g == 0 && b == 0)
            return "red";
        if (g > 240 && r == 0 && b == 0)
            return "green";
        if (b > 240 && r == 0 && g == 0)
            return "blue";
        return std::to_string(p);
    }
    // The input the window and the controls logged, without the focus changes.
    std::vector<std::string> inputLog() const {
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.find(" changed ") == std::string::npos)
                out.push_back(line);
        return out;
    }

    std::vector<std::string> log;
    RecordingWindow* win = nullptr;
    ZCtrlGroup* group = nullptr;
    ZCtrlScrollbar* bar = nullptr;
    ZCtrlBase* pane = nullptr;
    ZCtrlBase* content = nullptr;
    Counter changes;
};

TEST_F(Scrolling, TheLoadedArrangementSizesTheThumbFromContentAndViewport) {
    load(300);
    EXPECT_EQ(pane->size(), ZSize(100, 300)) << "the pane fits its child exactly";
    EXPECT_EQ(bar->contentSize(), 300);
    EXPECT_EQ(bar->pageSize(), 100);
    EXPECT_EQ(bar->position(), 0);
    EXPECT_EQ(bar->maxPosition(), 200);
    EXPECT_EQ(thumbLength(), 31) << "truncate(95 x 100 / 300)";
    EXPECT_EQ(thumbY(), 0);
    // The default track and thumb: blue and green solid bars, justified.
    ZGraphicBase* track = bar->track();
    EXPECT_EQ(track->name(), "Track");
    EXPECT_EQ(track->size(), ZSize(10, 100));
    EXPECT_EQ(track->image(), "#SolidRect");
    EXPECT_EQ(static_cast<ZFSColor*>(track->fillStyle())->colour(), 0xFF0000FFu);
    EXPECT_EQ(bar->thumb()->parent(), track);
    EXPECT_EQ(bar->thumb()->width(), 10);
    EXPECT_EQ(static_cast<ZFSColor*>(bar->thumb()->fillStyle())->colour(), 0xFF00FF00u);
    EXPECT_FALSE(group->isMouseSelectable());
    EXPECT_FALSE(group->isLeafControl());
}

TEST_F(Scrolling, WheelStepsOverTheContentScrollByFourContentsPerPageWithinRange) {
    load(300);
    const struct {
        int steps;
        int position;
        int thumbY;
    } cases[] = {
        {-1, 12, 4}, {-1, 24, 8}, {-10, 144, 49}, {-5, 200, 69}, {-1, 200, 69}, {1, 188, 64}, {100, 0, 0},
    };
    int emitted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        wheelAt(50, 50, c.steps);
        EXPECT_EQ(bar->position(), c.position);
        EXPECT_EQ(thumbY(), c.thumbY);
        EXPECT_EQ(pane->position(), ZPoint(0, -c.position));
        EXPECT_EQ(changes.count, ++emitted) << "every layout emits, also at the limit";
    }
    wheelAt(115, 50, -1);
    EXPECT_EQ(bar->position(), 12) << "the wheel over the scrollbar itself";
    EXPECT_EQ(inputLog(), std::vector<std::string>()) << "nothing reached the window";
}

TEST_F(Scrolling, SmallContentFillsTheTrackAndTakesNoWheelSteps) {
    load(60);
    EXPECT_EQ(thumbLength(), 100);
    bar->setPosition(50);
    EXPECT_EQ(bar->position(), 0);
    EXPECT_EQ(pane->y(), 0);
    const int before = changes.count;
    wheelAt(50, 30, -3);
    EXPECT_EQ(bar->position(), 0);
    EXPECT_EQ(changes.count, before);
}

TEST_F(Scrolling, APageOfNoExtentTakesNoWheelStepsAndKeepsTheShortestThumb) {
    load(300);
    bar->setSizes(300, 0);
    bar->layoutThumb();
    EXPECT_EQ(thumbLength(), ZCtrlScrollbar::kMinThumbLength);
    const int before = changes.count;
    wheelAt(115, 50, -1);
    EXPECT_EQ(bar->position(), 0);
    EXPECT_EQ(changes.count, before);
    bar->setSizes(-5, -7);
    EXPECT_EQ(bar->contentSize(), 0);
    EXPECT_EQ(bar->pageSize(), 0);
}

TEST_F(Scrolling, DraggingTheThumbFollowsTheMouseAndKeepsTheReleaseToItself) {
    load(300);
    press(115, 20); // local (5, 10): on the thumb
    EXPECT_TRUE(bar->isDragging());
    EXPECT_EQ(bar->grabPoint(), ZPoint(5, 10));
    const struct {
        int y;
        int position;
        int thumbY;
    } moves[] = {{40, 57, 19}, {200, 200, 69}, {0, 0, 0}, {50, 86, 29}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.y);
        drag(115, m.y);
        EXPECT_EQ(bar->position(), m.position);
        EXPECT_EQ(thumbY(), m.thumbY);
        EXPECT_EQ(pane->y(), -m.position);
    }
    lift(115, 50);
    EXPECT_FALSE(bar->isDragging());
    EXPECT_EQ(inputLog(), std::vector<std::string>()) << "the release after a thumb drag is the scrollbar's";
}

TEST_F(Scrolling, APressOnTheTrackBringsTheThumbThereAndKeepsFollowing) {
    load(300);
    press(115, 90); // local y 80, below the thumb: its lower end comes to the press
    EXPECT_FALSE(bar->isDragging());
    EXPECT_EQ(bar->position(), 142) << "(80 - 31) x 200 / 69";
    EXPECT_EQ(thumbY(), 48);
    EXPECT_EQ(bar->grabPoint(), ZPoint(5, 32));
    drag(115, 100);
    EXPECT_EQ(bar->position(), 168) << "(90 - 32) x 200 / 69";
    EXPECT_EQ(thumbY(), 57);
    lift(115, 100);
    EXPECT_EQ(inputLog(), std::vector<std::string>({"win up 115 100"})) << "passed on to the parent";
    log.clear();
    press(115, 20); // local y 10, above the thumb: its start comes to the press
    EXPECT_EQ(bar->position(), 28) << "10 x 200 / 69";
    lift(115, 20);
}

TEST_F(Scrolling, EnsureVisibleScrollsRowsIntoViewThroughTheGroupsAbove) {
    load(300);
    auto* pane = dynamic_cast<ZCtrlGroup*>(this->pane);
    ASSERT_NE(pane, nullptr);
    const struct {
        ZRect row; // in the pane's coordinates
        bool alignBottom;
        int position;
    } cases[] = {
        {ZRect(0, 250, 1, 259), true, 160},  // the row's bottom at the viewport's bottom
        {ZRect(0, 170, 1, 179), false, 160}, // inside already: unchanged
        {ZRect(0, 100, 1, 109), false, 100}, // above: its top at the viewport's top
        {ZRect(0, 290, 1, 299), false, 200}, // past the end: the last position
        {ZRect(0, 0, 1, 9), true, 0},        // bottom-aligned above the top gives 0, not below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.top);
        pane->ensureVisible(c.row, c.alignBottom);
        EXPECT_EQ(bar->position(), c.position);
        EXPECT_EQ(pane->y(), -c.position);
    }
}

TEST_F(Scrolling, ChildrenOfAGroupNeverDrawOutsideIt) {
    load(300, 80); // the viewport ends 20 pixels above the group
    EXPECT_EQ(colourAt(60, 20), "red");
    EXPECT_EQ(colourAt(60, 89), "red") << "the viewport's last row";
    EXPECT_EQ(colourAt(60, 95), "background") << "below the viewport, where the content goes on";
    bar->setPosition(150);
    EXPECT_EQ(colourAt(60, 20), "green") << "content y 160";
    EXPECT_EQ(colourAt(60, 80), "blue") << "content y 220";
    EXPECT_EQ(colourAt(60, 95), "background");
    EXPECT_EQ(colourAt(115, 70), "green") << "the thumb: 25 long at (100 - 25) x 150 / 220 = 51";
    EXPECT_EQ(colourAt(115, 20), "blue") << "the track";
}

} // namespace
