// The envelope editor on the headless backend with an injected clock: its default graphics and
// their places, scripted drags of every node through the window (segments, node places, signals
// and their order), clamping, overlapping nodes, controls without room for a line, copies and
// layouts.
#include "CPImage.h"
#include "ZControlTestSupport.h"
#include "ZCtrlADSR.h"
#include "ZFSColor.h"
#include "ZGUIClassFactory.h"
#include "ZGraphicPolyLine.h"
#include "ZGraphicTestSupport.h"
#include "ZWindowTestControls.h"
#include "ZWindowTestInput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kNodeNames[] = {"AttackNode", "DecayNode", "SustainNode", "ReleaseNode"};

// Which signal fired, by name, in order.
struct SignalLog {
    ZCtrlADSR* expected = nullptr;
    std::vector<std::string> names;
    bool wrongSender = false;
};

struct Receiver {
    SignalLog* log;
    const char* name;
};

void recordSignal(void* context, void* argument) {
    auto* r = static_cast<Receiver*>(context);
    if (*static_cast<ZCtrlBase**>(argument) != r->log->expected)
        r->log->wrongSender = true;
    r->log->names.push_back(r->name);
}

struct Connections {
    explicit Connections(ZCtrlADSR* c, SignalLog* log)
        : attack{log, "attack"}, decay{log, "decay"}, sustain{log, "sustain"}, release{log, "release"},
          changed{log, "changed"} {
        log->expected = c;
        c->attackChanged().connect(&attack, &recordSignal);
        c->decayChanged().connect(&decay, &recordSignal);
        c->sustainChanged().connect(&sustain, &recordSignal);
        c->releaseChanged().connect(&release, &recordSignal);
        c->changed().connect(&changed, &recordSignal);
    }
    Receiver attack, decay, sustain, release, changed;
};

ZGraphicBase* nodeOf(ZCtrlADSR* c, int i) {
    switch (i) {
    case 0:
        return c->attackNode();
    case 1:
        return c->decayNode();
    case 2:
        return c->sustainNode();
    default:
        return c->releaseNode();
    }
}

std::vector<ZPoint> nodePlaces(ZCtrlADSR* c) {
    std::vector<ZPoint> places;
    for (int i = 0; i < 4; ++i)
        places.push_back(nodeOf(c, i) ? nodeOf(c, i)->position() : ZPoint(-999, -999));
    return places;
}

// The four segments as x, y pairs in order attack, decay, sustain, release.
std::vector<float> segmentsOf(const ZCtrlADSR* c) {
    return {c->attackSegment().x,  c->attackSegment().y,  c->decaySegment().x,   c->decaySegment().y,
            c->sustainSegment().x, c->sustainSegment().y, c->releaseSegment().x, c->releaseSegment().y};
}

const std::vector<float> kDefaultSegments = {0.3f, 1.0f, 0.2f, 0.7f, 0.3f, 0.7f, 0.2f, 0.0f};
// The default nodes on a 110 x 60 control: 5 x 5 squares two pixels left of and above their
// points (35, 5), (55, 20), (85, 20) and (105, 55).
const std::vector<ZPoint> kDefaultPlaces = {ZPoint(33, 3), ZPoint(53, 18), ZPoint(83, 18), ZPoint(103, 53)};

// Each colour channel within 4 of rgb's (the fill scales by the source's brightness).
::testing::AssertionResult nearColour(uint32_t pixel, uint32_t rgb) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((rgb >> shift) & 0xFF);
        if (std::abs(a - b) > 4)
            return ::testing::AssertionFailure() << std::hex << pixel << " is not " << rgb;
    }
    return ::testing::AssertionSuccess();
}

void expectSegments(const ZCtrlADSR* c, const std::vector<float>& expected) {
    const std::vector<float> actual = segmentsOf(c);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << "value " << i;
}

class Envelope : public ::testing::Test {
protected:
    void SetUp() override {
        session = std::make_unique<HeadlessSession>();
        win = new RecordingWindow(&log);
        win->setSize(ZSize(200, 120));
        win->show();
        group = new RecordingControl(win, "G", &log);
        group->setPosition(ZPoint(4, 6));
        group->setSize(ZSize(190, 110));
        makeControl(ZSize(110, 60));
    }
    // A new control in place of the current one (which the window may still hold).
    void makeControl(const ZSize& size) {
        if (env) {
            group->takeChild(env);
            env->release();
        }
        env = new ZCtrlADSR(group, "env");
        env->setPosition(ZPoint(6, 4));
        env->setSize(size);
        connections = std::make_unique<Connections>(env, &signals);
        log.clear();
    }
    void paint() {
        win->invalidateAll();
        win->paintDirtyRects();
    }
    void TearDown() override {
        win->release();
        session.reset();
    }
    // Window coordinates of a point of the control (its origin is at 10, 10).
    static int wx(int localX) { return localX + 10; }
    static int wy(int localY) { return localY + 10; }
    void down(int lx, int ly) { win->onLButtonDown(mouse(kButtonLeft, wx(lx), wy(ly))); }
    void drag(int lx, int ly) { win->onMouseMove(mouse(kButtonLeft, wx(lx), wy(ly))); }
    void up(int lx, int ly) { win->onLButtonUp(mouse(0, wx(lx), wy(ly))); }
    std::vector<std::string> takeSignals() {
        std::vector<std::string> out;
        out.swap(signals.names);
        return out;
    }
    uint32_t pixelAt(int lx, int ly) {
        paint();
        return win->backBuffer().pixel(wx(lx), wy(ly));
    }

    std::unique_ptr<HeadlessSession> session;
    std::vector<std::string> log;
    SignalLog signals;
    std::unique_ptr<Connections> connections;
    RecordingWindow* win = nullptr;
    RecordingControl* group = nullptr;
    ZCtrlADSR* env = nullptr;
};

TEST_F(Envelope, BuildsTheLineAndFourNodesInChildOrder) {
    ZGraphicContainer& g = env->graphics();
    ASSERT_EQ(g.childCount(), 5u);
    ZGraphicBase* line = g.child(0);
    EXPECT_EQ(line->name(), "Line");
    EXPECT_TRUE(line->isKindOf("ZGraphicPolyLine"));
    EXPECT_EQ(line, env->lineGraphic());
    EXPECT_EQ(line->alignment().mode(), ZAlignment::kAlignHJustify | ZAlignment::kAlignVJustify);
    EXPECT_EQ(line->alignment().leftOffset(), 5.0f);
    EXPECT_EQ(line->alignment().bottomOffset(), 5.0f);
    EXPECT_TRUE(line->isSelectable());
    EXPECT_TRUE(line->isMouseSelectable());
    EXPECT_EQ(line->frame(), ZRect(5, 5, 104, 54));

    const uint32_t colours[] = {0xFFFFFF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF0000FFu};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kNodeNames[i]);
        ZGraphicBase* node = g.child(static_cast<std::size_t>(i) + 1);
        EXPECT_EQ(node->name(), kNodeNames[i]);
        EXPECT_EQ(node, nodeOf(env, i));
        EXPECT_TRUE(node->isKindOf("ZGraphicResizeBump"));
        EXPECT_EQ(node->image(), "#SolidRect");
        EXPECT_EQ(node->size(), ZSize(5, 5));
        ASSERT_TRUE(node->fillStyle()->isKindOf("ZFSColor"));
        const auto* fill = static_cast<ZFSColor*>(node->fillStyle());
        EXPECT_EQ(fill->colour(), colours[i]);
        EXPECT_EQ(fill->sourceIntensity(), 1.0f);
        EXPECT_EQ(fill->destIntensity(), 1.0f);
    }
    ASSERT_TRUE(line->fillStyle()->isKindOf("ZFSColor"));
    EXPECT_EQ(static_cast<ZFSColor*>(line->fillStyle())->colour(), 0xFF000000u);

    expectSegments(env, kDefaultSegments);
    EXPECT_EQ(nodePlaces(env), kDefaultPlaces);
    // The line's points in its own units, from the bottom-left corner.
    const std::vector<ZGraphicPolyLine::Point>& p = env->lineGraphic()->points();
    ASSERT_EQ(p.size(), 5u);
    const float expected[5][2] = {{0, 0}, {0.3f, 1}, {0.5f, 0.7f}, {0.8f, 0.7f}, {1, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(p[static_cast<std::size_t>(i)].x, expected[i][0], 1e-6) << i;
        EXPECT_NEAR(p[static_cast<std::size_t>(i)].y, expected[i][1], 1e-6) << i;
    }
    EXPECT_EQ(env->dragNode(), nullptr);
}

TEST_F(Envelope, DrawsNodesOverTheLine) {
    // The centre of each node shows its colour; the line runs from the bottom-left corner.
    EXPECT_TRUE(nearColour(pixelAt(35, 5), 0xFFFF00u));
    EXPECT_TRUE(nearColour(pixelAt(55, 20), 0x00FF00u));
    EXPECT_TRUE(nearColour(pixelAt(85, 20), 0x00FF00u));
    EXPECT_TRUE(nearColour(pixelAt(103, 53), 0x0000FFu));
    // Half-way along the attack segment (a line of slope 50 / 30): black coverage over the
    // window's background, unlike a point well away from every segment.
    const uint32_t onLine = pixelAt(20, 30);
    const uint32_t away = pixelAt(20, 50);
    EXPECT_NE(onLine, away);
    EXPECT_LT(onLine & 0xFFu, 0x80u);

    // A drag draws the line anew: the attack now rises from (5, 55) to (55, 30).
    down(35, 5);
    drag(55, 30);
    up(55, 30);
    EXPECT_LT(pixelAt(30, 42) & 0xFFu, 0x80u) << "on the new attack segment";
    EXPECT_EQ(pixelAt(20, 30), away) << "the old segment is gone";
    EXPECT_TRUE(nearColour(pixelAt(55, 30), 0xFFFF00u));
}

TEST_F(Envelope, DragsEachNodeFromItsPlace) {
    struct Case {
        const char* what;
        int node;       // the node pressed at its point
        int toX, toY;   // where the pointer goes, local
        std::vector<float> segments;
        std::vector<ZPoint> places;
        const char* signal;
    };
    const Case cases[] = {
        {"attack to the middle", 0, 55, 30, {0.5f, 0.5f, 0.2f, 0.7f, 0.3f, 0.7f, 0.2f, 0.0f},
         // The later nodes move 20 pixels right; the release point lies at x 125, off the control.
         {ZPoint(53, 28), ZPoint(73, 18), ZPoint(103, 18), ZPoint(123, 53)}, "attack"},
        // 0.7f - 0.3f in float sums back to a little under 0.7: the node a pixel short, the
        // later ones where they were plus 20 pixels.
        {"decay", 1, 75, 30, {0.3f, 1.0f, 0.4f, 0.5f, 0.3f, 0.7f, 0.2f, 0.0f},
         {ZPoint(33, 3), ZPoint(72, 28), ZPoint(103, 18), ZPoint(123, 53)}, "decay"},
        {"sustain below-left of the line: clamped, duration negative", 2, 2, 58,
         {0.3f, 1.0f, 0.2f, 0.7f, -0.5f, 0.0f, 0.2f, 0.0f},
         {ZPoint(33, 3), ZPoint(53, 18), ZPoint(3, 53), ZPoint(23, 53)}, "sustain"},
        {"release above-right of the line: clamped to the top-right corner", 3, 300, -40,
         {0.3f, 1.0f, 0.2f, 0.7f, 0.3f, 0.7f, 0.2f, 1.0f},
         {ZPoint(33, 3), ZPoint(53, 18), ZPoint(83, 18), ZPoint(103, 3)}, "release"},
        {"release left of the attack: the line runs back", 3, 15, 55,
         {0.3f, 1.0f, 0.2f, 0.7f, 0.3f, 0.7f, -0.7f, 0.0f},
         {ZPoint(33, 3), ZPoint(53, 18), ZPoint(83, 18), ZPoint(12, 53)}, "release"},
        {"attack on its own point: the values it had", 0, 35, 5, kDefaultSegments, kDefaultPlaces, "attack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeControl(ZSize(110, 60));

        const ZPoint at = kDefaultPlaces[static_cast<std::size_t>(c.node)] + ZPoint(2, 2);
        down(at.x, at.y);
        EXPECT_EQ(env->dragNode(), nodeOf(env, c.node));
        EXPECT_TRUE(takeSignals().empty()) << "a press changes nothing";
        drag(c.toX, c.toY);
        expectSegments(env, c.segments);
        EXPECT_EQ(nodePlaces(env), c.places);
        EXPECT_EQ(takeSignals(), (std::vector<std::string>{c.signal, "changed"}));
        up(c.toX, c.toY);
        EXPECT_EQ(env->dragNode(), nullptr);
        drag(c.toX + 3, c.toY + 3);
        EXPECT_TRUE(takeSignals().empty()) << "a move after the release does nothing";
        expectSegments(env, c.segments);
    }
    EXPECT_FALSE(signals.wrongSender);
}

TEST_F(Envelope, EveryHandledMoveEmitsTwoSignalsWithTheNodeFollowingThePointer) {
    down(55, 20);
    const int path[][2] = {{60, 20}, {60, 30}, {70, 40}, {70, 40}};
    std::vector<std::string> expected;
    for (const auto& p : path) {
        drag(p[0], p[1]);
        expected.push_back("decay");
        expected.push_back("changed");
        // The node's centre on the pointer, but for float rounding of the fractions.
        const ZPoint centre = env->decayNode()->position() + ZPoint(2, 2);
        EXPECT_LE(std::abs(centre.x - p[0]), 1) << p[0];
        EXPECT_LE(std::abs(centre.y - p[1]), 1) << p[1];
    }
    EXPECT_EQ(takeSignals(), expected) << "a move to the same place still counts";
    EXPECT_NEAR(env->decaySegment().x, 0.65f - 0.3f, 1e-6);
    EXPECT_NEAR(env->decaySegment().y, 0.3f, 1e-6);
}

TEST_F(Envelope, PressesOffTheNodesDragNothing) {
    struct Case {
        const char* what;
        int x, y;
    };
    const Case cases[] = {
        {"on the line, away from the nodes", 20, 40},
        {"on the margin around the line (the container)", 2, 2},
        {"between two nodes", 70, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        down(c.x, c.y);
        ASSERT_NE(env->dragNode(), nullptr);
        for (int i = 0; i < 4; ++i)
            EXPECT_NE(env->dragNode(), nodeOf(env, i));
        drag(c.x + 10, c.y + 5);
        drag(c.x - 10, c.y - 5);
        up(c.x, c.y);
        EXPECT_TRUE(takeSignals().empty());
        expectSegments(env, kDefaultSegments);
        EXPECT_EQ(nodePlaces(env), kDefaultPlaces);
    }
}

TEST_F(Envelope, OverlappingNodesGiveTheLaterOne) {
    // The sustain node dragged onto the decay node's point: a sustain of no duration.
    down(85, 20);
    drag(55, 20);
    up(55, 20);
    expectSegments(env, {0.3f, 1.0f, 0.2f, 0.7f, 0.0f, 0.7f, 0.2f, 0.0f});
    EXPECT_EQ(env->sustainNode()->position(), env->decayNode()->position());
    takeSignals();
    down(55, 20);
    EXPECT_EQ(env->dragNode(), env->sustainNode());
    drag(60, 30);
    EXPECT_EQ(takeSignals(), (std::vector<std::string>{"sustain", "changed"}));
    EXPECT_NEAR(env->decaySegment().x, 0.2f, 1e-6) << "the decay below stays";
}

TEST_F(Envelope, OtherInputPassesToTheParent) {
    down(35, 5);
    up(35, 5);
    win->onRButtonDown(mouse(kButtonRight, wx(35), wy(5)));
    win->onMouseMove(mouse(0, wx(36), wy(6)));
    win->onMouseWheel(mouse(0, wx(36), wy(6), 2));
    const std::vector<std::string> expected = {
        "G down 45 15 41 9 1", // the press, in the parent's coordinates; the release is kept
        "G rdown 45 15 41 9 2",
        "G wheel 2",
    };
    // The parent's button, move and wheel records (not its hover and focus records).
    const std::vector<std::string> passed = {"G down ", "G up ", "G rdown ", "G rup ", "G move ", "G wheel "};
    std::vector<std::string> got;
    for (const std::string& line : log)
        for (const std::string& prefix : passed)
            if (line.rfind(prefix, 0) == 0)
                got.push_back(line);
    EXPECT_EQ(got, expected);
    expectSegments(env, kDefaultSegments);
    EXPECT_TRUE(takeSignals().empty());
}

TEST_F(Envelope, ControlsWithoutRoomForALineIgnoreDrags) {
    struct Case {
        int w, h;
        bool handled;
    };
    // The line is inset by 5 on every side: it has no extent at 10 pixels or less.
    const Case cases[] = {{0, 0, false}, {4, 60, false}, {10, 60, false}, {110, 10, false},
                          {110, 8, false}, {11, 11, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        makeControl(ZSize(c.w, c.h));
        expectSegments(env, kDefaultSegments);
        ZGraphicBase* node = env->attackNode();
        ASSERT_NE(node, nullptr);
        // Pressed straight on the attack node wherever it lies now.
        const ZPoint at = node->position() + ZPoint(2, 2);
        down(at.x, at.y);
        drag(at.x + 7, at.y + 3);
        drag(at.x - 30, at.y + 50);
        up(at.x, at.y);
        if (c.handled) {
            // A 1 x 1 line: every node lies within a pixel of it and the release node, the
            // last child, is the one hit; the pointer clamped to the line's bottom-left corner.
            EXPECT_EQ(takeSignals(), (std::vector<std::string>{"release", "changed", "release", "changed"}));
            expectSegments(env, {0.3f, 1.0f, 0.2f, 0.7f, 0.3f, 0.7f, -0.8f, 0.0f});
        } else {
            EXPECT_TRUE(takeSignals().empty());
            expectSegments(env, kDefaultSegments);
        }
    }
}

// A receiver that drops the last reference to the control while it emits.
void releaseControl(void* context, void*) {
    auto** held = static_cast<ZCtrlADSR**>(context);
    if (*held)
        (*held)->release();
    *held = nullptr;
}

TEST(ZCtrlADSRAlone, SurvivesAReceiverThatReleasesIt) {
    auto* env = new ZCtrlADSR();
    env->setSize(ZSize(110, 60));
    ZCtrlADSR* held = env;
    int changes = 0;
    env->attackChanged().connect(&held, &releaseControl);
    env->changed().connect(&changes, [](void* c, void*) { ++*static_cast<int*>(c); });
    ZMouseEvent press(kButtonLeft, 35, 5);
    env->mouseDown(press);
    ZMouseEvent move(kButtonLeft, 55, 30);
    env->mouseMove(move);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(changes, 1) << "changed still follows the node's own signal";
}

TEST_F(Envelope, CopiesTakeSegmentsGraphicsAndTipButNoConnections) {
    env->toolTip().setText("Envelope");
    down(35, 5);
    drag(55, 30);
    takeSignals();
    ZCtrlBase* copy = env->clone();
    ASSERT_TRUE(copy->isKindOf("ZCtrlADSR"));
    auto* c = static_cast<ZCtrlADSR*>(copy);
    expectSegments(c, segmentsOf(env));
    EXPECT_EQ(c->toolTip().text(), "Envelope");
    EXPECT_EQ(c->dragNode(), nullptr) << "the source's drag is its own";
    ASSERT_EQ(c->graphics().childCount(), 5u) << "the copied graphics, none made twice";
    EXPECT_EQ(nodePlaces(c), nodePlaces(env));
    EXPECT_NE(c->attackNode(), env->attackNode());
    EXPECT_EQ(c->attackChanged().connectionCount(), 0);
    EXPECT_EQ(c->changed().connectionCount(), 0);
    ZMouseEvent press(kButtonLeft, 55, 30);
    c->mouseDown(press);
    ZMouseEvent move(kButtonLeft, 60, 30);
    c->mouseMove(move);
    EXPECT_TRUE(takeSignals().empty());
    EXPECT_NEAR(c->attackSegment().x, 0.55f, 1e-6);
    EXPECT_NEAR(env->attackSegment().x, 0.5f, 1e-6);
    copy->release();
}

TEST(ZCtrlADSRFactory, CreatesByName) {
    std::unique_ptr<ZGUIObject> made(ZGUIObject::sClassFactory.create("ZCtrlADSR"));
    ASSERT_NE(made, nullptr);
    auto* env = dynamic_cast<ZCtrlADSR*>(made.get());
    ASSERT_NE(env, nullptr);
    EXPECT_STREQ(env->className(), "ZCtrlADSR");
    EXPECT_TRUE(env->name().empty());
    EXPECT_EQ(env->parentElement(), nullptr);
    EXPECT_EQ(env->graphics().childCount(), 5u);
}

TEST_F(Envelope, ALayoutWithoutGraphicsGetsTheDefaultsPlacedOnTheReadSize) {
    const std::string doc = "<RecordingWindow><ZCtrlADSR Name=\"loaded\"><Position x=\"10\" y=\"10\"/>"
                            "<Size width=\"110\" height=\"60\"/></ZCtrlADSR></RecordingWindow>";
    ASSERT_TRUE(loadLayout(*win, doc));
    auto* loaded = static_cast<ZCtrlADSR*>(win->findChild("loaded", "ZCtrlADSR"));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->graphics().childCount(), 5u);
    EXPECT_EQ(loaded->lineGraphic()->frame(), ZRect(5, 5, 104, 54));
    EXPECT_EQ(nodePlaces(loaded), kDefaultPlaces);
}

TEST_F(Envelope, LayoutGraphicsAreUsedAndOnlyMissingNodesMade) {
    const std::string doc = "<RecordingWindow><ZCtrlADSR Name=\"loaded\"><Size width=\"110\" height=\"60\"/>\n"
                            "  <ZGraphicPolyLine Name=\"Line\"><Position x=\"10\" y=\"10\"/>"
                            "<Size width=\"50\" height=\"40\"/><ZFSColor R=\"255\"/></ZGraphicPolyLine>\n"
                            "  <ZGraphicRect Name=\"DecayNode\"><Size width=\"7\" height=\"7\"/></ZGraphicRect>\n"
                            "</ZCtrlADSR></RecordingWindow>";
    ASSERT_TRUE(loadLayout(*win, doc));
    auto* loaded = static_cast<ZCtrlADSR*>(win->findChild("loaded", "ZCtrlADSR"));
    ASSERT_NE(loaded, nullptr);
    std::vector<std::string> names;
    for (ZGraphicBase* child : loaded->graphics().children())
        names.push_back(child->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Line", "DecayNode", "AttackNode", "SustainNode", "ReleaseNode"}));
    EXPECT_EQ(loaded->lineGraphic()->frame(), ZRect(10, 10, 59, 49));
    EXPECT_TRUE(loaded->decayNode()->isKindOf("ZGraphicRect"));
    // Points on the layout's 50 x 40 line: attack (25, 10), decay (35, 22), release (60, 50).
    EXPECT_EQ(loaded->attackNode()->position(), ZPoint(23, 8));
    EXPECT_EQ(loaded->decayNode()->position(), ZPoint(32, 19));
    EXPECT_EQ(loaded->releaseNode()->position(), ZPoint(58, 48));
}

} // namespace
