/*
 * Tests the timers against a clock that is moved by hand, so periods and lateness can be checked
 * to the millisecond without waiting. The fixture installs the fake clock before each test and
 * takes it out afterwards. Its advance method moves the shared time and then fires what is due,
 * which reaches Ticks::onTick through the timer's signal. Ticks notes the sender of each tick and
 * can stop a timer from inside the handler.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CPTimer.h"

namespace {
// Kept outside the fixture because the clock is a plain function that gets no context. SetUp puts
// it back to 1000 for each test.
std::uint64_t fakeNow = 0;
std::uint64_t fakeClock() {
    return fakeNow;
}

struct Ticks {
    std::vector<CPTimer*> from;
    // When set, this timer is stopped inside the handler, after the tick has been recorded.
    CPTimer* stopOnTick = nullptr;
    static void onTick(void* context, void* argument) {
        Ticks* t = static_cast<Ticks*>(context);
        t->from.push_back(static_cast<CPTimer*>(argument));
        if (t->stopOnTick)
            t->stopOnTick->stop();
    }
};

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakeNow = 1000;
        CPOSTimer::setClock(fakeClock);
    }
    void TearDown() override { CPOSTimer::setClock(nullptr); }
    // One call is one pump, however far the time jumps.
    void advance(std::uint64_t ms) {
        fakeNow += ms;
        CPOSTimer::fireDueTimers();
    }
};
} // namespace

TEST_F(TimerTest, StartTwiceThenRestartWithNewPeriod) {
    CPTimer timer;
    Ticks ticks;
    timer.signal().connect(&ticks, Ticks::onTick);
    EXPECT_TRUE(timer.start(100));
    // A running timer refuses a second start and keeps its first period.
    EXPECT_FALSE(timer.start(10));
    EXPECT_EQ(timer.period(), 100u);
    advance(99);
    EXPECT_TRUE(ticks.from.empty());
    advance(1);
    EXPECT_EQ(ticks.from, std::vector<CPTimer*>{&timer});
    timer.stop();
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.id(), 0u);
    advance(500);
    EXPECT_EQ(ticks.from.size(), 1u);
    EXPECT_TRUE(timer.start(50));
    advance(50);
    EXPECT_EQ(ticks.from.size(), 2u);
}

TEST_F(TimerTest, LateTicksAreCoalesced) {
    CPTimer timer;
    Ticks ticks;
    timer.signal().connect(&ticks, Ticks::onTick);
    timer.start(10);
    // A hundred periods pass in one jump, yet one tick comes. The next one is counted from the
    // late tick, so it is a full 10 ms away.
    advance(1000);
    EXPECT_EQ(ticks.from.size(), 1u);
    EXPECT_EQ(CPOSTimer::millisecondsToNextTick(), 10);
}

TEST_F(TimerTest, DestroyedTimerLeavesTheMap) {
    unsigned id = 0;
    Ticks ticks;
    {
        CPTimer timer;
        timer.signal().connect(&ticks, Ticks::onTick);
        timer.start(10);
        id = timer.id();
        EXPECT_EQ(CPOSTimer::find(id), &timer);
    }
    EXPECT_EQ(CPOSTimer::find(id), nullptr);
    EXPECT_EQ(CPOSTimer::runningCount(), 0);
    CPOSTimer::timerProc(id); // a stale id is dropped
    advance(100);
    EXPECT_TRUE(ticks.from.empty());
    // With no timer running there is no next tick, which is reported as -1 and not as 0, "due
    // now".
    EXPECT_EQ(CPOSTimer::millisecondsToNextTick(), -1);
}

TEST_F(TimerTest, TimersTickIndependently) {
    CPTimer fast, slow;
    Ticks fastTicks, slowTicks;
    fast.signal().connect(&fastTicks, Ticks::onTick);
    slow.signal().connect(&slowTicks, Ticks::onTick);
    fast.start(10);
    slow.start(25);
    EXPECT_NE(fast.id(), slow.id());
    // Ten steps of 5 ms reach 50: fast is due at 10, 20, 30, 40 and 50, slow at 25 and 50.
    for (int i = 0; i < 10; ++i)
        advance(5);
    EXPECT_EQ(fastTicks.from.size(), 5u);
    EXPECT_EQ(slowTicks.from.size(), 2u);
    for (CPTimer* t : fastTicks.from)
        EXPECT_EQ(t, &fast);
    for (CPTimer* t : slowTicks.from)
        EXPECT_EQ(t, &slow);
}

TEST_F(TimerTest, TickHandlerMayStopAnotherDueTimer) {
    CPTimer first, second;
    Ticks a, b;
    first.signal().connect(&a, Ticks::onTick);
    second.signal().connect(&b, Ticks::onTick);
    first.start(10);
    second.start(10);
    // Both timers are due in the same pump. The test relies on first, started earlier, being fired
    // before second.
    a.stopOnTick = &second;
    advance(10);
    EXPECT_EQ(a.from.size(), 1u);
    EXPECT_TRUE(b.from.empty()) << "a timer stopped by an earlier tick of the same pump does not tick";
}

TEST_F(TimerTest, TickHandlerMayStopItsOwnTimer) {
    CPTimer timer;
    Ticks ticks;
    ticks.stopOnTick = &timer;
    timer.signal().connect(&ticks, Ticks::onTick);
    timer.start(10);
    advance(10);
    advance(10);
    EXPECT_EQ(ticks.from.size(), 1u);
    EXPECT_FALSE(timer.isRunning());
}
