// Periodic millisecond timers that emit a signal, pumped from the GUI thread.
#pragma once

#include <cstdint>

#include "CPSignal.h"

// A periodic timer. There is no system message loop to deliver ticks, so the GUI thread's pump
// calls CPOSTimer::fireDueTimers() (from every editor and effect idle call); a timer whose period
// has passed ticks once, late ticks being coalesced. Ticks run on the pumping thread.
class CPOSTimer {
public:
    CPOSTimer() = default;
    CPOSTimer(const CPOSTimer&) = delete;
    CPOSTimer& operator=(const CPOSTimer&) = delete;
    virtual void onTimer() = 0;
    // Does not stop the timer (the subclass does).
    virtual ~CPOSTimer();

    // false when already running (the period is not changed).
    bool start(unsigned milliseconds);
    void stop();
    bool isRunning() const { return _running; }
    unsigned id() const { return _id; }
    unsigned period() const { return _period; }

    // Calls onTimer of the running timer with this id; unknown ids are ignored.
    static void timerProc(unsigned id);
    // Ticks every running timer whose time has come, once each.
    static void fireDueTimers();
    // Milliseconds until the next tick is due (0 when one is due, -1 when no timer runs).
    static long long millisecondsToNextTick();
    // The timer with this id, null when none runs.
    static CPOSTimer* find(unsigned id);
    static int runningCount();

    // The millisecond clock of all timers (millisecondClock by default; null restores it).
    typedef std::uint64_t (*Clock)();
    static void setClock(Clock clock);
    // That clock's time now: the tick source of the timers and of every idle call's clock.
    static std::uint64_t clockNow();

private:
    unsigned _id = 0;
    bool _running = false;
    unsigned _period = 0;
    std::uint64_t _due = 0;
};

// A timer whose ticks emit its signal with the timer as argument.
class CPTimer : public CPOSTimer {
public:
    CPTimer() = default;
    ~CPTimer() override;
    void onTimer() override;

    CPSignal& signal() { return _signal; }

private:
    CPSignal _signal;
};
