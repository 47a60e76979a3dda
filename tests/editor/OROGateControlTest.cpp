// The gate control: its default graphics, the curve and handle for the threshold, and drags of
// the handle through a headless window.
#include "OROGateControl.h"
#include "ZFSColor.h"
#include "ZGraphicPolyLine.h"
#include "ZWindow.h"
#include "ZWindowTestInput.h"
#include "os/CPOSBackend.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fixture with one gate in a headless 140 x 140 window. Mouse input goes through the window's
// handlers, not straight to the gate. Test points are relative to the control, so down() and
// drag() add its position (10, 10) to get window coordinates.
class Gate : public ::testing::Test {
protected:
    void SetUp() override {
        // The preference has to be in place before the window is made; TearDown clears it only
        // after the window is released.
        cposSetBackendPreference("headless");
        win = new ZWindow(nullptr, "win");
        win->setSize(ZSize(140, 140));
        win->show();
        gate = new OROGateControl(win, "gate");
        gate->setPosition(ZPoint(10, 10));
        gate->setSize(ZSize(110, 110)); // the line: 100 x 100 at (5, 5)
        gate->finishLoad();
    }
    void TearDown() override {
        win->release();
        cposSetBackendPreference(nullptr);
    }
    // The handle's centre in the control.
    ZPoint nodeCentre() {
        ZGraphicBase* n = gate->gateNode();
        return ZPoint(n->x() + n->width() / 2, n->y() + n->height() / 2);
    }
    void down(ZPoint p) { win->onLButtonDown(mouse(kButtonLeft, p.x + 10, p.y + 10)); }
    void drag(int x, int y) { win->onMouseMove(mouse(kButtonLeft, x + 10, y + 10)); }
    void up() { win->onLButtonUp(mouse(0, 0, 0)); }
    // Flattens the curve to x, y, x, y so that one comparison covers its points and their order.
    std::vector<float> pointValues() {
        std::vector<float> out;
        for (const auto& p : gate->line()->points()) {
            out.push_back(p.x);
            out.push_back(p.y);
        }
        return out;
    }

    ZWindow* win = nullptr;
    OROGateControl* gate = nullptr;
};

TEST_F(Gate, DefaultGraphicsAndTheCurveForTheThreshold) {
    ZGraphicBase* node = gate->gateNode();
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->className(), "ZGraphicCircle");
    EXPECT_EQ(node->size(), ZSize(5, 5));
    EXPECT_EQ(static_cast<ZFSColor*>(node->fillStyle())->colour(), 0xFFFFFF00u);
    ASSERT_NE(gate->line(), nullptr);
    EXPECT_EQ(gate->line()->frame(), ZRect(5, 5, 104, 104));
    EXPECT_FALSE(gate->line()->isMouseSelectable());
    EXPECT_EQ(pointValues(), (std::vector<float>{0, 0, 0.5f, 0, 0.5f, 0.5f, 1, 1}));
    EXPECT_EQ(nodeCentre(), ZPoint(5 + 50, 5 + 50));

    down(nodeCentre());
    EXPECT_TRUE(gate->dragging());
    // The threshold is the pointer's x along the line: (30 - 5) / 100 = 0.25. Pixel y grows
    // downwards while the curve grows upwards, so the handle's centre moves to 5 + (1 - 0.25) *
    // 100 = 80.
    drag(5 + 25, 0);
    EXPECT_FLOAT_EQ(gate->threshold(), 0.25f);
    EXPECT_EQ(pointValues(), (std::vector<float>{0, 0, 0.25f, 0, 0.25f, 0.25f, 1, 1}));
    EXPECT_EQ(nodeCentre(), ZPoint(5 + 25, 5 + 75));
    // Pointer positions past either end of the line are held at 1 and 0.
    drag(500, 0);
    EXPECT_FLOAT_EQ(gate->threshold(), 1.0f);
    drag(-20, 0);
    EXPECT_FLOAT_EQ(gate->threshold(), 0.0f);
    up();
    EXPECT_FALSE(gate->dragging());
    drag(50, 0);
    EXPECT_FLOAT_EQ(gate->threshold(), 0.0f) << "no drag after the release";
}

TEST_F(Gate, OnlyTheHandleStartsADragAndACopyKeepsTheThreshold) {
    down(ZPoint(90, 20));
    EXPECT_FALSE(gate->dragging());
    // Had the press at (90, 20) started a drag, this move would set (20 - 5) / 100 = 0.15.
    drag(20, 20);
    EXPECT_FLOAT_EQ(gate->threshold(), 0.5f);
    up();

    down(nodeCentre());
    drag(5 + 70, 0);
    // Cloned in mid-drag, so the copy must take the 0.7 without the drag state. The test releases
    // the copy itself.
    auto* copy = static_cast<OROGateControl*>(gate->clone());
    EXPECT_FLOAT_EQ(copy->threshold(), 0.7f);
    EXPECT_FALSE(copy->dragging());
    copy->release();
    up();
}

TEST_F(Gate, AGateWithoutWidthIgnoresTheDrag) {
    // A control 10 wide leaves 10 - 10 = 0 for the line, so the pointer's x has no width to be
    // divided by and the threshold keeps its initial 0.5.
    gate->setSize(ZSize(10, 110));
    ASSERT_EQ(gate->line()->width(), 0);
    down(nodeCentre());
    ASSERT_TRUE(gate->dragging());
    drag(3, 0);
    EXPECT_FLOAT_EQ(gate->threshold(), 0.5f);
    up();
}

} // namespace
