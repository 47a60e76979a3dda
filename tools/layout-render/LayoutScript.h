#pragma once

#include <string>
#include <vector>

class ZWindow;

// One scripted step: an input event (a name and up to three numbers), or a change of an element
// named by a path ("~PageEdit/~Group/~FileText": each step found below the one before, the last
// one a control or a graphic of it; a step is NAME, NAME:CLASS or :CLASS for the first control of
// that class).
struct LayoutScriptStep {
    // Input: move down up rdown rup dblclick rdblclick wheel key wait killfocus.
    // Elements: page PATH (shows that page of its page group), show PATH, hide PATH,
    // value PATH NUMBER (a button's state, a button group's chosen button, a knob's or
    // fader's value), text PATH WORDS...,
    // folder PATH FOLDER (the folder a file list shows; relative to the working folder).
    std::string action;
    int values[3] = {0, 0, 0};
    std::string path;
    double number = 0;
    std::string text;
};

// Parses one step a line ('#' as a word of its own starts a comment, so that names such as
// "#Text" stay names; blank lines are skipped); false with a message naming the line for an
// unknown action or a wrong count of numbers or words.
bool parseLayoutScript(const std::string& text, std::vector<LayoutScriptStep>& steps, std::string& error);

// Hands the steps to the window as OS input or element changes; "wait" advances the timers'
// clock. False with a message when a path names no element or not one of the kind the step needs.
bool runLayoutScript(ZWindow& window, const std::vector<LayoutScriptStep>& steps, std::string& error);

// The clock that the timers see while a script runs (milliseconds; starts at 0).
void advanceScriptClock(unsigned long long milliseconds);
void useScriptClock();
