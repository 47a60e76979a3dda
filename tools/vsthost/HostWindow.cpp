/*
 * Opens a top-level X11 window, handles its events and reads its pixels back through Xlib. The
 * display connection is made by the first open() and lasts until the destructor, while windows
 * come and go on it one at a time. open() leaves the close atom behind for pump(), which compares
 * incoming messages with it. pump() only reports that the window should go; destroying it is left
 * to close(), the next open() or the destructor.
 */
#include "HostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace {
Display* asDisplay(void* d) {
    return static_cast<Display*>(d);
}

// The channel of a pixel value under a mask, scaled to 8 bits.
std::uint32_t channel(unsigned long pixel, unsigned long mask) {
    // Without a set bit the search for the lowest one below would never end.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const unsigned long max = mask >> shift;
    // Mask 0xF800 gives shift 11 and max 31, so a field of 31 becomes 255 and one of 16 becomes
    // 131.
    return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255u / max);
}
} // namespace

HostWindow::~HostWindow() {
    if (_display == nullptr)
        return;
    if (_window != 0)
        XDestroyWindow(asDisplay(_display), static_cast<Window>(_window));
    XCloseDisplay(asDisplay(_display));
}

void HostWindow::close() {
    if (_display == nullptr || _window == 0)
        return;
    XDestroyWindow(asDisplay(_display), static_cast<Window>(_window));
    // Waits until the server has carried out the destroy, so the window is really gone on return.
    XSync(asDisplay(_display), False);
    _window = 0;
}

bool HostWindow::open(int width, int height, const std::string& title, std::string& error) {
    close();
    if (_display == nullptr)
        _display = XOpenDisplay(nullptr);
    Display* d = asDisplay(_display);
    if (d == nullptr) {
        error = "cannot open the display (is DISPLAY set?)";
        return false;
    }
    const int screen = DefaultScreen(d);
    Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(std::max(width, 1)),
                                   static_cast<unsigned>(std::max(height, 1)), 0, BlackPixel(d, screen),
                                   BlackPixel(d, screen));
    _window = w;
    XStoreName(d, w, title.c_str());
    // With this protocol set, the window manager sends a message when the user closes the window
    // instead of cutting the connection.
    Atom deleteAtom = XInternAtom(d, "WM_DELETE_WINDOW", False);
    _deleteAtom = deleteAtom;
    XSetWMProtocols(d, w, &deleteAtom, 1);
    // Brings the MapNotify that the loop below waits for and the DestroyNotify that pump() looks
    // at; without it the loop would block for good.
    XSelectInput(d, w, StructureNotifyMask);
    XMapWindow(d, w);
    // Waits until the window is on the screen, as a host does before it opens the editor.
    XEvent e;
    do
        XNextEvent(d, &e);
    while (e.type != MapNotify);
    return true;
}

void HostWindow::resize(int width, int height) {
    if (_display == nullptr)
        return;
    XResizeWindow(asDisplay(_display), static_cast<Window>(_window), static_cast<unsigned>(std::max(width, 1)),
                  static_cast<unsigned>(std::max(height, 1)));
    XFlush(asDisplay(_display));
}

bool HostWindow::pump() {
    if (_display == nullptr)
        return false;
    Display* d = asDisplay(_display);
    bool open = true;
    // XPending keeps XNextEvent from blocking when the queue is empty. The queue is drained even
    // after a close was seen, and a later call returns true again unless a new close event
    // arrives.
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == ClientMessage && static_cast<unsigned long>(e.xclient.data.l[0]) == _deleteAtom)
            open = false;
        if (e.type == DestroyNotify && e.xdestroywindow.window == static_cast<Window>(_window))
            open = false;
    }
    return open;
}

bool HostWindow::screenshot(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    if (_display == nullptr)
        return false;
    Display* d = asDisplay(_display);
    // Lets the server finish the requests sent on this connection before the size and pixels are
    // read.
    XSync(d, False);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, static_cast<Window>(_window), &a))
        return false;
    XImage* image = XGetImage(d, static_cast<Window>(_window), 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    width = a.width;
    height = a.height;
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // The masks come from the image, so the server's channel layout does not matter; the
            // alpha byte is always 0xFF.
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                0xFF000000u | channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 |
                channel(p, image->blue_mask);
        }
    }
    XDestroyImage(image);
    return true;
}
