// layout-render: a layout rendered headless into a PNG, optionally after scripted input.

#include "CPBinaryInputStream.h"
#include "CPMemFile.h"
#include "CPResources.h"
#include "LayoutScript.h"
#include "ModuleResources.h"
#include "PluginEnvironment.h"
#include "PngWriter.h"
#include "ZWindow.h"
#include "os/CPOSBackend.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One MiB; readScript refuses anything longer.
constexpr std::streamsize kMaxScriptBytes = 1 << 20;

const char kUsage[] =
    "Usage: layout-render [--mouse X,Y] [--events FILE] LAYOUT OUTPUT.png\n"
    "\n"
    "Reads the layout into a window, hands it the input given, paints the whole window\n"
    "without a display and writes it as a PNG (8-bit RGB).\n"
    "\n"
    "  LAYOUT         a layout file (its folder becomes the resource folder), or the name\n"
    "                 of a layout among the module's resources (they come first)\n"
    "  --mouse X,Y    moves the mouse to X,Y (no button held) after the events\n"
    "  --events FILE  input events, one a line ('#' and a blank start a comment):\n"
    "                   move X Y [BUTTONS]  down X Y  up X Y  rdown X Y  rup X Y\n"
    "                   dblclick X Y  rdblclick X Y  wheel X Y STEPS  key CODE\n"
    "                   wait MILLISECONDS (timers run, e.g. the tool tip's)  killfocus\n"
    "                 and changes of elements named by a path (A/B/C: each step found below\n"
    "                 the one before, NAME, NAME:CLASS or :CLASS; the last a control or one of\n"
    "                 its graphics):\n"
    "                   page PATH (shows that page of its page group)  show PATH  hide PATH\n"
    "                   value PATH NUMBER (button state, chosen button of a group, knob or\n"
    "                   fader value)  text PATH WORDS\n"
    "                   folder PATH FOLDER (a file list's folder, relative to the working folder)\n"
    "  --help         this text\n"
    "\n"
    "The editor's own classes and the module's images are available to the layout.\n"
    "\n"
    "Exit status: 0 written, 1 the layout or the events did not read or apply, 2 wrong arguments,\n"
    "3 the PNG could not be written.\n";

// Prints the message with the usage text and returns the exit status, so that main can return the
// call directly.
int usageError(const char* message) {
    std::fprintf(stderr, "layout-render: %s\n%s", message, kUsage);
    return 2;
}

bool readScript(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Room for one byte above the limit: reading that byte is how a file that is too long is told
    // from one of exactly the limit. A shorter file ends the read early, and gcount then gives its
    // true size. An empty file is valid and yields no steps.
    std::vector<char> bytes(static_cast<std::size_t>(kMaxScriptBytes) + 1);
    in.read(bytes.data(), kMaxScriptBytes + 1);
    if (in.gcount() > kMaxScriptBytes)
        return false;
    text.assign(bytes.data(), static_cast<std::size_t>(in.gcount()));
    return true;
}

// The window that reads a layout whose root names a window class of its own (the editor's
// "OROWindow"): the reader matches the root by class name, so it gives that name; it is no kind
// of that class, so the layout's elements never take it for one.
class LayoutWindow : public ZWindow {
public:
    // The root name has to be known before loadLayoutFile runs, since the reader compares it with
    // className(). An empty name falls back to the name of ZWindow.
    explicit LayoutWindow(const std::string& rootClass) : ZWindow(nullptr, "layout-render"), _root(rootClass) {}
    const char* className() const override { return _root.empty() ? ZWindow::className() : _root.c_str(); }

private:
    std::string _root;
};

// The name of the layout's root element (empty when it does not read), found as the window's
// loading finds the file: the layout's folder becomes the resource folder.
std::string rootElementOf(const std::string& path) {
    // "gui/Main.xml" sets the resource folder to "gui/", slash included, and opens "Main.xml"; a
    // name without a slash leaves the folder as it is. The folder stays set after the return.
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        setResourceFolder(path.substr(0, slash + 1));
    CPMemBinaryInputStream stream;
    if (!openResource(stream, slash == std::string::npos ? path : path.substr(slash + 1)) || !stream.memFile() ||
        !stream.memFile()->data())
        return std::string();
    const char* text = reinterpret_cast<const char*>(stream.memFile()->data());
    const std::string document(text, static_cast<std::size_t>(stream.memFile()->size()));
    std::size_t at = 0;
    // Passes over a '<' that opens a declaration, as in "<?xml", and stops at the first one
    // followed by something else. For "<?xml version='1.0'?><OROWindow w='5'>" that is the second
    // '<', and the name runs up to the blank.
    while ((at = document.find('<', at)) != std::string::npos) {
        const char next = at + 1 < document.size() ? document[at + 1] : '\0';
        if (next != '?' && next != '!')
            break;
        // Steps past this '<', or find would return the same one forever.
        ++at;
    }
    if (at == std::string::npos)
        return std::string();
    const std::size_t end = document.find_first_of(" \t\r\n/>", at + 1);
    // A name that runs to the end of the document is taken whole.
    return document.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

// The extra %c catches anything after the second number: "10,20" converts two items and passes,
// "10,20x" converts three and "10" one, and both fail.
bool parsePoint(const char* s, int& x, int& y) {
    char tail = 0;
    return std::sscanf(s, "%d,%d%c", &x, &y, &tail) == 2;
}

} // namespace

// Arguments and the script are checked before the GUI is set up, so a mistake in them ends the run
// early without anything to release. From there on status carries the result, and the clean-up at
// the end runs whether or not the layout, the script or the writing failed.
int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::string eventsPath;
    bool hasMouse = false;
    int mouseX = 0;
    int mouseY = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--mouse") {
            // The option takes the next argument as its value, so i moves on here as well as in
            // the loop. Given twice, the last value counts.
            if (++i >= argc || !parsePoint(argv[i], mouseX, mouseY))
                return usageError("--mouse needs X,Y");
            hasMouse = true;
        } else if (a == "--events") {
            if (++i >= argc)
                return usageError("--events needs a file");
            // The path is only kept here; the file is read once the whole command line has been
            // accepted.
            eventsPath = argv[i];
        } else if (a.size() > 1 && a[0] == '-') {
            return usageError(("unknown option " + a).c_str());
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2)
        return usageError("a layout and an output file are needed");

    std::vector<LayoutScriptStep> steps;
    if (!eventsPath.empty()) {
        std::string text;
        std::string error;
        if (!readScript(eventsPath, text)) {
            std::fprintf(stderr, "layout-render: cannot read %s (at most %lld bytes)\n", eventsPath.c_str(),
                         static_cast<long long>(kMaxScriptBytes));
            return 1;
        }
        if (!parseLayoutScript(text, steps, error)) {
            std::fprintf(stderr, "layout-render: %s: %s\n", eventsPath.c_str(), error.c_str());
            return 1;
        }
    }

    setModuleInstance(&ondevarModuleResources());
    // The headless choice is made before the environment, the GUI resources and the window are set
    // up.
    cposSetBackendPreference("headless");
    getPluginEnvironment();
    loadGuiResources();
    // Installed before the window exists, so timers started while the layout loads already count
    // in script time from 0.
    useScriptClock();
    int status = 0;
    {
        // rootElementOf also sets the resource folder, as a side effect, before the layout is
        // loaded.
        auto* window = new LayoutWindow(rootElementOf(positional[0]));
        if (!window->loadLayoutFile(positional[0])) {
            std::fprintf(stderr, "layout-render: the layout %s did not read\n", positional[0].c_str());
            status = 1;
        } else {
            window->show();
            std::string error;
            bool ran = runLayoutScript(*window, steps, error);
            if (ran && hasMouse) {
                // The --mouse point goes through the same code as a scripted "move", after the
                // events; values[2] stays 0, so no button is held.
                LayoutScriptStep move;
                move.action = "move";
                move.values[0] = mouseX;
                move.values[1] = mouseY;
                ran = runLayoutScript(*window, {move}, error);
            }
            if (!ran) {
                std::fprintf(stderr, "layout-render: %s: %s\n", eventsPath.c_str(), error.c_str());
                status = 1;
            }
        }
        // After a failed step no picture is written, as it would show a half-finished script.
        if (status == 0) {
            // Marks the whole window for painting, whatever the events have already marked. The
            // rectangle names the last column and row: 400 x 300 pixels give 0 to 399 and 0 to
            // 299.
            window->invalidateRect(ZRect(0, 0, window->width() - 1, window->height() - 1));
            window->paintDirtyRects();
            const CPBitmap* b = window->backBuffer().bitmap();
            if (!writePng(positional[1], b->pixels(), b->width(), b->height())) {
                std::fprintf(stderr, "layout-render: cannot write %s\n", positional[1].c_str());
                status = 3;
            }
        }
        // The window goes before the clock is taken off the timers and before the GUI resources
        // are released.
        window->clear();
        window->release();
    }
    CPOSTimer::setClock(nullptr);
    releaseGuiResources();
    return status;
}
