// The envelope control on the headless backend: its layout for the values, drags of its three
// handles with the parameter values (38-42) its signals report, the display setters, copies and
// layouts, and its drawing written to a PNG.
#include "CPBitmap.h"
#include "CPImage.h"
#include "OROEnvelope.h"
#include "PngWriter.h"
#include "ZFSColor.h"
#include "ZGraphicGroup.h"
#include "ZGraphicPolyLine.h"
#include "ZGraphicResizeBump.h"
#include "ZGraphicTestSupport.h"
#include "ZWindow.h"
#include "ZWindowTestInput.h"
#include "os/CPOSBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// What the editor makes of the signals: the parameter and the value each one reports.
struct Reports {
    // Lines stay in the order of emission, which the drag tests compare as well as the values.
    std::vector<std::string> lines;

    // Registers this object's address with each signal, so it must stay in place for as long as
    // the envelope may emit. The fixture keeps it as a member and releases the window in TearDown,
    // before members are destroyed.
    void connect(OROEnvelope* e) {
        e->attackTimeChanged().connect(this, &Reports::attackTime);
        e->attackSlopeChanged().connect(this, &Reports::attackSlope);
        e->decayTimeChanged().connect(this, &Reports::decayTime);
        e->decaySlopeChanged().connect(this, &Reports::decaySlope);
        e->lengthChanged().connect(this, &Reports::length);
        e->envelopeChanged().connect(this, &Reports::changed);
    }
    // The signals pass the address of a ZCtrlBase pointer, so the argument is dereferenced once
    // before the cast down to the envelope.
    static OROEnvelope* from(void* argument) {
        return static_cast<OROEnvelope*>(*static_cast<ZCtrlBase**>(argument));
    }
    void add(int index, float value) {
        char line[32];
        std::snprintf(line, sizeof line, "%d %.4f", index, static_cast<double>(value));
        lines.push_back(line);
    }
    // The slots read the value from the envelope while the signal is being delivered, so a report
    // is right only if the envelope stores a value before it emits.
    static void attackTime(void* c, void* a) { static_cast<Reports*>(c)->add(38, from(a)->attackTime()); }
    static void attackSlope(void* c, void* a) { static_cast<Reports*>(c)->add(39, from(a)->attackSlope()); }
    static void decayTime(void* c, void* a) { static_cast<Reports*>(c)->add(40, from(a)->decayTime()); }
    static void decaySlope(void* c, void* a) { static_cast<Reports*>(c)->add(41, from(a)->decaySlope()); }
    static void length(void* c, void* a) { static_cast<Reports*>(c)->add(42, from(a)->length()); }
    static void changed(void* c, void*) { static_cast<Reports*>(c)->lines.push_back("changed"); }
    // Hands over the lines and leaves the list empty, so each call answers only for what happened
    // since the last.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
};

ZPoint centreOf(ZGraphicBase* g) {
    // Integer division: a handle 5 wide has its centre 2 pixels from its left edge.
    return ZPoint(g->x() + g->width() / 2, g->y() + g->height() / 2);
}

class Envelope : public ::testing::Test {
protected:
    void SetUp() override {
        cposSetBackendPreference("headless");
        win = new ZWindow(nullptr, "win");
        win->setSize(ZSize(230, 130));
        win->show();
        // The control takes a margin of 5 pixels on each side for its line, which is why 210 x 110
        // leaves 200 x 100.
        env = new OROEnvelope(win, "~ADSR");
        env->setPosition(ZPoint(kLeft, kTop));
        env->setSize(ZSize(210, 110)); // the line: 200 x 100 at (5, 5)
        reports.connect(env);
    }
    void TearDown() override {
        win->release();
        cposSetBackendPreference(nullptr);
    }
    // The control's position in the window. The input helpers below add it, so tests can work in
    // the envelope's own coordinates.
    static constexpr int kLeft = 10;
    static constexpr int kTop = 10;
    // Input at points of the envelope.
    void down(ZPoint p) { win->onLButtonDown(mouse(kButtonLeft, p.x + kLeft, p.y + kTop)); }
    void drag(int x, int y) { win->onMouseMove(mouse(kButtonLeft, x + kLeft, y + kTop)); }
    // The state after a release holds no button, hence 0.
    void up(int x, int y) { win->onLButtonUp(mouse(0, x + kLeft, y + kTop)); }
    void rdown(ZPoint p) { win->onRButtonDown(mouse(kButtonRight, p.x + kLeft, p.y + kTop)); }
    void rdrag(int x, int y) { win->onMouseMove(mouse(kButtonRight, x + kLeft, y + kTop)); }
    void rup(int x, int y) { win->onRButtonUp(mouse(0, x + kLeft, y + kTop)); }
    // The local x of a position p (0..1) on the line.
    static int lineX(float p) { return 5 + static_cast<int>(std::lround(p * 200)); }

    ZWindow* win = nullptr;
    OROEnvelope* env = nullptr;
    Reports reports;
};

TEST_F(Envelope, DefaultsPlaceTheHandlesAndDrawTheCurve) {
    ZGraphicPolyLine* line = env->line();
    ASSERT_NE(line, nullptr);
    // Rectangles include their last pixel: 200 pixels from 5 end at 204.
    EXPECT_EQ(line->frame(), ZRect(5, 5, 204, 104));
    EXPECT_FALSE(line->isSelectable());
    for (ZGraphicBase* node : {env->attackNode(), env->releaseNode(), env->lengthNode()}) {
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->size(), ZSize(5, 5));
        EXPECT_STREQ(node->className(), "ZGraphicResizeBump");
        ASSERT_NE(node->fillStyle(), nullptr);
        EXPECT_EQ(static_cast<ZFSColor*>(node->fillStyle())->colour(), 0xFF202080u);
    }
    // Attack and decay times are fractions of the length, not of the line. With length 0.8, attack
    // 0.3 and decay 0.5, the peak is at 0.8 x 0.3 x 200 = 48 pixels, the hold ends at 0.8 x 0.5 x
    // 200 = 80 and the curve ends at 160.
    EXPECT_EQ(centreOf(env->attackNode()), ZPoint(5 + 48, 5)) << "attack peak on the top edge";
    EXPECT_EQ(centreOf(env->releaseNode()), ZPoint(5 + 80, 5));
    EXPECT_EQ(centreOf(env->lengthNode()), ZPoint(5 + 160, 105)) << "the end on the bottom edge";

    // 48 attack steps and 80 decay steps: start, 47 rising points, peak, hold end, 79 falling
    // points, end.
    const auto& points = line->points();
    // The sum follows the order of the points, so index 48 is the peak, 49 the end of the hold and
    // 50 the first falling point. The number of points depends on the pixel width of the ramps.
    ASSERT_EQ(points.size(), 1u + 47 + 1 + 1 + 79 + 1);
    EXPECT_FLOAT_EQ(points.front().x, 0.0f);
    EXPECT_FLOAT_EQ(points.front().y, 0.0f);
    EXPECT_NEAR(points[48].x, 0.24, 1e-6);
    // Line points run from 0 to 1 with y upwards, so 1 is the top edge, although pixel rows count
    // downwards.
    EXPECT_FLOAT_EQ(points[48].y, 1.0f);
    EXPECT_NEAR(points[49].x, 0.4, 1e-6);
    EXPECT_NEAR(points.back().x, 0.8, 1e-6);
    EXPECT_FLOAT_EQ(points.back().y, 0.0f);
    // Slope 0.5 is a straight ramp: each point on the line from (0, 0) to the peak.
    for (int i = 1; i < 48; ++i) {
        EXPECT_NEAR(points[static_cast<size_t>(i)].x, i / 200.0, 1e-6);
        EXPECT_NEAR(points[static_cast<size_t>(i)].y, i / 48.0, 1e-6);
    }
}

// The exponent is 16^(0.5 - slope): slope 0 gives 4, 0.5 gives 1, a straight ramp, and 1 gives
// 0.25. Attack and decay use the same rule.
TEST_F(Envelope, SlopesBendTheRampsWithPowersOfSixteen) {
    env->setAttackSlope(0.0f); // exponent 4
    env->setDecaySlope(1.0f);  // exponent 0.25
    const auto& points = env->line()->points();
    for (int i = 1; i < 48; ++i)
        EXPECT_NEAR(points[static_cast<size_t>(i)].y, std::pow(i / 48.0, 4.0), 1e-5);
    // The decay runs from j = 79 down to 1 over 80 steps, ending at the length.
    for (int j = 79, at = 50; j >= 1; --j, ++at) {
        // Starts at index 50, just after the hold. There j is 79, so x is 0.8 - 79/200 = 0.405 and
        // y is (79/80)^0.25, about 0.997; the last falling point is at index 128.
        EXPECT_NEAR(points[static_cast<size_t>(at)].x, 0.8 - j / 200.0, 1e-5);
        EXPECT_NEAR(points[static_cast<size_t>(at)].y, std::pow(j / 80.0, 0.25), 1e-5);
    }
}

TEST_F(Envelope, ReversedTheCurveRisesFromTheRight) {
    env->setReversed(true);
    // Mirrored, the end lies 160 pixels from the right edge, so 200 - 160 = 40 from the left, and
    // the peak at 200 - 48 = 152. The tolerance of 1 allows for rounding to whole pixels.
    EXPECT_NEAR(centreOf(env->lengthNode()).x, 5 + 40, 1) << "the end 40 pixels from the left edge";
    EXPECT_NEAR(centreOf(env->attackNode()).x, 5 + 152, 1);
    const auto& points = env->line()->points();
    EXPECT_FLOAT_EQ(points.front().x, 1.0f);
    EXPECT_NEAR(points.back().x, 0.2, 1e-6);
    // Dragging follows the mirrored axis: the length node moved to 30 pixels from the right.
    down(centreOf(env->lengthNode()));
    // The line's right edge is at 5 + 200 = 205, so this point gives a length of 30/200 = 0.15.
    drag(205 - 30, 105);
    EXPECT_NEAR(env->length(), 0.15f, 1e-6);
    up(0, 0);
}

TEST_F(Envelope, LeftDragsReportTheirParameters) {
    struct Script {
        const char* name;
        float length;
        const char* node;
        int toX; // local x of the move
        std::vector<std::string> reports;
        float attack, decay, len;
    };
    // Positions become times by dividing by the length: 0.2 / 0.8 = 0.25 and 0.1 / 0.8 = 0.125.
    // Attack may not pass decay, so the dragged handle pushes or pulls the other. A handle dragged
    // beyond the end sets the length first: at 0.9 the length becomes 0.9, so attack and decay are
    // both 0.9 / 0.9 = 1. With length 0 there is nothing to divide by, and the drag reports
    // nothing at all. Reports must come in exactly this order, with "changed" last.
    const Script scripts[] = {
        {"attack beyond the length takes the length and pushes the decay",
         0.8f,
         "AttackNode",
         lineX(0.9f),
         {"42 0.9000", "40 1.0000", "38 1.0000", "changed"},
         1.0f,
         1.0f,
         0.9f},
        {"attack inside the hold",
         0.8f,
         "AttackNode",
         lineX(0.2f),
         {"38 0.2500", "changed"},
         0.25f,
         0.5f,
         0.8f},
        {"release left of the attack peak pulls the attack down",
         0.8f,
         "ReleaseNode",
         lineX(0.1f),
         {"38 0.1250", "40 0.1250", "changed"},
         0.125f,
         0.125f,
         0.8f},
        {"release beyond the length",
         0.8f,
         "ReleaseNode",
         lineX(1.0f),
         {"42 1.0000", "40 1.0000", "changed"},
         0.3f,
         1.0f,
         1.0f},
        {"length, clamped to the line", 0.8f, "LengthNode", 400, {"42 1.0000", "changed"}, 0.3f, 0.5f, 1.0f},
        {"length to the left edge", 0.8f, "LengthNode", -50, {"42 0.0000", "changed"}, 0.3f, 0.5f, 0.0f},
        {"attack with no length changes nothing", 0.0f, "AttackNode", lineX(0.5f), {}, 0.3f, 0.5f, 0.0f},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        // Each script starts from the same values, since the one before has moved them.
        env->setAttackTime(0.3f);
        env->setDecayTime(0.5f);
        env->setLength(s.length);
        // With no length every handle sits at the left edge; the attack node is reached alone.
        env->releaseNode()->setVisible(s.length > 0.0f);
        // Drops reports left from earlier steps, so the comparison below sees this drag alone.
        reports.take();
        ZGraphicBase* node = env->graphics().findChildByName(s.node);
        down(centreOf(node));
        EXPECT_EQ(env->dragNode(), node);
        // The height of 50 is far from the handles' edges, yet no slope is reported: a left drag
        // uses only the horizontal position.
        drag(s.toX, 50);
        EXPECT_EQ(reports.take(), s.reports);
        EXPECT_FLOAT_EQ(env->attackTime(), s.attack);
        EXPECT_FLOAT_EQ(env->decayTime(), s.decay);
        EXPECT_FLOAT_EQ(env->length(), s.len);
        up(s.toX, 50);
        EXPECT_EQ(env->dragNode(), nullptr);
        // The move still claims a held left button, so only the cleared drag node can stop it.
        drag(s.toX + 10, 50);
        EXPECT_TRUE(reports.take().empty()) << "nothing is dragged after the release";
        // Shown again for the next script, which may need to press this handle.
        env->releaseNode()->setVisible(true);
    }
}

TEST_F(Envelope, RightDragsChangeTheSlopesAndReportEvenWhenClamped) {
    rdown(centreOf(env->lengthNode()));
    ASSERT_EQ(env->dragNode(), env->lengthNode());
    const int y = centreOf(env->lengthNode()).y;
    // One pixel changes a slope by 0.01 and down lowers it: 0.5 - 10 x 0.01 = 0.4. The length
    // handle bends the decay, since it has no slope of its own.
    rdrag(165, y + 10); // 10 pixels down
    EXPECT_EQ(reports.take(), (std::vector<std::string>{"41 0.4000", "changed"}));
    rdrag(165, y + 70);
    rdrag(165, y + 80);
    // Both moves end below 0 and clamp there; the second changes no value but is still reported.
    EXPECT_EQ(reports.take(), (std::vector<std::string>{"41 0.0000", "changed", "41 0.0000", "changed"}));
    rup(165, y + 80);

    rdown(centreOf(env->attackNode()));
    // The attack handle sits at y 5, so -15 is 20 pixels up and the slope rises from 0.5 to 0.7.
    // Moves may leave the control while the button is held.
    rdrag(53, -15); // 20 pixels up
    EXPECT_EQ(reports.take(), (std::vector<std::string>{"39 0.7000", "changed"}));
    rup(53, -15);
    // Either button's release ends a drag.
    rdown(centreOf(env->releaseNode()));
    // A left release ends a drag begun with the right button. No move came between, so the decay
    // slope keeps the 0 of the earlier drag.
    up(0, 0);
    EXPECT_EQ(env->dragNode(), nullptr);
    EXPECT_FLOAT_EQ(env->decaySlope(), 0.0f);
}

TEST_F(Envelope, PressesBesideTheHandlesDragNothing) {
    // Well away from the handles, whose centres are at x 53, 85 and 165 on the top and bottom
    // edges.
    down(ZPoint(120, 60));
    EXPECT_EQ(env->dragNode(), nullptr);
    drag(150, 60);
    EXPECT_TRUE(reports.take().empty());
    up(150, 60);
}

TEST_F(Envelope, AnEnvelopeNarrowerThanItsHandlesIgnoresLeftDrags) {
    // With 10 pixels of margin, the line is narrower than the 5-pixel handles, so there is no room
    // to turn a position into a value.
    for (int width : {10, 12, 14}) {
        SCOPED_TRACE(width);
        env->setSize(ZSize(width, 110)); // the line is 0, 2 and 4 pixels wide
        ASSERT_LT(env->line()->width(), env->attackNode()->width());
        for (ZGraphicBase* node : {env->lengthNode(), env->releaseNode()}) {
            down(centreOf(node));
            // The drag itself does begin, so what follows tests the move and not a missed press.
            // The release handle lies almost on top of the attack handle here and is still the one
            // picked.
            ASSERT_EQ(env->dragNode(), node);
            drag(3, 50);
            up(3, 50);
        }
        EXPECT_TRUE(reports.take().empty());
        // The envelope is not reset between widths, so a change at any of them would show here.
        EXPECT_FLOAT_EQ(env->length(), 0.8f);
        EXPECT_FLOAT_EQ(env->decayTime(), 0.5f);
    }
}

TEST_F(Envelope, SettersOnlyShowAndRedrawOnlyOnAChange) {
    // Painting empties the list of dirty rectangles, so whatever appears later comes from the
    // setters.
    win->paintDirtyRects();
    ASSERT_TRUE(win->dirtyRects().empty());
    const std::vector<ZPoint> before = {centreOf(env->attackNode()), centreOf(env->releaseNode())};
    env->setAttackTime(0.3f);
    env->setDecayTime(0.5f);
    env->setLength(0.8f);
    env->setAttackSlope(0.5f);
    env->setDecaySlope(0.5f);
    env->setReversed(false);
    EXPECT_TRUE(win->dirtyRects().empty()) << "unchanged values";

    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int index;
        float value;
        float attack, slope, decay, decaySlope, length;
    };
    // Rows build on each other: each lists all five values after its own change and those before
    // it. Values above 1 clamp to 1, as 2.0 does for the decay slope, and NaN reads as 0. The
    // first row puts the attack past the decay, which a drag would not allow but a shown value
    // may.
    const Case cases[] = {
        {38, 0.6f, 0.6f, 0.5f, 0.5f, 0.5f, 0.8f}, {40, 0.4f, 0.6f, 0.5f, 0.4f, 0.5f, 0.8f},
        {39, 0.1f, 0.6f, 0.1f, 0.4f, 0.5f, 0.8f}, {41, 2.0f, 0.6f, 0.1f, 0.4f, 1.0f, 0.8f},
        {42, kNaN, 0.6f, 0.1f, 0.4f, 1.0f, 0.0f}, {42, 0.5f, 0.6f, 0.1f, 0.4f, 1.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_TRUE(env->showParameter(c.index, c.value));
        EXPECT_FLOAT_EQ(env->attackTime(), c.attack);
        EXPECT_FLOAT_EQ(env->attackSlope(), c.slope);
        EXPECT_FLOAT_EQ(env->decayTime(), c.decay) << "showing the attack leaves the decay as it is";
        EXPECT_FLOAT_EQ(env->decaySlope(), c.decaySlope);
        EXPECT_FLOAT_EQ(env->length(), c.length);
        // A change repaints the whole control: 210 x 110 from (10, 10), with the last pixel
        // included.
        EXPECT_EQ(win->dirtyRects(), (std::vector<ZRect>{ZRect(kLeft, kTop, kLeft + 209, kTop + 109)}));
        // Clears the list, so the next row has to mark the control dirty again by itself.
        win->paintDirtyRects();
    }
    // 37 and 43 are the neighbours just outside the envelope's parameters 38 to 42.
    EXPECT_FALSE(env->showParameter(37, 0.5f));
    EXPECT_FALSE(env->showParameter(43, 0.5f));
    EXPECT_TRUE(reports.take().empty()) << "the setters emit nothing";
    // An attack beyond the decay: the hold ends at the attack peak and the release node is there.
    EXPECT_EQ(centreOf(env->releaseNode()), centreOf(env->attackNode()));
    // The peak has moved from 48 to 0.5 x 0.6 x 200 = 60 pixels into the line.
    EXPECT_NE(before[0], centreOf(env->attackNode()));
}

TEST_F(Envelope, ACopyKeepsTheValuesButNotTheConnections) {
    env->setAttackTime(0.2f);
    env->setReversed(true);
    // The copy is made in the middle of a drag, to show that the held handle does not carry over.
    down(centreOf(env->attackNode()));
    auto* copy = static_cast<OROEnvelope*>(env->clone());
    up(0, 0);
    EXPECT_FLOAT_EQ(copy->attackTime(), 0.2f);
    EXPECT_TRUE(copy->reversed());
    EXPECT_EQ(copy->dragNode(), nullptr);
    // With the connections copied, edits of the copy would be reported as edits of the original.
    EXPECT_EQ(copy->attackTimeChanged().connectionCount(), 0);
    EXPECT_EQ(copy->envelopeChanged().connectionCount(), 0);
    ASSERT_NE(copy->attackNode(), nullptr);
    // The copy needs handles of its own; shared ones would move with both envelopes.
    EXPECT_NE(copy->attackNode(), env->attackNode());
    // The copy was put in no window, so the test releases it.
    copy->release();
}

TEST(EnvelopeLayout, HandlesFromTheLayoutAreUsedAndOnlyMissingOnesMade) {
    cposSetBackendPreference("headless");
    // Has no window around it, so the test releases it at the end and passes mouse events to it
    // directly, in its own coordinates.
    auto* env = new OROEnvelope();
    // The layout names two of the three handles, one as a group and one as a resize bump, both 21
    // pixels wide instead of the usual 5. The length handle is left out on purpose.
    ASSERT_TRUE(loadLayout(*env,
                           "<OROEnvelope Name=\"~ADSR\">\n"
                           "<Size width=\"110\" height=\"60\"/>\n"
                           "<ZGraphicGroup Name=\"AttackNode\">\n"
                           "<Size width=\"21\" height=\"21\"/>\n"
                           "<ZGraphicRect Name=\"Face\"><Size width=\"21\" height=\"21\"/></ZGraphicRect>\n"
                           "</ZGraphicGroup>\n"
                           "<ZGraphicResizeBump Name=\"ReleaseNode\" Image=\"#SolidRect\">\n"
                           "<Size width=\"21\" height=\"21\"/>\n"
                           "</ZGraphicResizeBump>\n"
                           "</OROEnvelope>\n"));
    int attacks = 0, releases = 0;
    for (ZGraphicBase* g : env->graphics().children()) {
        // Adds 1 for each match, so a second handle made beside the one from the layout would give
        // 2.
        attacks += g->name() == "AttackNode";
        releases += g->name() == "ReleaseNode";
    }
    EXPECT_EQ(attacks, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_STREQ(env->attackNode()->className(), "ZGraphicGroup");
    EXPECT_EQ(env->attackNode()->size(), ZSize(21, 21));
    ASSERT_NE(env->lengthNode(), nullptr) << "made after the layout was read";
    EXPECT_EQ(env->lengthNode()->size(), ZSize(5, 5));
    ASSERT_NE(env->line(), nullptr);
    // 110 x 60 less the margins is a line of 100 x 50, from 5 to 104 and from 5 to 54.
    EXPECT_EQ(env->line()->frame(), ZRect(5, 5, 104, 54));
    // Centred on the attack peak: 100 x 0.8 x 0.3 = 24 pixels into the line, on its top edge.
    EXPECT_EQ(env->attackNode()->position(), ZPoint(5 + 24 - 10, 5 - 10));
    // A press on the image inside a handle group drags the group.
    ZMouseEvent press(kButtonLeft, 5 + 24, 5 + 3);
    env->mouseDown(press);
    EXPECT_EQ(env->dragNode(), env->attackNode());
    env->mouseUp(press);
    EXPECT_EQ(env->dragNode(), nullptr);
    env->release();
    cposSetBackendPreference(nullptr);
}

// Paints the window and writes it as a PNG beside the test's build tree; answers the pixels.
const CPBitmap* paintToPng(ZWindow* win, const std::string& name) {
    // Marks the whole window dirty, so the picture holds everything and not just the latest
    // change.
    win->invalidateRect(ZRect(0, 0, win->width() - 1, win->height() - 1));
    win->paintDirtyRects();
    // The bitmap belongs to the window's back buffer: callers must not free it, and a later paint
    // changes what it shows.
    const CPBitmap* b = win->backBuffer().bitmap();
    const std::string path = std::string(ONDEVAR_BINARY_DIR) + "/tests/editor/" + name;
    EXPECT_TRUE(writePng(path, b->pixels(), b->width(), b->height())) << path;
    return b;
}

TEST_F(Envelope, DrawsTheCurveAndTheHandles) {
    auto* background = new ZGraphicResizeBump(nullptr, "Background");
    background->setImage("#SolidRect");
    ZFSColor grey(0xFFE8E8E0u);
    background->setFillStyle(grey);
    // Justified both ways, the background takes the size of its parent. It is appended after the
    // window was sized, so the realign below is called by hand.
    background->alignment().setMode(ZAlignment::kAlignHJustify | ZAlignment::kAlignVJustify);
    // Behind the envelope: the window's own graphics are painted first.
    win->graphics().appendChild(background);
    background->realign(&win->graphics());
    // Slope 0.2 gives an exponent of about 2.30 and 0.7 about 0.57, so both ramps are visibly
    // curved in the picture.
    env->setAttackSlope(0.2f);
    env->setDecaySlope(0.7f);

    const CPBitmap* b = paintToPng(win, "Envelope.png");
    ASSERT_EQ(b->width(), 230);
    // Looks only at the lowest colour byte; the background's is 0xE0, well above the limit of
    // 0x60.
    const auto dark = [b](int x, int y) { return (b->pixel(x, y) & 0xFFu) < 0x60u; };
    const ZPoint attack = centreOf(env->attackNode());
    EXPECT_TRUE(dark(attack.x + kLeft, attack.y + kTop)) << "the attack handle";
    // The decay passes x 120 at about y 33, so this point lies under the curve and shows that the
    // area below it is not filled.
    EXPECT_FALSE(dark(kLeft + 120, kTop + 60)) << "below the hold, above nothing";
    // The curve ends at x 165, so at 190 only the background is left.
    EXPECT_FALSE(dark(kLeft + 190, kTop + 20)) << "beyond the length";
    // The hold runs along the top edge between the attack peak and the decay start.
    EXPECT_TRUE(dark(kLeft + 70, kTop + 5));

    env->setReversed(true);
    // The mirrored picture is written for viewing; only the success of writing it is checked.
    paintToPng(win, "EnvelopeReversed.png");
}

} // namespace
