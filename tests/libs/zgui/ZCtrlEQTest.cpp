// The EQ control on the headless backend: default graph and markers, marker places on the
// curve, and scripted left and right drags, wheel steps and keys through a window (values,
// emitted signals, marker states). ONDEVAR_EQ_PICTURE=<file.ppm> writes the drawn control.
#include "CPEventPump.h"
#include "CPImage.h"
#include "CPWidget.h"
#include "EQNode.h"
#include "ZControlTestSupport.h"
#include "ZCtrlEQ.h"
#include "ZFSColor.h"
#include "ZGUIClassFactory.h"
#include "ZGraphicCircle.h"
#include "ZGraphicEQ.h"
#include "ZGraphicGroup.h"
#include "ZGraphicRect.h"
#include "ZGraphicTestSupport.h"
#include "ZWindow.h"
#include "ZWindowTestControls.h"
#include "os/CPOSBackend.h"
#include "os/headless/CPHeadlessScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Every emission as "signal node-index", with the node's state as the receiver saw it.
struct Listener {
    // The values are copied at the moment of emission, because the node goes on changing during a
    // drag and could not be asked later what a receiver saw.
    struct Seen {
        std::string signal;
        int node;
        float gainDb;
        float frequency;
        float q;
    };
    std::vector<Seen> seen;
    ZGraphicEQ* graph = nullptr;
    ZCtrlEQ* expectedControl = nullptr;
    bool controlMatched = true;

    void record(const char* signal, void* argument) {
        auto* e = static_cast<ZCtrlEQEvent*>(argument);
        // Once false, this stays false, so a single event naming the wrong control is still known
        // when TearDown checks it.
        controlMatched = controlMatched && e->control == expectedControl;
        // The index stays -1 for a node that is not in the graph, which makes a wrong node visible
        // in the log as "gain -1", for instance.
        int index = -1;
        for (std::size_t i = 0; i < graph->nodes().size(); ++i)
            if (graph->nodes()[i] == e->node)
                index = static_cast<int>(i);
        seen.push_back(Seen{signal, index, e->node->gainDb(), e->node->frequency(), e->node->q()});
    }
    // Drops the values and keeps signal and index, for tests that compare the order of emissions,
    // such as "gain 0" followed by "frequency 0".
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Seen& s : seen)
            out.push_back(s.signal + " " + std::to_string(s.node));
        return out;
    }
    // The signals call plain functions with the context given to connect() and the event. These
    // forwarders turn the context back into the listener and add the signal's name.
    static void onSelected(void* c, void* a) { static_cast<Listener*>(c)->record("selected", a); }
    static void onGain(void* c, void* a) { static_cast<Listener*>(c)->record("gain", a); }
    static void onFrequency(void* c, void* a) { static_cast<Listener*>(c)->record("frequency", a); }
    static void onQ(void* c, void* a) { static_cast<Listener*>(c)->record("q", a); }
};

// Mouse and key events are injected into the backend and pumped, so they take the real way through
// the window to the control. The tests then look at three places: the node's values, the
// listener's record and the log of the parent.
class EQControl : public ::testing::Test {
protected:
    // The control stands at (10, 10) in a parent that records what reaches it; its graph lies
    // 5 pixels inside: 481 x 96 pixels from window point (15, 15), 2 rows per dB.
    static constexpr int kLeft = 15;
    // The control's offset of 10 plus the graph's inset of 5. Subtracting kLeft and kTop from a
    // window point gives the graph's column and row.
    static constexpr int kTop = 15;

    void SetUp() override {
        win = new ZWindow(nullptr, "win");
        win->setSize(ZSize(520, 140));
        win->show();
        ASSERT_NE(win->osWindow(), 0u);
        parent = new RecordingControl(win, "parent", &allParentLog);
        parent->setSize(ZSize(520, 140));
        auto* area = new ZGraphicRect(nullptr, "area");
        area->setSize(ZSize(520, 140));
        area->setFillStyle(ZFSColor(0xFF303848u));
        parent->graphics().appendChild(area);
        eq = new ZCtrlEQ(parent, "eq");
        eq->setPosition(ZPoint(10, 10));
        // The inset of 5 on both sides leaves 481 x 96 for the graph. Its 480 column steps span 20
        // Hz to 20 kHz, and its 96 rows span 48 dB downwards from +24.
        eq->setSize(ZSize(491, 106));
        graph = eq->eqGraphic();
        ASSERT_NE(graph, nullptr);
        listener.graph = graph;
        listener.expectedControl = eq;
        eq->nodeSelected().connect(&listener, &Listener::onSelected);
        eq->gainChanged().connect(&listener, &Listener::onGain);
        eq->frequencyChanged().connect(&listener, &Listener::onFrequency);
        eq->qChanged().connect(&listener, &Listener::onQ);
    }
    void TearDown() override {
        // Checked here so that the test of the event's control covers all tests of the fixture
        // without a line in each.
        EXPECT_TRUE(listener.controlMatched);
        win->release();
    }
    // Creating the node with the graph as its owner puts it into graph->nodes(). The markers come
    // from updateNodeGraphics(), which is called last so that they are placed by the final
    // frequency and gain.
    EQNode* addNode(int type, float hz, float db, float q = 1.0f) {
        auto* n = new EQNode(graph);
        n->setType(type);
        n->setQ(q);
        n->setFrequency(hz);
        n->setGainDb(db);
        eq->updateNodeGraphics();
        return n;
    }
    // The window point of the centre of a node's normal marker.
    ZPoint markerCentre(const EQNode* n) const {
        // A marker's position is relative to the control, hence the added 10. Integer division
        // puts the centre of a 5 pixel marker at offset 2. This holds for markers that are direct
        // children of the control's graphics.
        const ZGraphicBase* g = n->normalGraphic();
        return ZPoint(10 + g->x() + g->width() / 2, 10 + g->y() + g->height() / 2);
    }
    void inject(CPOSEvent::Type type, int button, int x, int y, int state) {
        CPOSEvent e;
        e.type = type;
        e.window = win->osWindow();
        e.button = button;
        e.x = x;
        e.y = y;
        e.state = state;
        // The simulated clock moves on by 10 with each event, so timestamps rise. The pump below
        // delivers the event before inject() returns, and a test can check the result at once.
        e.time = static_cast<std::uint32_t>(HeadlessSession::now() += 10);
        cposHeadlessInject(e);
        cpIdlePump();
    }
    // Presses lie a second apart, so that none pairs with the one before into a double click.
    void press(ZPoint p, bool right = false, int mods = 0) {
        HeadlessSession::now() += 1000;
        inject(CPOSEvent::kButtonPress, right ? kOSButtonRight : kOSButtonLeft, p.x, p.y, mods);
    }
    void move(ZPoint p, bool right = false, int mods = 0) {
        // A motion event carries no button of its own; the held button is given in the state,
        // together with the modifier keys. That is what makes it a left or a right drag.
        inject(CPOSEvent::kMotion, kOSButtonNone, p.x, p.y, mods | (right ? kButtonRight : kButtonLeft));
    }
    void lift(ZPoint p, bool right = false) {
        // The state still names the button being released, as it describes the buttons held just
        // before the event.
        inject(CPOSEvent::kButtonRelease, right ? kOSButtonRight : kOSButtonLeft, p.x, p.y,
               right ? kButtonRight : kButtonLeft);
    }
    // Press and release share one event object and one timestamp; just the type is changed between
    // the two. Both are queued before the pump runs.
    void key(int code) {
        CPOSEvent e;
        e.type = CPOSEvent::kKeyPress;
        e.window = win->osWindow();
        e.key = code;
        e.time = static_cast<std::uint32_t>(HeadlessSession::now() += 10);
        cposHeadlessInject(e);
        e.type = CPOSEvent::kKeyRelease;
        cposHeadlessInject(e);
        cpIdlePump();
    }
    void wheel(ZPoint p, bool up) {
        // The motion without a button puts the pointer over the point first. A wheel step then
        // arrives as a press and release of a wheel button.
        inject(CPOSEvent::kMotion, kOSButtonNone, p.x, p.y, 0);
        inject(CPOSEvent::kButtonPress, up ? kOSButtonWheelUp : kOSButtonWheelDown, p.x, p.y, 0);
        inject(CPOSEvent::kButtonRelease, up ? kOSButtonWheelUp : kOSButtonWheelDown, p.x, p.y, 0);
    }
    // The row of a dB value on the graph, in window coordinates.
    static int rowOfDb(float db) { return kTop + static_cast<int>(std::lround((24.0 - db) * 2.0)); }

    // As a member it is constructed before SetUp makes the window and destroyed after TearDown has
    // released it.
    HeadlessSession session;
    ZWindow* win = nullptr;
    std::vector<std::string> allParentLog;
    // What reached the parent of the presses and wheel steps.
    std::vector<std::string> parentLog() const {
        // Keeps the entries that start with one of the three kinds and cuts the seven characters
        // of "parent " from them, so "parent down ..." becomes "down ...". Moves and releases are
        // left out.
        std::vector<std::string> out;
        for (const std::string& s : allParentLog)
            for (const char* kind : {"parent down ", "parent rdown ", "parent wheel "})
                if (s.rfind(kind, 0) == 0)
                    out.push_back(s.substr(7));
        return out;
    }
    RecordingControl* parent = nullptr;
    ZCtrlEQ* eq = nullptr;
    ZGraphicEQ* graph = nullptr;
    Listener listener;
};

TEST_F(EQControl, DefaultGraphIsBlackAndFiveInside) {
    EXPECT_EQ(graph->name(), "EQ");
    EXPECT_EQ(graph->position(), ZPoint(5, 5));
    EXPECT_EQ(graph->size(), ZSize(481, 96));
    auto* fill = dynamic_cast<ZFSColor*>(graph->fillStyle());
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->colour(), 0xFF000000u);
    EXPECT_EQ(eq->eqGraphic(), graph) << "made once";
    // The graph keeps its inset of 5 when the control is resized: 201 x 60 leaves 191 x 50.
    eq->setSize(ZSize(201, 60));
    EXPECT_EQ(graph->size(), ZSize(191, 50));
}

TEST_F(EQControl, DefaultMarkersAreYellowCirclesClonedFromTheFirst) {
    EQNode* a = addNode(EQNode::kBell, 1000.0f, 6.0f);
    EQNode* b = addNode(EQNode::kLowShelf, 100.0f, -6.0f);
    for (EQNode* n : {a, b}) {
        ZGraphicBase* g = n->normalGraphic();
        ASSERT_NE(g, nullptr);
        EXPECT_STREQ(g->className(), "ZGraphicCircle");
        EXPECT_EQ(g->name(), "TNode");
        EXPECT_EQ(g->size(), ZSize(5, 5));
        EXPECT_EQ(static_cast<ZFSColor*>(g->fillStyle())->colour(), 0xFFFFFF00u);
        EXPECT_EQ(g->parentElement(), &eq->graphics());
        EXPECT_TRUE(g->isVisible());
        EXPECT_EQ(n->selectedGraphic(), nullptr) << "no selected template";
        EXPECT_EQ(g->refCount(), 2) << "the tree's reference and the node's";
    }
    EXPECT_NE(a->normalGraphic(), b->normalGraphic());
    // The graph and one normal marker per node. There is no selected template, so no further
    // graphics are made.
    EXPECT_EQ(eq->graphics().childCount(), 3u);
    // The marker centres lie on the curve: 1 kHz at column round(xOfFreq), +6 dB at its row.
    const int column = static_cast<int>(std::trunc(graph->xOfFreq(1000.0f) + 0.5f));
    // The row is taken from the response of the whole graph, not from the 6 dB of this node alone,
    // because the shelf at 100 Hz belongs to the same curve.
    const int row = static_cast<int>(std::trunc(graph->yOfResponse(1000.0f) + 0.5f));
    EXPECT_EQ(markerCentre(a), ZPoint(kLeft + column, kTop + row));
    EXPECT_EQ(eq->nodeForGraphic(a->normalGraphic()), a);
    EXPECT_EQ(eq->nodeForGraphic(b->normalGraphic()), b);
    EXPECT_EQ(eq->nodeForGraphic(graph), nullptr);
    EXPECT_EQ(eq->nodeForGraphic(nullptr), nullptr);
}

TEST_F(EQControl, LayoutTemplatesAreClonedAndSelectionSwapsThem) {
    // The templates are found by their names and must be in the control before the first node is
    // added, since adding a node creates its markers. They are hidden, while the clones get their
    // own visibility.
    auto* normal = new ZGraphicRect(nullptr, "TNode");
    normal->setSize(ZSize(7, 7));
    normal->hide();
    auto* selected = new ZGraphicRect(nullptr, "TNodeSelected");
    selected->setSize(ZSize(9, 9));
    selected->hide();
    eq->graphics().appendChild(normal);
    eq->graphics().appendChild(selected);
    EQNode* a = addNode(EQNode::kBell, 500.0f, 3.0f);
    EQNode* b = addNode(EQNode::kBell, 4000.0f, -3.0f);
    ASSERT_NE(a->selectedGraphic(), nullptr);
    EXPECT_NE(a->normalGraphic(), normal);
    EXPECT_EQ(a->normalGraphic()->size(), ZSize(7, 7));
    EXPECT_EQ(a->selectedGraphic()->size(), ZSize(9, 9));
    // A row gives the node to select and which of the four markers must then be visible. Going
    // from a to b also checks that a gets its normal marker back.
    struct Row {
        EQNode* select;
        bool aNormal, aSelected, bNormal, bSelected;
    };
    const Row rows[] = {{nullptr, true, false, true, false},
                        {a, false, true, true, false},
                        {b, true, false, false, true},
                        {nullptr, true, false, true, false}};
    for (const Row& r : rows) {
        eq->selectNode(r.select);
        EXPECT_EQ(eq->selectedNode(), r.select);
        EXPECT_EQ(a->normalGraphic()->isVisible(), r.aNormal);
        EXPECT_EQ(a->selectedGraphic()->isVisible(), r.aSelected);
        EXPECT_EQ(b->normalGraphic()->isVisible(), r.bNormal);
        EXPECT_EQ(b->selectedGraphic()->isVisible(), r.bSelected);
    }
    // Both markers share their centre; the templates stay hidden.
    const ZPoint n = a->normalGraphic()->position() + ZPoint(3, 3);
    const ZPoint s = a->selectedGraphic()->position() + ZPoint(4, 4);
    EXPECT_EQ(n, s);
    EXPECT_FALSE(normal->isVisible());
    EXPECT_FALSE(selected->isVisible());
    // A disabled node shows neither marker.
    b->setEnabled(false);
    eq->selectNode(b);
    EXPECT_FALSE(b->normalGraphic()->isVisible());
    EXPECT_FALSE(b->selectedGraphic()->isVisible());
}

TEST_F(EQControl, MarkersInAnotherGroupShareTheCentreOnTheCurve) {
    // The selected template stands in a group of its own at (20, 10) of the control.
    auto* group = new ZGraphicGroup(nullptr, "markers");
    group->setPosition(ZPoint(20, 10));
    group->setSize(ZSize(400, 90));
    eq->graphics().appendChild(group);
    auto* selected = new ZGraphicRect(nullptr, "TNodeSelected");
    selected->setSize(ZSize(9, 9));
    selected->hide();
    group->appendChild(selected);
    EQNode* n = addNode(EQNode::kBell, 1000.0f, 6.0f);
    ASSERT_NE(n->selectedGraphic(), nullptr);
    // The clone goes into the group of its template, so its position counts from the group's
    // corner and not from the control's.
    EXPECT_EQ(n->selectedGraphic()->parentElement(), group);
    const ZGraphicBase* normal = n->normalGraphic();
    const ZGraphicBase* sel = n->selectedGraphic();
    // Both sides are brought to control coordinates: the 5 pixel circle adds 2 for its centre, the
    // 9 pixel rectangle adds the group's (20, 10) and 4.
    EXPECT_EQ(normal->position() + ZPoint(2, 2), sel->position() + ZPoint(20, 10) + ZPoint(4, 4));
    eq->selectNode(n);
    EXPECT_TRUE(sel->isVisible());
    EXPECT_FALSE(normal->isVisible());
}

TEST_F(EQControl, NodesWithoutAPlaceOnTheCurveHideTheirMarkers) {
    // The frequency axis is logarithmic, so 0 Hz has no column. The marker is still created, but
    // it stays hidden until the node has a place.
    EQNode* unset = addNode(EQNode::kBell, 0.0f, 6.0f);
    ASSERT_NE(unset->normalGraphic(), nullptr);
    EXPECT_FALSE(unset->normalGraphic()->isVisible()) << "frequency 0: no column";
    EQNode* placed = addNode(EQNode::kBell, 1000.0f, 6.0f);
    EXPECT_TRUE(placed->normalGraphic()->isVisible());
    // Graphs of one column or none have no frequency axis: markers hidden, nothing asserts.
    for (int width : {11, 10, 0}) {
        // With 5 pixels taken off on both sides, a control width of 11 leaves one column, and 10
        // or 0 leaves none. A single column has no distance to spread the frequencies over.
        eq->setSize(ZSize(width, 50));
        EXPECT_FALSE(placed->normalGraphic()->isVisible()) << width;
    }
    // Width 12 leaves two columns, the smallest graph with an axis, and the marker must come back
    // by the resize alone.
    eq->setSize(ZSize(12, 50));
    EXPECT_TRUE(placed->normalGraphic()->isVisible());
    // An unbounded boost keeps the marker's place finite.
    placed->setGainDb(-1e30f);
    eq->updateNodeGraphics();
    // A gain of this size, turned directly into a row, would be far outside the range of int. The
    // bound of 2097152 shows that the place is limited before the conversion.
    EXPECT_LT(std::abs(placed->normalGraphic()->y()), 1 << 21);
}

TEST_F(EQControl, LeftDragsMoveFrequencyAndGain) {
    EQNode* n = addNode(EQNode::kBell, 1000.0f, 0.0f);
    const ZPoint start = markerCentre(n);
    press(start);
    EXPECT_EQ(listener.names(), std::vector<std::string>{"selected 0"});
    EXPECT_EQ(eq->selectedNode(), n);
    // The last point is kept in control coordinates, so the control's offset of (10, 10) is taken
    // off the window point.
    EXPECT_EQ(eq->lastPoint(), start - ZPoint(10, 10));
    EXPECT_EQ(parentLog().size(), 1u) << "the press reaches the parent too";
    // Column 240 is the middle of the 480 steps, half way on the logarithmic axis: 20 * 1000^0.5,
    // about 632 Hz.
    const float f240 = 20.0f * std::pow(1000.0f, 0.5f);
    // Every step emits gain, then frequency, for the selected node; Q stays.
    struct LeftStep {
        const char* what;
        ZPoint to; // window point
        float gainDb, frequency;
        int column; // of the marker's centre
    };
    // Points outside the graph are first brought to its edge, then the gain is held within 12 dB.
    // Row 48 gives 24 - 48 / 2 = 0 dB; row 0 would give +24 and ends at +12; window point (0, 139)
    // is left of and below the graph and gives 20 Hz and -12 dB.
    const std::vector<LeftStep> steps = {
        {"to the top edge: +12, clamped from +24", {kLeft + 240, kTop}, 12.0f, f240, 240},
        {"to the middle row: 0 dB", {kLeft + 240, kTop + 48}, 0.0f, f240, 240},
        {"above the graph: clamped to row 0", {kLeft + 240, 0}, 12.0f, f240, 240},
        {"beyond the right edge: 20 kHz", {kLeft + 600, kTop + 48}, 0.0f, 20000.0f, 480},
        {"left of the graph: 20 Hz, below: -12", {0, 139}, -12.0f, 20.0f, 0},
        {"row of -6 dB", {kLeft, rowOfDb(-6.0f)}, -6.0f, 20.0f, 0},
    };
    for (const LeftStep& s : steps) {
        SCOPED_TRACE(s.what);
        listener.seen.clear();
        move(s.to);
        // Both signals are expected even if one value stays as it was: the second step changes the
        // gain and keeps column 240, yet "frequency 0" is emitted too.
        EXPECT_EQ(listener.names(), (std::vector<std::string>{"gain 0", "frequency 0"}));
        EXPECT_NEAR(n->gainDb(), s.gainDb, 1e-3f);
        EXPECT_NEAR(n->frequency(), s.frequency, s.frequency * 1e-5f);
        EXPECT_EQ(n->q(), 1.0f);
        ASSERT_FALSE(listener.seen.empty());
        EXPECT_NEAR(listener.seen.front().gainDb, s.gainDb, 1e-3f) << "receivers see the new value";
        EXPECT_EQ(markerCentre(n).x, kLeft + s.column);
    }
    EXPECT_EQ(eq->lastPoint(), start - ZPoint(10, 10)) << "left drags leave the last point";
    lift(ZPoint(kLeft, kTop));
}

TEST_F(EQControl, LeftDragSubtractsTheOtherBands) {
    addNode(EQNode::kBell, 1000.0f, 6.0f);
    EQNode* n = addNode(EQNode::kBell, 1000.0f, 0.0f);
    // The second marker lies over the first: the later one is hit.
    press(markerCentre(n));
    ASSERT_EQ(eq->selectedNode(), n);
    // 1 kHz lies at about 271.8 on the axis and is rounded to column 272, which reads back as
    // roughly 1002 Hz. Hence the tolerances below.
    const int column = static_cast<int>(std::lround(graph->xOfFreq(1000.0f)));
    move(ZPoint(kLeft + column, rowOfDb(6.0f)));
    EXPECT_NEAR(n->frequency(), 1000.0f, 5.0f);
    // The pointer gives the height of the whole curve, and the node gets what the other band
    // leaves. At +6 dB the first band already supplies 6, so 0 remains; at +12 dB the node's share
    // is 6.
    EXPECT_NEAR(n->gainDb(), 0.0f, 0.1f);
    move(ZPoint(kLeft + column, rowOfDb(12.0f)));
    EXPECT_NEAR(n->gainDb(), 6.0f, 0.1f);
}

TEST_F(EQControl, LeftDragKeepsASwitchedOffBandOff) {
    EQNode* n = addNode(EQNode::kBell, 1000.0f, 3.0f);
    press(markerCentre(n));
    ASSERT_EQ(eq->selectedNode(), n);
    // The node is switched off while it is selected and the button is down. The drag goes on
    // setting its values and emitting signals, but must not enable it or show its marker.
    n->setEnabled(false);
    eq->updateNodeGraphics();
    move(ZPoint(kLeft + 100, kTop + 10));
    EXPECT_FALSE(n->enabled());
    EXPECT_FALSE(n->normalGraphic()->isVisible());
    EXPECT_EQ(listener.names(), (std::vector<std::string>{"selected 0", "gain 0", "frequency 0"}));
    EXPECT_EQ(graph->response(1000.0f), 0.0f) << "a disabled band adds nothing";
}

TEST_F(EQControl, RightDragsChangeQ) {
    EQNode* shelf = addNode(EQNode::kHighShelf, 5000.0f, 6.0f, 0.8f);
    EQNode* bell = addNode(EQNode::kBell, 300.0f, -6.0f, 1.0f);
    const ZPoint b = markerCentre(bell);
    press(b, true);
    EXPECT_EQ(listener.names(), std::vector<std::string>{"selected 1"});
    // This differs from the left press, which is passed on to the parent after it has selected a
    // node.
    EXPECT_EQ(parentLog().size(), 0u) << "a right press on a marker stays with the control";
    // Right drags: the modifier keys held, the window point, the Q after it, the signals.
    struct QStep {
        const char* what;
        int mods;
        ZPoint to;
        float q;
        // Empty where the Q does not change, since a right drag emits just for a real change.
        std::vector<std::string> signals;
    };
    // A pixel down adds 0.1 to the Q, or 0.01 with Shift, counted from the previous point. Up 40
    // from 4.3 would give 0.3 and is held at 0.5. The last point moves on even while the value is
    // held, so 5 pixels down then give 1.0 at once, without first making up for the 20 pixels
    // above.
    const std::vector<QStep> bellSteps = {
        {"30 pixels down: +3", 0, {b.x, b.y + 30}, 4.0f, {"q 1"}},
        {"30 more with Shift: +0.3", kShift, {b.x, b.y + 60}, 4.3f, {"q 1"}},
        {"sideways only: no change", 0, {b.x + 20, b.y + 60}, 4.3f, {}},
        {"up 40: -4, held at 0.5", 0, {b.x, b.y + 20}, 0.5f, {"q 1"}},
        {"further up: held, nothing", 0, {b.x, b.y - 20}, 0.5f, {}},
        {"down 5: 1.0", 0, {b.x, b.y - 15}, 1.0f, {"q 1"}},
    };
    for (const QStep& s : bellSteps) {
        SCOPED_TRACE(s.what);
        listener.seen.clear();
        move(s.to, true, s.mods);
        EXPECT_EQ(listener.names(), s.signals);
        EXPECT_NEAR(bell->q(), s.q, 1e-4f);
        EXPECT_NEAR(bell->gainDb(), -6.0f, 1e-4f);
        EXPECT_EQ(bell->frequency(), 300.0f);
        EXPECT_EQ(eq->lastPoint(), s.to - ZPoint(10, 10));
    }
    lift(b, true);
    const ZPoint h = markerCentre(shelf);
    press(h, true);
    // A shelf has a lower upper limit than a bell: from 0.8 the first 10 pixels give 1.8, the next
    // 10 would give 2.8 and stop at 2. A further 30 pixels change nothing and emit nothing, and 10
    // back up give 1.0.
    const std::vector<QStep> shelfSteps = {
        {"+1: 1.8", 0, {h.x, h.y + 10}, 1.8f, {"q 0"}},
        {"+1: stops at 2", 0, {h.x, h.y + 20}, 2.0f, {"q 0"}},
        {"+3: stays at 2, no signal", 0, {h.x, h.y + 50}, 2.0f, {}},
        {"-1: 1.0", 0, {h.x, h.y + 40}, 1.0f, {"q 0"}},
    };
    for (const QStep& s : shelfSteps) {
        SCOPED_TRACE(s.what);
        listener.seen.clear();
        move(s.to, true, s.mods);
        EXPECT_EQ(listener.names(), s.signals);
        EXPECT_NEAR(shelf->q(), s.q, 1e-4f);
        EXPECT_NEAR(shelf->gainDb(), 6.0f, 1e-4f);
    }
    // The coefficients follow the new Q (a boosting high shelf: a1 = sqrt(1 / g) sqrt(2) / Q).
    EXPECT_NEAR(shelf->coefficients()[4], std::sqrt(1.0f / shelf->gain()) * std::sqrt(2.0f) / 1.0f, 1e-5f);
}

TEST_F(EQControl, PressesOffMarkersSelectNothingAndReachTheParent) {
    EQNode* n = addNode(EQNode::kBell, 1000.0f, 0.0f);
    // Graph point (20, 20) is well away from the node's marker, which lies on the 0 dB row 48 near
    // column 272.
    press(ZPoint(kLeft + 20, kTop + 20));
    EXPECT_EQ(eq->selectedNode(), nullptr);
    EXPECT_TRUE(listener.seen.empty());
    ASSERT_EQ(parentLog().size(), 1u);
    EXPECT_EQ(parentLog()[0].rfind("down ", 0), 0u);
    move(ZPoint(kLeft + 100, kTop + 10));
    lift(ZPoint(kLeft + 100, kTop + 10));
    EXPECT_EQ(n->frequency(), 1000.0f) << "a drag without a selected node does nothing";
    EXPECT_TRUE(listener.seen.empty());
    // On a marker a right press stays with the control; off the markers it has to reach the
    // parent.
    press(ZPoint(kLeft + 20, kTop + 20), true);
    EXPECT_EQ(parentLog().back().rfind("rdown ", 0), 0u);
    EXPECT_TRUE(listener.seen.empty());
    // Wheel steps and keys over the control change nothing and emit nothing.
    press(markerCentre(n));
    lift(markerCentre(n));
    // Clears the "selected" entry of the press above, so that the check below concerns the wheel
    // and the keys alone. The node stays selected, which is the case where they could have an
    // effect.
    listener.seen.clear();
    const float q = n->q();
    wheel(markerCentre(n), true);
    wheel(markerCentre(n), false);
    for (int code : {kKeyUp, kKeyDown, kKeyLeft, kKeyRight})
        key(code);
    EXPECT_TRUE(listener.seen.empty());
    EXPECT_EQ(n->q(), q);
    EXPECT_EQ(n->frequency(), 1000.0f);
    EXPECT_EQ(n->gainDb(), 0.0f);
    EXPECT_EQ(std::count_if(allParentLog.begin(), allParentLog.end(),
                            [](const std::string& s) { return s.rfind("parent wheel", 0) == 0; }),
              2)
        << "wheel steps pass to the parent";
}

TEST_F(EQControl, NarrowGraphsIgnoreDrags) {
    EQNode* n = addNode(EQNode::kBell, 1000.0f, 0.0f);
    press(markerCentre(n));
    ASSERT_EQ(eq->selectedNode(), n);
    // The node was selected at full size, so the drags below have something to act on. Graphs of
    // one column and of none must ignore them, or the column would be turned into a meaningless
    // frequency.
    for (int width : {11, 10}) {
        eq->setSize(ZSize(width, 60));
        listener.seen.clear();
        move(ZPoint(kLeft, kTop + 5));
        move(ZPoint(kLeft, kTop + 5), true);
        EXPECT_TRUE(listener.seen.empty()) << width;
        EXPECT_EQ(n->frequency(), 1000.0f);
    }
    // Now the width is ample but no row is left, so there is no gain to read from the pointer
    // either.
    eq->setSize(ZSize(491, 10));
    EXPECT_EQ(graph->height(), 0);
    move(ZPoint(kLeft, kTop));
    EXPECT_TRUE(listener.seen.empty());
}

TEST_F(EQControl, ProgrammaticChangesEmitNothing) {
    EQNode* n = addNode(EQNode::kBell, 1000.0f, 0.0f);
    eq->selectNode(n);
    eq->clampNodeQ(n);
    // setQ() stores the value as given; clampNodeQ() brings it into the range for the node's type,
    // which for a bell is 0.5 to 20.
    n->setQ(50.0f);
    eq->clampNodeQ(n);
    EXPECT_EQ(n->q(), 20.0f);
    n->setQ(0.1f);
    eq->clampNodeQ(n);
    EXPECT_EQ(n->q(), 0.5f);
    // Painting clears the areas marked so far, so that the list checked below holds what
    // updateNodeGraphics() adds. The rectangle includes its last pixel: 10 + 491 - 1 = 500 and 10
    // + 106 - 1 = 115.
    win->paintDirtyRects();
    eq->updateNodeGraphics();
    EXPECT_EQ(win->dirtyRects(), std::vector<ZRect>{ZRect(10, 10, 500, 115)}) << "the whole control";
    EXPECT_TRUE(listener.seen.empty());
}

TEST_F(EQControl, CloneHasNoSelectionNoConnectionsAndItsOwnMarkers) {
    EQNode* n = addNode(EQNode::kBell, 1000.0f, 6.0f);
    addNode(EQNode::kLowShelf, 80.0f, 3.0f);
    eq->selectNode(n);
    ZCtrlBase* copy = eq->clone();
    auto* c = dynamic_cast<ZCtrlEQ*>(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->selectedNode(), nullptr);
    ZGraphicEQ* g = c->eqGraphic();
    ASSERT_NE(g, graph);
    ASSERT_EQ(g->nodes().size(), 2u);
    EXPECT_EQ(c->graphics().childCount(), eq->graphics().childCount());
    for (std::size_t i = 0; i < 2; ++i) {
        // The copied nodes must refer to the markers in the copied tree. A pointer left to the
        // original's marker would fail the parent check and would move the wrong control's
        // graphics.
        ZGraphicBase* m = g->nodes()[i]->normalGraphic();
        ASSERT_NE(m, nullptr) << "each copied node has the copy of its marker";
        EXPECT_EQ(m->parentElement(), &c->graphics());
        EXPECT_EQ(m->position(), graph->nodes()[i]->normalGraphic()->position());
        EXPECT_TRUE(m->isVisible());
        EXPECT_EQ(c->nodeForGraphic(m), g->nodes()[i]);
    }
    // Had the copied nodes lost their markers, this call would make new ones and the child count
    // would grow.
    c->updateNodeGraphics();
    EXPECT_EQ(c->graphics().childCount(), eq->graphics().childCount()) << "no new markers";
    c->selectNode(g->nodes()[0]);
    EXPECT_TRUE(listener.seen.empty());
    // The clone has no parent, so the test holds its reference and must release it.
    copy->release();
}

TEST_F(EQControl, ReceiverMayReleaseTheControl) {
    EQNode* n = addNode(EQNode::kBell, 1000.0f, 0.0f);
    // A receiver that destroys the control in the middle of a drag. The gain signal comes first
    // and the frequency signal would follow, so the control has to notice that it is gone before
    // it goes on.
    struct Dropper {
        ZCtrlEQ* eq;
        static void onGain(void* c, void*) {
            auto* self = static_cast<Dropper*>(c);
            if (self->eq) {
                // The control is taken out of its parent, the pointer is cleared, and then the
                // reference is released. Clearing it before the release means that another call
                // finds null and does nothing.
                self->eq->parentElement()->takeChild(self->eq);
                ZCtrlEQ* dying = self->eq;
                self->eq = nullptr;
                dying->release();
            }
        }
    } dropper{eq};
    eq->gainChanged().connect(&dropper, &Dropper::onGain);
    press(markerCentre(n));
    // One move is enough. From here on eq and graph point to destroyed objects and must not be
    // used; TearDown reads just the listener's flag and the window.
    move(ZPoint(kLeft + 10, kTop + 10));
    EXPECT_EQ(dropper.eq, nullptr);
    EXPECT_EQ(parent->childCount(), 0u);
}

TEST(EQControlLayout, DefaultGraphicsAreMadeOnceTheLayoutIsRead) {
    // The layout's own graph comes after the attributes: it is the only one.
    auto* own = dynamic_cast<ZCtrlEQ*>(ZGUIObject::sClassFactory.create("ZCtrlEQ"));
    ASSERT_NE(own, nullptr);
    // The size is read before the child graph. If the default graph were made as soon as the size
    // is known, the control would end up with two children and eqGraphic() might return the wrong
    // one.
    ASSERT_TRUE(loadLayout(*own, "<ZCtrlEQ Name=\"eq\"><Size width=\"200\" height=\"80\"/>\n"
                                 "  <ZGraphicEQ Name=\"EQ\"><Position x=\"1\" y=\"2\"/><Size width=\"150\" "
                                 "height=\"70\"/></ZGraphicEQ>\n"
                                 "</ZCtrlEQ>\n"));
    ASSERT_EQ(own->graphics().childCount(), 1u);
    EXPECT_EQ(own->eqGraphic(), own->graphics().child(0));
    EXPECT_EQ(own->eqGraphic()->size(), ZSize(150, 70));
    own->release();
    // Without one the default graph is made when the control is loaded.
    auto* bare = dynamic_cast<ZCtrlEQ*>(ZGUIObject::sClassFactory.create("ZCtrlEQ"));
    ASSERT_NE(bare, nullptr);
    ASSERT_TRUE(loadLayout(*bare, "<ZCtrlEQ Name=\"eq\"><Size width=\"200\" height=\"80\"/></ZCtrlEQ>\n"));
    ASSERT_EQ(bare->graphics().childCount(), 1u);
    // The default graph follows the size from the layout, less the inset of 5 on both sides: 200 x
    // 80 gives 190 x 70.
    EXPECT_EQ(bare->eqGraphic()->size(), ZSize(190, 70));
    bare->release();
}

// The headless picture of a control with four bands and one selected, as a PPM for a look.
TEST_F(EQControl, Picture) {
    auto* selected = new ZGraphicCircle(nullptr, "TNodeSelected");
    selected->setSize(ZSize(9, 9));
    selected->setLineWidth(2);
    selected->setFillStyle(ZFSColor(0xFFFF4040u));
    selected->hide();
    // The template is added before the nodes so that they get a selected marker as well; it
    // differs from the normal one in size and colour.
    eq->graphics().appendChild(selected);
    // Child 0 is the background area made in SetUp, given a light colour here.
    parent->graphics().child(0)->setFillStyle(ZFSColor(0xFFC8D0D8u));
    addNode(EQNode::kLowShelf, 90.0f, 6.0f, 0.8f);
    EQNode* mid = addNode(EQNode::kBell, 700.0f, -8.0f, 2.0f);
    addNode(EQNode::kBell, 3000.0f, 5.0f, 4.0f);
    addNode(EQNode::kHighShelf, 9000.0f, -10.0f, 1.0f);
    press(markerCentre(mid));
    // Drags the selected band 30 columns to the right at the row of its own marker. The point is
    // worked out before the move is sent, so it uses the old place.
    move(ZPoint(markerCentre(mid).x + 30, markerCentre(mid).y));
    lift(markerCentre(mid));
    win->invalidateAll();
    win->paintDirtyRects();
    const CPBitmap* b = win->backBuffer().bitmap();
    ASSERT_EQ(b->width(), 520);
    // The curve is drawn in black on the light area; the selected marker in red.
    int dark = 0;
    for (int x = kLeft; x < kLeft + 481; ++x)
        for (int y = kTop; y < kTop + 96; ++y)
            dark += (b->pixel(x, y) & 0xFFFFFFu) == 0 ? 1 : 0;
    EXPECT_GT(dark, 400);
    // The file is written on request: without the variable the test ends after the pixel count,
    // and a file that cannot be opened is skipped without failing the test.
    if (const char* path = std::getenv("ONDEVAR_EQ_PICTURE")) {
        if (FILE* f = std::fopen(path, "wb")) {
            // The header of a binary PPM: width, height and the largest channel value, followed by
            // three bytes per pixel, row by row from the top.
            std::fprintf(f, "P6\n%d %d\n255\n", b->width(), b->height());
            for (int y = 0; y < b->height(); ++y)
                for (int x = 0; x < b->width(); ++x) {
                    const uint32_t p = b->pixel(x, y);
                    // The pixel holds red in bits 16 to 23, then green, then blue. The casts keep
                    // the low byte, which also drops the alpha.
                    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                                  static_cast<unsigned char>(p >> 8),
                                                  static_cast<unsigned char>(p)};
                    std::fwrite(rgb, 1, 3, f);
                }
            std::fclose(f);
        }
    }
}

} // namespace
