// The CLIPBOARD selection: we own it after a copy and answer other programs from the pump;
// reading another owner's text waits a bounded time for its answer only.
#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>
#include <cstring>

#include "os/x11/CPX11.h"

namespace {
constexpr int kReadTimeoutMs = 300;
constexpr int kManagerTimeoutMs = 1000;

struct Clipboard {
    Window window = 0; // an unmapped window that owns our selection and receives answers
    bool owned = false;
    std::string text;
};
Clipboard clip;

Atom atom(const char* name) {
    return cposX11Atom(name);
}

Window selectionWindow(CPX11Connection& c) {
    if (clip.window == 0) {
        XSetWindowAttributes a;
        a.event_mask = PropertyChangeMask;
        clip.window = XCreateWindow(c.display, c.root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &a);
    }
    return clip.window;
}

bool isAscii(const std::string& s) {
    for (unsigned char ch : s)
        if (ch >= 0x80)
            return false;
    return true;
}

std::string latin1ToUtf8(const unsigned char* data, unsigned long length) {
    std::string out;
    for (unsigned long i = 0; i < length; ++i) {
        const unsigned char ch = data[i];
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else {
            out += static_cast<char>(0xC0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

// Answers one request for our selection: the targets we offer, or the text.
void answer(CPX11Connection& c, const XSelectionRequestEvent& r) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = c.display;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    reply.property = None;
    const Atom property = r.property != None ? r.property : r.target; // obsolete clients
    const Atom utf8 = atom("UTF8_STRING");
    const Atom targets = atom("TARGETS");
    if (clip.owned && r.selection == atom("CLIPBOARD")) {
        if (r.target == targets) {
            Atom offered[4] = {targets, utf8, atom("TEXT"), XA_STRING};
            const int count = isAscii(clip.text) ? 4 : 2; // STRING is Latin-1: only plain ASCII
            XChangeProperty(c.display, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(offered), count);
            reply.property = property;
        } else if (r.target == utf8 || r.target == atom("TEXT") || (r.target == XA_STRING && isAscii(clip.text))) {
            XChangeProperty(c.display, r.requestor, property, r.target == XA_STRING ? XA_STRING : utf8, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(clip.text.data()),
                            static_cast<int>(clip.text.size()));
            reply.property = property;
        }
    }
    XSendEvent(c.display, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
}

// Sleeps until the server sends something (at most 20 ms) and reads it into the queue.
void awaitServer(CPX11Connection& c, long long milliseconds) {
    XFlush(c.display);
    struct pollfd pfd = {ConnectionNumber(c.display), POLLIN, 0};
    poll(&pfd, 1, static_cast<int>(milliseconds < 20 ? milliseconds : 20));
    XEventsQueued(c.display, QueuedAfterReading);
}

// Waits for the answer to our conversion request; only that event is taken from the queue.
bool waitForNotify(CPX11Connection& c, int timeoutMs, XEvent& out) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        if (XCheckTypedWindowEvent(c.display, clip.window, SelectionNotify, &out))
            return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        awaitServer(c, left);
    }
}

// Asks the owner for the text as target; false when it has none in that form.
bool convert(CPX11Connection& c, Atom target, std::string& out) {
    const Atom property = atom("ONDEVAR_SELECTION");
    XDeleteProperty(c.display, clip.window, property);
    XConvertSelection(c.display, atom("CLIPBOARD"), target, property, clip.window, c.lastTime);
    XEvent e;
    if (!waitForNotify(c, kReadTimeoutMs, e) || e.xselection.property == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // At most the cap (in 32-bit units); a longer text, another type or format is refused, as is
    // an incremental transfer (type INCR).
    const int rc = XGetWindowProperty(c.display, clip.window, property, 0, kClipboardMaxBytes / 4, True,
                                      AnyPropertyType, &type, &format, &count, &after, &data);
    bool ok = false;
    if (rc == Success && data && format == 8 && after == 0) {
        if (type == atom("UTF8_STRING")) {
            out.assign(reinterpret_cast<const char*>(data), count);
            ok = true;
        } else if (type == XA_STRING) {
            out = latin1ToUtf8(data, count);
            ok = true;
        }
    }
    if (data)
        XFree(data);
    XDeleteProperty(c.display, clip.window, property);
    // Text ends at its first zero, as a C string does.
    if (ok)
        out.resize(std::strlen(out.c_str()));
    return ok;
}

class X11Clipboard : public CPOSClipboardBackend {
public:
    void setText(const std::string& text) override {
        CPX11Connection* c = cposX11();
        if (!c)
            return;
        CPX11ErrorTrap trap;
        Window w = selectionWindow(*c);
        XSetSelectionOwner(c->display, atom("CLIPBOARD"), w, c->lastTime);
        clip.owned = XGetSelectionOwner(c->display, atom("CLIPBOARD")) == w;
        if (clip.owned)
            clip.text = text;
    }
    std::string getText() override {
        CPX11Connection* c = cposX11();
        if (!c)
            return std::string();
        CPX11ErrorTrap trap;
        Window w = selectionWindow(*c);
        const Window owner = XGetSelectionOwner(c->display, atom("CLIPBOARD"));
        if (owner == w && clip.owned)
            return clip.text; // our own copy
        if (owner == None)
            return std::string();
        std::string text;
        if (convert(*c, atom("UTF8_STRING"), text) || convert(*c, XA_STRING, text))
            return text;
        return std::string();
    }
};
} // namespace

CPOSClipboardBackend* cposX11Clipboard() {
    static X11Clipboard clipboard;
    return &clipboard;
}

bool cposX11ClipboardEvent(XEvent& event) {
    CPX11Connection* c = cposX11();
    if (!c)
        return false;
    switch (event.type) {
    case SelectionRequest:
        if (event.xselectionrequest.owner == clip.window && clip.window != 0)
            answer(*c, event.xselectionrequest);
        return true;
    case SelectionClear:
        if (event.xselectionclear.window == clip.window && event.xselectionclear.selection == atom("CLIPBOARD")) {
            clip.owned = false;
            clip.text.clear();
        }
        return true;
    case SelectionNotify:
    case PropertyNotify:
        return event.xany.window == clip.window;
    default:
        return false;
    }
}

void cposX11ClipboardClose() {
    CPX11Connection* c = cposX11();
    if (!c || clip.window == 0) {
        clip = Clipboard();
        return;
    }
    const Atom clipboard = atom("CLIPBOARD");
    if (clip.owned && XGetSelectionOwner(c->display, clipboard) == clip.window) {
        // Hand the text to a clipboard manager, if one runs, so that it outlives the editor.
        const Atom manager = atom("CLIPBOARD_MANAGER");
        if (XGetSelectionOwner(c->display, manager) != None) {
            XConvertSelection(c->display, manager, atom("SAVE_TARGETS"), None, clip.window, c->lastTime);
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kManagerTimeoutMs);
            while (std::chrono::steady_clock::now() < end) {
                XEvent e;
                if (XCheckTypedWindowEvent(c->display, clip.window, SelectionNotify, &e))
                    break;
                if (XCheckTypedWindowEvent(c->display, clip.window, SelectionRequest, &e)) {
                    answer(*c, e.xselectionrequest);
                    continue;
                }
                awaitServer(*c, 20);
            }
        }
        XSetSelectionOwner(c->display, clipboard, None, c->lastTime);
    }
    XDestroyWindow(c->display, clip.window);
    clip = Clipboard();
}
