// The parent window a host hands to an effect's editor: a top-level X11 window on the host's own
// display connection, which can be read back as a screenshot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class HostWindow {
public:
    HostWindow() = default;
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // Maps a window of that size, on the display named by DISPLAY (opened by the first call);
    // false with error set.
    bool open(int width, int height, const std::string& title, std::string& error);
    // Destroys the window and keeps the display connection for the next open (the X server
    // resets itself when its last client leaves).
    void close();
    // The X11 window id, what effEditOpen receives.
    std::uintptr_t handle() const { return _window; }
    void resize(int width, int height);
    // Takes the host's own events; false once the window was closed by its user.
    bool pump();
    // The window's pixels as 0xAARRGGBB, its children included; false when it cannot be read.
    bool screenshot(std::vector<std::uint32_t>& pixels, int& width, int& height);

private:
    void* _display = nullptr;
    std::uintptr_t _window = 0;
    unsigned long _deleteAtom = 0;
};
