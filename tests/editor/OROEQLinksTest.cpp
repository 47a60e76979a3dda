// The links of the EQ control's bands against a recording model: the mappings of gain,
// frequency and Q both ways, edits answered only by their own node's links, and a band switch
// that dragging never changes.
#include "EQNode.h"
#include "EditorTestControls.h"
#include "OROEQLinks.h"
#include "ZCtrlEQ.h"
#include "ZGraphicEQ.h"
#include "ZWindow.h"
#include "ZWindowTestInput.h"
#include "os/CPOSBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Checks four kinds of link that tie an EQ band's gain, frequency, Q and switch to plugin
// parameters. SetUp builds a headless window with an EQ control, two nodes at 100 and 1000 Hz, and
// four links per band in a recording model. From there, values travel two ways: a node edit
// signalled by the control must appear as a write in the model, and a value notified by the model
// must appear in the node without a write. Tests read writes with take(), which also empties the
// record, so each check starts from the previous take().
class EQLinks : public ::testing::Test {
protected:
    void SetUp() override {
        cposSetBackendPreference("headless");
        win = new ZWindow(nullptr, "win");
        win->setSize(ZSize(320, 170));
        win->show();
        eq = new ZCtrlEQ(win, "~EQ");
        eq->setPosition(ZPoint(10, 10));
        eq->setSize(ZSize(300, 150));
        ZGraphicEQ* graph = eq->eqGraphic();
        // A null graph ends SetUp here; gtest then skips the test body but still runs TearDown.
        ASSERT_NE(graph, nullptr);
        for (float hz : {100.0f, 1000.0f}) {
            auto* node = new EQNode(graph);
            node->setFrequency(hz);
            node->setQ(1.0f);
            node->updateCoefficients(1, 0);
        }
        // The nodes were set directly, so the control has to bring its markers in line before
        // markerOf reads their positions.
        eq->updateNodeGraphics();
        // Band 0 on parameters 45-48, band 1 on 49-52.
        for (int band = 0; band < 2; ++band) {
            const int base = 45 + 4 * band;
            model.addLink(new OROEQGainLink(base, eq, band));
            model.addLink(new OROEQFrequencyLink(base + 1, eq, band));
            model.addLink(new OROEQQualityLink(base + 2, eq, band));
            model.addLink(new OROEQSwitchLink(base + 3, eq, band));
        }
    }
    void TearDown() override {
        // The links point at the control, so they go while the window and its control still exist.
        model.removeAllLinks();
        win->release();
        cposSetBackendPreference(nullptr);
    }
    EQNode* node(int i) { return eq->eqGraphic()->nodes()[static_cast<size_t>(i)]; }
    // The window point of a node's marker.
    ZPoint markerOf(int i) {
        ZGraphicBase* m = node(i)->normalGraphic();
        // The two 10s are the control's position from SetUp; they turn control coordinates into
        // window coordinates and must change with it.
        return ZPoint(10 + m->x() + m->width() / 2, 10 + m->y() + m->height() / 2);
    }
    // Setting a node's value writes nothing by itself, so this emits the control's signal by hand,
    // with the node that was edited.
    void edited(CPSignal& signal, int i) {
        ZCtrlEQEvent event{node(i), eq};
        signal.emit(&event);
    }

    ZWindow* win = nullptr;
    ZCtrlEQ* eq = nullptr;
    RecordingModel model;
};

TEST_F(EQLinks, NodeEditsWriteTheMappedValues) {
    struct Case {
        float gainDb, hz, q;
        const char *gain, *frequency, *quality;
    };
    // Gain is linear over -12 to 12 dB, so 0 dB gives 12/24 = 0.5. Frequency and Q are
    // logarithmic: 632.456 is 20 x 1000^0.5 and 3.16228 is 0.5 x 40^0.5. The last row lies outside
    // all three ranges and clamps to the ends.
    const Case cases[] = {
        {12.0f, 20.0f, 0.5f, "set 45 1.000000", "set 46 0.000000", "set 47 0.000000"},
        {-12.0f, 20000.0f, 20.0f, "set 45 0.000000", "set 46 1.000000", "set 47 1.000000"},
        {0.0f, 632.456f, 3.16228f, "set 45 0.500000", "set 46 0.500000", "set 47 0.500000"},
        {30.0f, 5.0f, 100.0f, "set 45 1.000000", "set 46 0.000000", "set 47 1.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gainDb);
        node(0)->setGainDb(c.gainDb);
        node(0)->setFrequency(c.hz);
        node(0)->setQ(c.q);
        edited(eq->gainChanged(), 0);
        edited(eq->frequencyChanged(), 0);
        edited(eq->qChanged(), 0);
        EXPECT_EQ(model.take(), (std::vector<std::string>{c.gain, c.frequency, c.quality}));
    }
}

TEST_F(EQLinks, ReportedValuesShowInTheirNodeOnly) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(model.notify(49, 0.75f));
    EXPECT_NEAR(node(1)->gainDb(), 6.0f, 1e-4);
    EXPECT_NEAR(node(0)->gainDb(), 0.0f, 1e-6) << "the other band keeps its gain";
    EXPECT_FALSE(model.notify(49, 0.75f)) << "unchanged";
    EXPECT_TRUE(model.notify(50, 0.5f));
    EXPECT_NEAR(node(1)->frequency(), 632.456f, 1e-2);
    EXPECT_FALSE(model.notify(50, 0.5f));
    EXPECT_TRUE(model.notify(51, 0.5f));
    EXPECT_NEAR(node(1)->q(), 3.16228f, 1e-4);
    EXPECT_TRUE(model.notify(45, kNaN));
    EXPECT_NEAR(node(0)->gainDb(), -12.0f, 1e-4) << "non-finite values read 0";
    EXPECT_TRUE(model.notify(46, 1.0f));
    EXPECT_NEAR(node(0)->frequency(), 20000.0f, 1e-1);

    struct Switch {
        float value;
        bool changed, enabled;
    };
    // The rows run in sequence on one node, so each "changed" depends on the row before. The
    // threshold is 0.5 inclusive, and NaN reads as 0, which turns the band off.
    const Switch switches[] = {{0.0f, true, false}, {0.49f, false, false}, {0.5f, true, true},
                               {0.7f, false, true}, {1.0f, false, true},   {kNaN, true, false}};
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.value);
        EXPECT_EQ(model.notify(48, s.value), s.changed);
        EXPECT_EQ(node(0)->enabled(), s.enabled);
    }
    // The message is evaluated only on failure, so front() is never called on an empty list.
    EXPECT_TRUE(model.writes.empty()) << model.writes.front();
}

TEST_F(EQLinks, EachLinkAnswersOnlyForItsOwnNode) {
    node(1)->setGainDb(6.0f);
    edited(eq->gainChanged(), 1);
    EXPECT_EQ(model.take(), (std::vector<std::string>{"set 49 0.750000"}));
    ZCtrlEQEvent stranger{nullptr, eq};
    eq->gainChanged().emit(&stranger);
    EXPECT_TRUE(model.take().empty());

    // A link whose node is not in the graph shows nothing.
    auto* lost = new OROEQGainLink(60, eq, 2);
    auto* negative = new OROEQGainLink(60, eq, -1);
    model.addLink(lost);
    EXPECT_FALSE(lost->update(0.5f));
    EXPECT_FALSE(negative->update(0.5f));
    // This link was never added to the model, so the test deletes it itself.
    delete negative;
}

TEST_F(EQLinks, DraggingABandWritesGainFrequencyAndQButNeverItsSwitch) {
    model.notify(48, 0.7f); // a switch value that shows the band on
    ASSERT_TRUE(node(0)->enabled());
    model.take();
    const ZPoint at = markerOf(0);
    win->onLButtonDown(mouse(kButtonLeft, at.x, at.y));
    win->onMouseMove(mouse(kButtonLeft, at.x + 40, at.y - 20));
    win->onLButtonUp(mouse(0, at.x + 40, at.y - 20));
    std::vector<std::string> writes = model.take();
    ASSERT_EQ(writes.size(), 2u);
    // rfind with position 0 can match only at the start, which makes it a prefix test; the exact
    // value depends on pixels and is left open.
    EXPECT_EQ(writes[0].rfind("set 45 ", 0), 0u);
    EXPECT_EQ(writes[1].rfind("set 46 ", 0), 0u);
    EXPECT_GT(node(0)->frequency(), 100.0f);

    // The first drag moved the marker, so its position is read again.
    const ZPoint moved = markerOf(0);
    win->onRButtonDown(mouse(kButtonRight, moved.x, moved.y));
    win->onMouseMove(mouse(kButtonRight, moved.x, moved.y + 20));
    win->onRButtonUp(mouse(0, moved.x, moved.y + 20));
    writes = model.take();
    ASSERT_EQ(writes.size(), 1u) << "the Q, not the switch";
    EXPECT_EQ(writes[0].rfind("set 47 ", 0), 0u);

    // A band shown off stays off and unwritten too.
    model.notify(48, 0.2f);
    edited(eq->qChanged(), 0);
    writes = model.take();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].rfind("set 47 ", 0), 0u);
}

} // namespace
