// Backend interface: the cursor shape.
#pragma once

// What a cursor backend provides: the shape shown over our windows (a CPCursorType, already
// checked to be 0 to 11).
class CPOSCursorBackend {
public:
    virtual ~CPOSCursorBackend() = default;
    virtual void setCursor(int type) = 0;
};
