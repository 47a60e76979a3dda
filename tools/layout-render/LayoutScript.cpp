/*
 * Turns a text script into steps and plays them on a window, with a clock that moves when the
 * script says so. parseLayoutScript cuts comments, splits a line into words, looks the first one
 * up in kActions and lets readOperands fill a LayoutScriptStep; a bad line stops it with a
 * message. runLayoutScript then turns input steps into window events and passes the rest to
 * applyToElement, which walks the path to a control or graphic. The time lives in gScriptNow,
 * which the timers read through scriptClock once useScriptClock has installed it, so that call has
 * to come before a "wait" can drive them.
 */
#include "LayoutScript.h"

#include "CPTimer.h"
#include "CPWidget.h"
#include "ZCtrlButton.h"
#include "ZCtrlButtonGroup.h"
#include "ZCtrlFader.h"
#include "ZCtrlFileList.h"
#include "ZCtrlPageGroup.h"
#include "ZCtrlPoti.h"
#include "ZCtrlTextEdit.h"
#include "ZGraphicText.h"
#include "ZWindow.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

// Milliseconds of script time. It is a global because the timers take a plain function,
// scriptClock, which can carry no state of its own.
std::uint64_t gScriptNow = 0;
std::uint64_t scriptClock() {
    return gScriptNow;
}

// Ten minutes. advanceScriptClock does one round of timers per millisecond, so this also bounds
// the rounds a single "wait" can cost.
constexpr int kMaxWaitMs = 600000;

// Base 0 lets strtol read the prefixes of C: "27" and "0x1B" both give 27, while "010" is octal
// and gives 8. The whole word has to be used up, so "12px" fails, and out stays untouched on
// failure.
bool parseNumber(const std::string& word, int& out) {
    // strtol sets errno on overflow but does not clear it, so an old error would otherwise look
    // like a failure here.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 0);
    if (errno != 0 || end == word.c_str() || *end != '\0' || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

// What follows an action's name: a count of whole numbers (-1: two or three), or a path with
// nothing, one number or words after it.
enum class Operands { Numbers, Path, PathNumber, PathText };

// The numbers field counts for Operands::Numbers alone; the other kinds have their word count
// fixed in readOperands.
struct ActionShape {
    const char* name;
    int numbers;
    Operands operands;
};
// The parser accepts a name listed here and nothing else. A new entry also needs a branch in
// runLayoutScript or applyToElement, since a name unknown to both ends there as a step that
// changes nothing and fails.
const ActionShape kActions[] = {
    {"move", -1, Operands::Numbers},     {"down", 2, Operands::Numbers},   {"up", 2, Operands::Numbers},
    {"rdown", 2, Operands::Numbers},     {"rup", 2, Operands::Numbers},    {"dblclick", 2, Operands::Numbers},
    {"rdblclick", 2, Operands::Numbers}, {"wheel", 3, Operands::Numbers},  {"key", 1, Operands::Numbers},
    {"wait", 1, Operands::Numbers},      {"killfocus", 0, Operands::Numbers}, {"page", 0, Operands::Path},
    {"show", 0, Operands::Path},         {"hide", 0, Operands::Path},      {"value", 0, Operands::PathNumber},
    {"text", 0, Operands::PathText},     {"folder", 0, Operands::PathText},
};

bool parseReal(const std::string& word, double& out) {
    errno = 0;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    // NaN is the one value not equal to itself, so the last test refuses the word "nan", which
    // strtod would accept.
    return errno == 0 && end != word.c_str() && *end == '\0' && out == out;
}

// The words after the path, as written (one space between words).
std::string joinFrom(const std::vector<std::string>& parts, std::size_t first) {
    std::string text;
    for (std::size_t i = first; i < parts.size(); ++i)
        text += (i > first ? " " : "") + parts[i];
    return text;
}

// Fills the fields of step that the action uses and leaves the others at their defaults. parts[0]
// is the action itself, so "down 10 20" has a count of 2 and puts 10 and 20 into values[0] and
// values[1].
bool readOperands(const ActionShape& shape, const std::vector<std::string>& parts, LayoutScriptStep& step) {
    const std::size_t count = parts.size() - 1;
    switch (shape.operands) {
    case Operands::Numbers: {
        // The variable count is for "move": with two numbers values[2] stays 0, which later means
        // that no button is held.
        if (shape.numbers < 0 ? count != 2 && count != 3 : count != static_cast<std::size_t>(shape.numbers))
            return false;
        for (std::size_t i = 0; i < count; ++i)
            if (!parseNumber(parts[i + 1], step.values[i]))
                return false;
        return step.action != "wait" || (step.values[0] >= 0 && step.values[0] <= kMaxWaitMs);
    }
    case Operands::Path:
        step.path = count == 1 ? parts[1] : "";
        return count == 1;
    case Operands::PathNumber:
        step.path = count == 2 ? parts[1] : "";
        return count == 2 && parseReal(parts[2], step.number);
    case Operands::PathText:
        // The text may be missing: "text ~Name" is valid and sets an empty text.
        step.path = count >= 1 ? parts[1] : "";
        step.text = joinFrom(parts, 2);
        return count >= 1;
    }
    return false;
}

// The control below in that a path step names: "NAME", "NAME:CLASS" or ":CLASS" (the first of
// that class), found breadth first.
ZCtrlBase* findStep(ZCtrlBase& in, const std::string& step) {
    // The first colon splits the step: "~Knob:ZCtrlPoti" asks for that name and class,
    // ":ZCtrlPoti" has an empty name and asks for the class alone.
    const std::size_t colon = step.find(':');
    if (colon == std::string::npos)
        return in.findChildByName(step);
    const std::string name = step.substr(0, colon);
    const std::string cls = step.substr(colon + 1);
    return name.empty() ? in.findChildOfClass(cls.c_str()) : in.findChild(name, cls.c_str());
}

// The control that holds the path's last step (returned in last), each step found below the one
// before.
ZCtrlBase* parentOf(ZCtrlBase& root, const std::string& path, std::string& last) {
    // For "~A/~B/#C" the loop finds ~A below root, then ~B below ~A, and leaves "#C" in last for
    // the caller. A path without a slash returns root with the whole path in last. When a step is
    // not found the result is null, and last is then of no use.
    ZCtrlBase* at = &root;
    std::size_t start = 0;
    std::size_t slash = path.find('/');
    while (at && slash != std::string::npos) {
        at = findStep(*at, path.substr(start, slash - start));
        start = slash + 1;
        slash = path.find('/', start);
    }
    last = path.substr(start);
    return at;
}

bool applyToElement(ZWindow& window, const LayoutScriptStep& s, std::string& error) {
    std::string last;
    ZCtrlBase* parent = parentOf(window, s.path, last);
    ZCtrlBase* control = parent ? findStep(*parent, last) : nullptr;
    // A graphic is looked up only when no control answers to the last step, so a control wins over
    // a graphic of the same name.
    ZGraphicBase* graphic = parent && !control ? parent->findGraphic(last) : nullptr;
    if (!control && !graphic) {
        error = s.action + " " + s.path + ": no such element";
        return false;
    }
    bool done = false;
    if (s.action == "show" || s.action == "hide") {
        // The cast gives both branches of the conditional the common base type; without it the two
        // pointer types would not match.
        ZGUIBase* element = control ? static_cast<ZGUIBase*>(control) : graphic;
        element->setVisible(s.action == "show");
        done = true;
    } else if (s.action == "page") {
        // A page is found through its parent, so the path names the page itself and not the group.
        // An element whose parent is no page group keeps index -1 and fails below.
        auto* group = control ? dynamic_cast<ZCtrlPageGroup*>(control->parent()) : nullptr;
        const int index = group ? group->indexOfPage(control) : -1;
        if (index >= 0)
            group->setPage(index);
        done = index >= 0;
    } else if (s.action == "value") {
        // The comma expression sets the value and then yields true for done. With a graphic,
        // control is null, the casts give null as well, and the step is reported as failed.
        // Buttons and groups take the number cut to a whole one: 1.9 becomes 1.
        if (auto* button = dynamic_cast<ZCtrlButton*>(control))
            done = (button->setValue(static_cast<int>(s.number)), true);
        else if (auto* buttons = dynamic_cast<ZCtrlButtonGroup*>(control))
            done = (buttons->setValue(static_cast<int>(s.number)), true);
        else if (auto* knob = dynamic_cast<ZCtrlPoti*>(control))
            done = (knob->setValue(static_cast<float>(s.number)), true);
        else if (auto* fader = dynamic_cast<ZCtrlFader*>(control))
            done = (fader->setValue(static_cast<float>(s.number)), true);
    } else if (s.action == "folder") {
        if (auto* list = dynamic_cast<ZCtrlFileList*>(control)) {
            // A relative folder is taken from the working folder; the list needs it whole.
            std::error_code failed;
            const std::string folder = std::filesystem::absolute(s.text, failed).string() + "/";
            list->setFolder(folder);
            done = !failed;
        }
    } else if (s.action == "text") {
        if (auto* edit = dynamic_cast<ZCtrlTextEdit*>(control))
            done = (edit->setText(s.text), true);
        else if (auto* text = dynamic_cast<ZGraphicText*>(graphic)) {
            // Sized to the text and placed again, as its alignment in the control asks.
            text->setTextAndSize(s.text);
            if (ZCtrlBase* owner = text->findOwnerControl())
                owner->realignSubtree();
            done = true;
        }
    }
    if (!done)
        error = s.action + " " + s.path + ": not an element this step changes";
    return done;
}


// The buttons are those held once the event has happened: a press passes its own button, a release
// passes 0.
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

// Where the line's comment starts: a '#' at the start of a word that is followed by a blank or
// ends the line ("# note", "4 #"); a '#' inside a word or before a name ("~Knob/#Text") is text.
std::size_t commentStart(const std::string& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '#')
            continue;
        const bool wordStart = i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]));
        const bool wordEnd = i + 1 == line.size() || std::isspace(static_cast<unsigned char>(line[i + 1]));
        if (wordStart && wordEnd)
            return i;
    }
    return line.size();
}

// Steps are added to the end of the vector as lines are read; on failure the steps of the lines
// before the bad one remain in it.
bool parseLayoutScript(const std::string& text, std::vector<LayoutScriptStep>& steps, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number in a message matches the line in the
        // script.
        ++number;
        line.erase(commentStart(line));
        std::istringstream words(line);
        std::vector<std::string> parts;
        // Splitting at white space also drops the '\r' of a file with Windows line ends.
        for (std::string w; words >> w;)
            parts.push_back(w);
        if (parts.empty())
            continue;
        const ActionShape* shape = nullptr;
        for (const ActionShape& a : kActions)
            if (parts[0] == a.name)
                shape = &a;
        const int count = static_cast<int>(parts.size()) - 1;
        LayoutScriptStep step;
        step.action = parts[0];
        if (!shape || !readOperands(*shape, parts, step)) {
            error = "line " + std::to_string(number) + ": cannot read \"" + parts[0] + "\" with " +
                    std::to_string(count) + (shape && shape->operands != Operands::Numbers ? " words" : " numbers");
            return false;
        }
        steps.push_back(step);
    }
    return true;
}

// Stops at the first step that fails; the effects of the steps before it stay in the window.
bool runLayoutScript(ZWindow& window, const std::vector<LayoutScriptStep>& steps, std::string& error) {
    for (const LayoutScriptStep& s : steps) {
        // Read for every step, but path steps leave them at 0 and do not use them.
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
        else if (!applyToElement(window, s, error))
            return false;
    }
    return true;
}
