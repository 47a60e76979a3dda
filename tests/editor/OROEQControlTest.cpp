// The editor's EQ control: the four bands it creates, the band selector kept in step both ways,
// shelves whose Q cannot be dragged, and drags that keep a band's switch.
#include "CPWidget.h"
#include "EQNode.h"
#include "OROEQControl.h"
#include "ZCtrlButton.h"
#include "ZCtrlButtonGroup.h"
#include "ZGraphicEQ.h"
#include "PngWriter.h"
#include "ZWindow.h"
#include "ZWindowTestInput.h"
#include "os/CPOSBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The node of each nodeSelected or qChanged emission.
struct NodeLog {
    std::vector<EQNode*> nodes;
    // Static because a signal takes a plain function and a context pointer; the context is the log
    // to append to.
    static void on(void* context, void* argument) {
        static_cast<NodeLog*>(context)->nodes.push_back(static_cast<ZCtrlEQEvent*>(argument)->node);
    }
};

class EQControl : public ::testing::Test {
protected:
    void SetUp() override {
        cposSetBackendPreference("headless");
        win = new ZWindow(nullptr, "win");
        win->setSize(ZSize(320, 200));
        win->show();
        // The selector lies in another branch of the tree, as on the EQ page.
        auto* panel = new PanelControl(win, "panel");
        selector = new ZCtrlButtonGroup(panel, "BTEQSelector");
        selector->setPosition(ZPoint(10, 170));
        selector->setSize(ZSize(200, 20));
        // Four buttons 50 pixels apart, one for each band, so the selector's values 0 to 3 are
        // band indexes.
        for (int i = 0; i < 4; ++i) {
            auto* b = new ZCtrlButton(selector, nullptr);
            b->setPosition(ZPoint(50 * i, 0));
            b->setSize(ZSize(40, 20));
        }
        selector->loaded();
        eq = new OROEQControl(win, "~EQ");
        eq->setPosition(ZPoint(10, 10));
        eq->setSize(ZSize(300, 150));
        // The selector has to be in the window by now, because loading is when the control finds
        // it and connects to it.
        eq->finishLoad();
        // Connected after loading, so the logs hold only what a test causes.
        eq->nodeSelected().connect(&selected, &NodeLog::on);
        eq->qChanged().connect(&qEdits, &NodeLog::on);
    }
    void TearDown() override {
        // One test releases the window itself and sets the pointer to null.
        if (win)
            win->release();
        cposSetBackendPreference(nullptr);
    }
    EQNode* node(int i) { return eq->eqGraphic()->nodes()[static_cast<std::size_t>(i)]; }
    // A marker's position is relative to the control, whose origin at (10, 10) is added to get
    // window coordinates for the mouse.
    ZPoint markerOf(int i) {
        ZGraphicBase* m = node(i)->normalGraphic();
        return ZPoint(10 + m->x() + m->width() / 2, 10 + m->y() + m->height() / 2);
    }
    // The selector as its own click emits it.
    void selectorPicks(int value) {
        // The value is set before the signal is emitted, because the control reads the new band
        // from the selector. The signal's argument is the address of a pointer to the control,
        // hence the local variable.
        selector->setValue(value);
        ZCtrlBase* self = selector;
        selector->selectionChanged().emit(&self);
    }
    // A negative dy drags upwards.
    void rightDrag(ZPoint from, int dy) {
        win->onRButtonDown(mouse(kButtonRight, from.x, from.y));
        win->onMouseMove(mouse(kButtonRight, from.x, from.y + dy));
        win->onRButtonUp(mouse(0, from.x, from.y + dy));
    }

    // A plain container control for the selector.
    class PanelControl : public ZCtrlBase {
    public:
        using ZCtrlBase::ZCtrlBase;
        ZCtrlBase* clone() const override { return new PanelControl(*this); }
        bool isLeafControl() const override { return false; }
    };

    ZWindow* win = nullptr;
    ZCtrlButtonGroup* selector = nullptr;
    OROEQControl* eq = nullptr;
    NodeLog selected;
    NodeLog qEdits;
};

TEST_F(EQControl, LoadCreatesTheFourBandsOfTheEffect) {
    struct Band {
        float hz, dB;
        int type;
        float q;
    };
    // The shelves keep the Q a new node starts with (a bell's smallest).
    const Band bands[] = {
        {200.0f, 12.0f, EQNode::kHighShelf, 0.5f},
        {500.0f, 12.0f, EQNode::kBell, 20.0f},
        {2000.0f, 12.0f, EQNode::kBell, 20.0f},
        {5000.0f, -12.0f, EQNode::kLowShelf, 0.5f},
    };
    // Asserted before the loop, which indexes the nodes without a check.
    ASSERT_EQ(eq->eqGraphic()->nodes().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Band& b = bands[i];
        EQNode* n = node(i);
        EXPECT_FLOAT_EQ(n->frequency(), b.hz);
        EXPECT_NEAR(n->gainDb(), b.dB, 1e-4);
        EXPECT_EQ(n->type(), b.type);
        EXPECT_FLOAT_EQ(n->q(), b.q);
        EXPECT_EQ(n->order(), 2);
        EXPECT_TRUE(n->sections().empty());
        EXPECT_TRUE(n->enabled());
        ASSERT_NE(n->normalGraphic(), nullptr) << "a marker for every band";
        EXPECT_TRUE(n->normalGraphic()->isVisible());
    }
    // A bell's magnitude at its own frequency is its gain (drawn negated: 10^(-dB/20) squared).
    for (int i : {1, 2})
        EXPECT_NEAR(node(i)->squaredMagnitude(1.0), std::pow(10.0, -12.0 / 10.0), 1e-5);
    // At the largest Q the bell is narrow: a fifth away it is nearly flat.
    EXPECT_GT(node(1)->squaredMagnitude(1.5), 0.9);
    // The first band counts as current before anything has been picked.
    EXPECT_EQ(eq->band(), 0);

    eq->finishLoad();
    EXPECT_EQ(eq->eqGraphic()->nodes().size(), 4u) << "a second load keeps the four bands";
}

TEST_F(EQControl, TheSelectorSelectsBandsAndShowsTheSelectedOne) {
    struct Case {
        int value;
        int selectedNode; // -1: none
        bool emits;
    };
    // Values outside 0 to 3 select no node and emit nothing, yet band() still returns them as
    // given. The last case shows that a valid value works again after two such values.
    const Case cases[] = {{2, 2, true}, {0, 0, true}, {3, 3, true}, {7, -1, false}, {-1, -1, false}, {1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        selected.nodes.clear();
        selectorPicks(c.value);
        EXPECT_EQ(eq->band(), c.value);
        EXPECT_EQ(eq->selectedNode(), c.selectedNode < 0 ? nullptr : node(c.selectedNode));
        if (c.emits) {
            // Comparing the whole log also proves there is a single emission: updating the
            // selector in response must not start another round.
            EXPECT_EQ(selected.nodes, std::vector<EQNode*>{node(c.selectedNode)});
            EXPECT_EQ(selector->value(), c.value);
        } else {
            EXPECT_TRUE(selected.nodes.empty());
        }
    }
}

TEST_F(EQControl, AClickOnAMarkerMovesTheSelector) {
    // The current band is 0 at the start, and in this order every click moves to a different one.
    for (int i : {3, 1, 0, 2}) {
        SCOPED_TRACE(i);
        const ZPoint p = markerOf(i);
        win->onLButtonDown(mouse(kButtonLeft, p.x, p.y));
        win->onLButtonUp(mouse(0, p.x, p.y));
        EXPECT_EQ(eq->selectedNode(), node(i));
        EXPECT_EQ(selector->value(), i);
        EXPECT_EQ(eq->band(), i);
    }
    // A node of another graph is no band.
    EQNode foreign(nullptr);
    // The event names the control but carries a node the control does not own. Emitting it on the
    // control's own signal runs the handler that looks up the band index, which finds none and
    // gives -1 on both sides.
    ZCtrlEQEvent event{&foreign, eq};
    eq->nodeSelected().emit(&event);
    EXPECT_EQ(selector->value(), -1);
    EXPECT_EQ(eq->band(), -1);
}

TEST_F(EQControl, RightDragsChangeTheQOfBellsOnly) {
    struct Case {
        int band;
        int dy;
        float q;
        bool edited;
    };
    // One pixel changes Q by 0.1, and dragging up lowers it: 10 pixels take a bell from 20 to 19,
    // 50 pixels to 15. The order matters, since the last case starts from the 19 left by the first
    // bell case, and 19 + 3 is held at 20. The shelves, bands 0 and 3, stay at 0.5.
    const Case cases[] = {
        {0, -10, 0.5f, false}, {0, 10, 0.5f, false}, {3, 10, 0.5f, false},
        {1, -10, 19.0f, true}, {2, -50, 15.0f, true}, {1, 30, 20.0f, true}, // clamped at the largest Q
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "band " << c.band << " dy " << c.dy);
        qEdits.nodes.clear();
        // Copied before the drag, as coefficients() shows the current state. For a shelf they must
        // afterwards be exactly equal, not just close.
        const float before[6] = {node(c.band)->coefficients()[0], node(c.band)->coefficients()[1],
                                 node(c.band)->coefficients()[2], node(c.band)->coefficients()[3],
                                 node(c.band)->coefficients()[4], node(c.band)->coefficients()[5]};
        rightDrag(markerOf(c.band), c.dy);
        EXPECT_EQ(eq->selectedNode(), node(c.band)) << "the press selects";
        EXPECT_NEAR(node(c.band)->q(), c.q, 1e-4);
        // Only whether there was an emission is checked, because one drag may report several
        // changes.
        EXPECT_EQ(!qEdits.nodes.empty(), c.edited);
        if (!c.edited) {
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(node(c.band)->coefficients()[k], before[k]);
        }
    }
}

TEST_F(EQControl, DragsKeepTheBandsSwitch) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        node(1)->setEnabled(on);
        selectorPicks(1);
        ASSERT_EQ(eq->selectedNode(), node(1));
        // The middle of the 300 by 150 control, moved by its origin.
        const ZPoint p(10 + 150, 10 + 75);
        win->onLButtonDown(mouse(kButtonLeft, p.x, p.y));
        win->onMouseMove(mouse(kButtonLeft, p.x + 40, p.y - 20));
        win->onLButtonUp(mouse(0, p.x + 40, p.y - 20));
        EXPECT_EQ(node(1)->enabled(), on) << "left drag";
        win->onRButtonDown(mouse(kButtonRight, p.x, p.y));
        // Picking the same band again while the button is down mimics the selector being updated
        // in the middle of a drag; this must not change the switch either.
        selectorPicks(1);
        win->onMouseMove(mouse(kButtonRight, p.x, p.y - 30));
        win->onRButtonUp(mouse(0, p.x, p.y - 30));
        EXPECT_EQ(node(1)->enabled(), on) << "right drag";
    }
}

TEST_F(EQControl, AControlGoneBeforeItsSelectorIsNotCalled) {
    // Shows that loading made the connection, without which the count of zero below would prove
    // nothing.
    ASSERT_TRUE(selector->selectionChanged().isConnected(eq));
    // Keeps the selector alive after its tree is gone, so that it can still emit.
    selector->addRef();
    win->release(); // the control may die before or after the selector within the tree
    // Stops TearDown from releasing the window a second time.
    win = nullptr;
    EXPECT_EQ(selector->selectionChanged().connectionCount(), 0) << "the control disconnected";
    ZCtrlBase* self = selector;
    // A connection left behind would make this call into a destroyed control.
    selector->selectionChanged().emit(&self);
    selector->release();
}

TEST_F(EQControl, AnEQControlWithoutSelectorStillSelectsItsNodes) {
    // Without a parent there is no tree in which to find a selector, but the four bands are still
    // created.
    auto* lone = new OROEQControl(nullptr, "lone");
    lone->setSize(ZSize(300, 150));
    lone->finishLoad();
    ASSERT_EQ(lone->eqGraphic()->nodes().size(), 4u);
    NodeLog log;
    lone->nodeSelected().connect(&log, &NodeLog::on);
    // Calls the selector's handler directly with a null argument; it must return without selecting
    // a node.
    OROEQControl::selectBandFromSelector(lone, nullptr);
    EXPECT_TRUE(log.nodes.empty());
    lone->release();
}

TEST_F(EQControl, CloneKeepsTheBandWithoutTheSelector) {
    selectorPicks(2);
    auto* copy = static_cast<OROEQControl*>(eq->clone());
    EXPECT_STREQ(copy->className(), "OROEQControl");
    EXPECT_EQ(copy->band(), 2);
    // The copy has four bands of its own, but neither the selector's connection nor the listeners
    // of the original.
    EXPECT_EQ(copy->eqGraphic()->nodes().size(), 4u);
    EXPECT_FALSE(selector->selectionChanged().isConnected(copy));
    EXPECT_FALSE(copy->nodeSelected().isConnected(&selected));
    copy->release();
    // Releasing the copy must leave the original connected, so it still follows the selector.
    selectorPicks(3);
    EXPECT_EQ(eq->band(), 3);
}

TEST_F(EQControl, DrawsTheCurveOfTheBandsWithTheirMarkers) {
    // Band 1 is selected so that its marker is the one not drawn in yellow.
    selectorPicks(1);
    win->invalidateRect(win->bounds());
    win->paintDirtyRects();
    const CPBitmap* b = win->backBuffer().bitmap();
    writePng(std::string(ONDEVAR_BINARY_DIR) + "/tests/editor/EQControl.png", b->pixels(), b->width(), b->height());
    // The default markers are yellow; the selected band has no selected marker without a template.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const ZPoint p = markerOf(i);
        // Pixels are stored row by row, with red, green and blue in the lower three bytes from
        // high to low. Yellow therefore means high red and green with little blue.
        const std::uint32_t c = b->pixels()[p.y * b->width() + p.x];
        const bool yellow = ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) < 60;
        EXPECT_EQ(yellow, i != 1);
    }
}

} // namespace
