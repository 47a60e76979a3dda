#include "CPTimer.h"

#include <map>
#include <vector>

#include "CPClock.h"

namespace {
// The running timers by id; a plain map used on the GUI thread only.
std::map<unsigned, CPOSTimer*>& timerMap() {
    static std::map<unsigned, CPOSTimer*> map;
    return map;
}

unsigned nextId = 1;
CPOSTimer::Clock clock = nullptr;

std::uint64_t now() {
    return clock ? clock() : millisecondClock();
}
} // namespace

CPOSTimer::~CPOSTimer() = default;

bool CPOSTimer::start(unsigned milliseconds) {
    if (_running)
        return false;
    // Ids are never 0 and never reused while a timer with the same id runs.
    do {
        _id = nextId++;
        if (nextId == 0)
            nextId = 1;
    } while (_id == 0 || timerMap().count(_id));
    _period = milliseconds;
    _due = now() + milliseconds;
    timerMap()[_id] = this;
    _running = true;
    return true;
}

void CPOSTimer::stop() {
    if (!_running)
        return;
    _running = false;
    timerMap().erase(_id);
    _id = 0;
}

void CPOSTimer::timerProc(unsigned id) {
    CPOSTimer* timer = find(id);
    if (timer)
        timer->onTimer();
}

CPOSTimer* CPOSTimer::find(unsigned id) {
    auto it = timerMap().find(id);
    return it == timerMap().end() ? nullptr : it->second;
}

int CPOSTimer::runningCount() {
    return static_cast<int>(timerMap().size());
}

void CPOSTimer::fireDueTimers() {
    std::uint64_t t = now();
    // Ids first: a tick may start, stop or destroy timers; each id is looked up again.
    std::vector<unsigned> due;
    for (const auto& entry : timerMap())
        if (entry.second->_due <= t)
            due.push_back(entry.first);
    for (unsigned id : due) {
        CPOSTimer* timer = find(id);
        if (!timer || timer->_due > t)
            continue;
        // One tick however late: the next one is a full period from now.
        timer->_due = t + timer->_period;
        timerProc(id);
    }
}

long long CPOSTimer::millisecondsToNextTick() {
    if (timerMap().empty())
        return -1;
    std::uint64_t t = now();
    std::uint64_t next = UINT64_MAX;
    for (const auto& entry : timerMap())
        if (entry.second->_due < next)
            next = entry.second->_due;
    return next <= t ? 0 : static_cast<long long>(next - t);
}

void CPOSTimer::setClock(Clock c) {
    clock = c;
}

std::uint64_t CPOSTimer::clockNow() {
    return now();
}

CPTimer::~CPTimer() {
    stop();
}

void CPTimer::onTimer() {
    _signal.emit(this);
}
