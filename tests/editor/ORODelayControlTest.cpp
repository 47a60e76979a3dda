// The delay control: echo bars for the feedback, ping-pong with "BTCross", drags of feedback and
// start time, and its drawing written to a PNG.
#include "EditorTestControls.h"
#include "ORODelayControl.h"
#include "PngWriter.h"
#include "ZFSColor.h"
#include "ZGraphicBars.h"
#include "ZGraphicGroup.h"
#include "ZWindow.h"
#include "ZWindowTestInput.h"
#include "os/CPOSBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a delay control by hand in a headless window, with a left and a right row of bars and a
// cross button, and works it with mouse input and clicks. finishLoad() comes after the children
// are in place, because the control finds them by name. Right drags change the feedback and left
// drags the start time; the tests read the result back from the bars' values and position. The
// bars fill their parent, so their width shrinks as their left offset grows.
ZGraphicBars* addBars(ZGraphicBase* parent, const char* name, uint32_t colour) {
    auto* bars = new ZGraphicBars(nullptr, name);
    parent->appendChild(bars);
    bars->setImage("#SolidRect");
    bars->setFillStyle(ZFSColor(colour));
    bars->alignment().setMode(ZAlignment::kAlignHJustify | ZAlignment::kAlignVJustify);
    bars->setBarWidth(6);
    bars->setBarSpacing(9);
    return bars;
}

class Delay : public ::testing::Test {
protected:
    void SetUp() override {
        cposSetBackendPreference("headless");
        win = new ZWindow(nullptr, "win");
        win->setSize(ZSize(240, 120));
        win->show();
        delay = new ORODelayControl(win, "delay");
        delay->setPosition(ZPoint(10, 10));
        rows = new ZGraphicGroup(nullptr, "Rows");
        delay->graphics().appendChild(rows);
        rows->setPosition(ZPoint(10, 10));
        rows->setSize(ZSize(200, 80));
        left = addBars(rows, "LeftBar", 0xFF3060C0u);
        right = addBars(rows, "RightBar", 0xFFC06030u);
        cross = switchButton(delay, "BTCross");
        delay->setSize(ZSize(220, 100));
        // The bars already hold their values after this call, before any input.
        delay->finishLoad();
    }
    void TearDown() override {
        win->release();
        cposSetBackendPreference(nullptr);
    }
    // Input at points of the bars' group.
    void drag(bool rightButton, int fromX, int toX) {
        // The control and the Rows group each add an offset of 10, and 40 is half of the group's
        // height of 80. The same two offsets make the 20 added to x below.
        const int y = 10 + 10 + 40;
        if (rightButton) {
            win->onRButtonDown(mouse(kButtonRight, 20 + fromX, y));
            // The mode can only be seen while the button is down: 1 for a right drag, 2 for a left
            // drag, and 0 again once released.
            EXPECT_EQ(delay->dragMode(), 1);
            win->onMouseMove(mouse(kButtonRight, 20 + toX, y));
            win->onRButtonUp(mouse(0, 20 + toX, y));
        } else {
            win->onLButtonDown(mouse(kButtonLeft, 20 + fromX, y));
            EXPECT_EQ(delay->dragMode(), 2);
            win->onMouseMove(mouse(kButtonLeft, 20 + toX, y));
            win->onLButtonUp(mouse(0, 20 + toX, y));
        }
        EXPECT_EQ(delay->dragMode(), 0);
    }
    // The first count echoes change evenly and the rest are zero: ramp(1, 0.1, 10) gives 1, 0.9
    // down to 0.1, then zeros. The right channel passes both numbers negated and so climbs from -1
    // towards zero.
    static std::vector<float> ramp(float first, float step, int count) {
        std::vector<float> out;
        for (int i = 0; i < ORODelayControl::kEchoes; ++i)
            out.push_back(i < count ? first - step * static_cast<float>(i) : 0.0f);
        return out;
    }
    static void expectValues(const std::vector<float>& got, const std::vector<float>& want) {
        // The sizes must match first, since the loop indexes both vectors.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-5) << "echo " << i;
    }

    ZWindow* win = nullptr;
    ORODelayControl* delay = nullptr;
    ZGraphicGroup* rows = nullptr;
    ZGraphicBars* left = nullptr;
    ZGraphicBars* right = nullptr;
    ZCtrlButton* cross = nullptr;
};

TEST_F(Delay, FeedbackSetsHowFastTheEchoesDecay) {
    // Feedback starts at 0.5. Each echo is lower than the one before by 0.1 * (1 - feedback), here
    // 0.05, which leaves the twentieth at 0.05.
    expectValues(left->values(), ramp(1.0f, 0.05f, 20));
    expectValues(right->values(), ramp(-1.0f, -0.05f, 20));
    // Both drags end outside the 200 pixel wide group, so the feedback stops at its limits. At 1
    // no echo decays; at 0 the step is 0.1 and only ten echoes remain.
    drag(true, 100, 300); // feedback 1
    EXPECT_FLOAT_EQ(delay->feedback(), 1.0f);
    expectValues(left->values(), ramp(1.0f, 0.0f, 20));
    drag(true, 100, -50); // feedback 0
    EXPECT_FLOAT_EQ(delay->feedback(), 0.0f);
    expectValues(left->values(), ramp(1.0f, 0.1f, 10));
    expectValues(right->values(), ramp(-1.0f, -0.1f, 10));
}

TEST_F(Delay, CrossSwapsTheOddEchoes) {
    cross->click();
    EXPECT_TRUE(delay->cross());
    // Echoes 1, 3, 5 and so on change sign, while their size still follows the feedback. The right
    // row mirrors this, so its echo 1 turns positive.
    expectValues(left->values(), {1.0f, -0.95f, 0.9f, -0.85f, 0.8f, -0.75f, 0.7f, -0.65f, 0.6f, -0.55f,
                                  0.5f, -0.45f, 0.4f, -0.35f, 0.3f, -0.25f, 0.2f, -0.15f, 0.1f, -0.05f});
    EXPECT_NEAR(right->values()[1], 0.95f, 1e-6);
    EXPECT_NEAR(right->values()[2], -0.9f, 1e-6);
    cross->click();
    EXPECT_FALSE(delay->cross());
    expectValues(left->values(), ramp(1.0f, 0.05f, 20));
}

TEST_F(Delay, ALeftDragMovesWhereTheEchoesStart) {
    // Point 50 of the 200 pixel group is a time of 0.25. Both rows then start at 50 and keep 150
    // pixels, and the feedback is untouched.
    drag(false, 100, 50);
    EXPECT_FLOAT_EQ(delay->time(), 0.25f);
    EXPECT_FLOAT_EQ(left->alignment().leftOffset(), 50.0f);
    EXPECT_EQ(left->x(), 50);
    EXPECT_EQ(right->x(), 50);
    EXPECT_EQ(right->width(), 150);
    EXPECT_FLOAT_EQ(delay->feedback(), 0.5f);

    ORODelayControl* copy = static_cast<ORODelayControl*>(delay->clone());
    EXPECT_FLOAT_EQ(copy->time(), 0.25f);
    copy->release();

    // Presses beside the bars drag nothing.
    win->onLButtonDown(mouse(kButtonLeft, 12, 12));
    // The point (12, 12) is inside the control, which starts at (10, 10), but outside the bars'
    // group, which starts at (20, 20).
    EXPECT_EQ(delay->dragMode(), 0);
    win->onLButtonUp(mouse(0, 12, 12));
}

TEST_F(Delay, WithoutBothBarsTheLayoutDoesNothing) {
    auto* lone = new ORODelayControl(win, "lone");
    auto* bars = addBars(&lone->graphics(), "LeftBar", 0xFF000000u);
    // A value that a layout of the echoes would overwrite; it must survive loading when the right
    // row is absent.
    bars->values() = {0.5f};
    lone->setSize(ZSize(50, 50));
    lone->finishLoad();
    EXPECT_EQ(bars->values(), (std::vector<float>{0.5f}));
}

TEST_F(Delay, LeavesItsButtonsWhenDestroyed) {
    // The extra reference keeps the button alive after the window is cleared, so its connections
    // can still be counted.
    cross->addRef();
    EXPECT_EQ(cross->clicked().connectionCount(), 1);
    delay->release(); // the window still holds it
    win->clear();
    EXPECT_EQ(cross->clicked().connectionCount(), 0);
    cross->release();
}

TEST_F(Delay, DrawsTheEchoBars) {
    // Moving the start to 20 leaves an empty strip before the first bar, which the pixel
    // comparison at the end relies on.
    drag(false, 100, 20);
    win->invalidateRect(ZRect(0, 0, win->width() - 1, win->height() - 1));
    win->paintDirtyRects();
    const CPBitmap* b = win->backBuffer().bitmap();
    const std::string path = std::string(ONDEVAR_BINARY_DIR) + "/tests/editor/Delay.png";
    EXPECT_TRUE(writePng(path, b->pixels(), b->width(), b->height())) << path;
    // The first echo stands left of the rest, the bars start 20 pixels into their group.
    EXPECT_NE(b->pixel(20 + 20 + 2, 20 + 10), b->pixel(20 + 10, 20 + 10));
}

} // namespace
