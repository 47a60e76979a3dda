// Backend interface: the clipboard text.
#pragma once

#include <string>

// What a clipboard backend provides: plain UTF-8 text.
class CPOSClipboardBackend {
public:
    virtual ~CPOSClipboardBackend() = default;
    virtual void setText(const std::string& text) = 0;
    virtual std::string getText() = 0;
};

// The largest clipboard text taken from or given to another program.
constexpr std::size_t kClipboardMaxBytes = 1u << 20;
