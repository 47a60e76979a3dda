#include "LayoutScript.h"

#include "CPTimer.h"
#include "CPWidget.h"
#include "ZWindow.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace {

std::uint64_t gScriptNow = 0;
std::uint64_t scriptClock() {
    return gScriptNow;
}

constexpr int kMaxWaitMs = 600000;

struct ActionShape {
    const char* name;
    int numbers;
};
const ActionShape kActions[] = {
    {"move", -1}, {"down", 2}, {"up", 2}, {"rdown", 2}, {"rup", 2}, {"dblclick", 2}, {"rdblclick", 2},
    {"wheel", 3}, {"key", 1}, {"wait", 1}, {"killfocus", 0},
};

bool parseNumber(const std::string& word, int& out) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 0);
    if (errno != 0 || end == word.c_str() || *end != '\0' || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

CPMouseEvent mouse(int buttons, int x, int y, int wheel = 0) {
    CPMouseEvent e;
    e.buttons = buttons;
    e.x = x;
    e.y = y;
    e.wheelSteps = wheel;
    return e;
}

} // namespace

void useScriptClock() {
    gScriptNow = 0;
    CPOSTimer::setClock(&scriptClock);
}

void advanceScriptClock(unsigned long long milliseconds) {
    // One millisecond at a time, so that a timer started by a tick sees the time of that tick.
    CPOSTimer::fireDueTimers();
    for (unsigned long long i = 0; i < milliseconds; ++i) {
        ++gScriptNow;
        CPOSTimer::fireDueTimers();
    }
}

bool parseLayoutScript(const std::string& text, std::vector<LayoutScriptStep>& steps, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string w; words >> w;)
            parts.push_back(w);
        if (parts.empty())
            continue;
        const ActionShape* shape = nullptr;
        for (const ActionShape& a : kActions)
            if (parts[0] == a.name)
                shape = &a;
        const int count = static_cast<int>(parts.size()) - 1;
        const bool countOk = shape && (shape->numbers < 0 ? count == 2 || count == 3 : count == shape->numbers);
        LayoutScriptStep step;
        step.action = parts[0];
        bool ok = countOk;
        for (int i = 0; ok && i < count; ++i)
            ok = parseNumber(parts[static_cast<std::size_t>(i) + 1], step.values[i]);
        if (ok && step.action == "wait" && (step.values[0] < 0 || step.values[0] > kMaxWaitMs))
            ok = false;
        if (!ok) {
            error = "line " + std::to_string(number) + ": cannot read \"" + parts[0] + "\" with " +
                    std::to_string(count) + " numbers";
            return false;
        }
        steps.push_back(step);
    }
    return true;
}

void runLayoutScript(ZWindow& window, const std::vector<LayoutScriptStep>& steps) {
    for (const LayoutScriptStep& s : steps) {
        const int x = s.values[0];
        const int y = s.values[1];
        if (s.action == "move")
            window.onMouseMove(mouse(s.values[2], x, y));
        else if (s.action == "down")
            window.onLButtonDown(mouse(kButtonLeft, x, y));
        else if (s.action == "up")
            window.onLButtonUp(mouse(0, x, y));
        else if (s.action == "rdown")
            window.onRButtonDown(mouse(kButtonRight, x, y));
        else if (s.action == "rup")
            window.onRButtonUp(mouse(0, x, y));
        else if (s.action == "dblclick")
            window.onLButtonDblClk(mouse(kButtonLeft, x, y));
        else if (s.action == "rdblclick")
            window.onRButtonDblClk(mouse(kButtonRight, x, y));
        else if (s.action == "wheel")
            window.onMouseWheel(mouse(0, x, y, s.values[2]));
        else if (s.action == "key") {
            CPKeyEvent k;
            k.key = s.values[0];
            window.onKeyDown(k);
        } else if (s.action == "wait")
            advanceScriptClock(static_cast<unsigned long long>(s.values[0]));
        else if (s.action == "killfocus")
            window.onKillFocus();
    }
}
