// layout-render: a layout rendered headless into a PNG, optionally after scripted input.

#include "CPResources.h"
#include "LayoutScript.h"
#include "ModuleResources.h"
#include "PngWriter.h"
#include "ZWindow.h"
#include "os/CPOSBackend.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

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
    "  --events FILE  input events, one a line ('#' starts a comment):\n"
    "                   move X Y [BUTTONS]  down X Y  up X Y  rdown X Y  rup X Y\n"
    "                   dblclick X Y  rdblclick X Y  wheel X Y STEPS  key CODE\n"
    "                   wait MILLISECONDS (timers run, e.g. the tool tip's)  killfocus\n"
    "  --help         this text\n"
    "\n"
    "Exit status: 0 written, 1 the layout or the events did not read, 2 wrong arguments,\n"
    "3 the PNG could not be written.\n";

int usageError(const char* message) {
    std::fprintf(stderr, "layout-render: %s\n%s", message, kUsage);
    return 2;
}

bool readScript(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<char> bytes(static_cast<std::size_t>(kMaxScriptBytes) + 1);
    in.read(bytes.data(), kMaxScriptBytes + 1);
    if (in.gcount() > kMaxScriptBytes)
        return false;
    text.assign(bytes.data(), static_cast<std::size_t>(in.gcount()));
    return true;
}

bool parsePoint(const char* s, int& x, int& y) {
    char tail = 0;
    return std::sscanf(s, "%d,%d%c", &x, &y, &tail) == 2;
}

} // namespace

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
            if (++i >= argc || !parsePoint(argv[i], mouseX, mouseY))
                return usageError("--mouse needs X,Y");
            hasMouse = true;
        } else if (a == "--events") {
            if (++i >= argc)
                return usageError("--events needs a file");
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
    cposSetBackendPreference("headless");
    useScriptClock();
    int status = 0;
    {
        auto* window = new ZWindow(nullptr, "layout-render");
        if (!window->loadLayoutFile(positional[0])) {
            std::fprintf(stderr, "layout-render: the layout %s did not read\n", positional[0].c_str());
            status = 1;
        } else {
            window->show();
            runLayoutScript(*window, steps);
            if (hasMouse) {
                LayoutScriptStep move;
                move.action = "move";
                move.values[0] = mouseX;
                move.values[1] = mouseY;
                runLayoutScript(*window, {move});
            }
            window->invalidateRect(ZRect(0, 0, window->width() - 1, window->height() - 1));
            window->paintDirtyRects();
            const CPBitmap* b = window->backBuffer().bitmap();
            if (!writePng(positional[1], b->pixels(), b->width(), b->height())) {
                std::fprintf(stderr, "layout-render: cannot write %s\n", positional[1].c_str());
                status = 3;
            }
        }
        window->clear();
        window->release();
    }
    CPOSTimer::setClock(nullptr);
    return status;
}
