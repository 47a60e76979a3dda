#pragma once

#include <string>
#include <vector>

class ZWindow;

// One scripted input event: a name and up to three numbers.
struct LayoutScriptStep {
    std::string action; // move down up rdown rup dblclick rdblclick wheel key wait killfocus
    int values[3] = {0, 0, 0};
};

// Parses one step a line ('#' starts a comment, blank lines are skipped); false with a message
// naming the line for an unknown action or a wrong count of numbers.
bool parseLayoutScript(const std::string& text, std::vector<LayoutScriptStep>& steps, std::string& error);

// Hands the steps to the window as OS input; "wait" advances the timers' clock.
void runLayoutScript(ZWindow& window, const std::vector<LayoutScriptStep>& steps);

// The clock that the timers see while a script runs (milliseconds; starts at 0).
void advanceScriptClock(unsigned long long milliseconds);
void useScriptClock();
