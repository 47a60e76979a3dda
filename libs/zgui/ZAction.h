#pragma once

class ZGUIBase;

// A timed action owned by an element; the element's action timer steps it.
class ZAction {
public:
    virtual ~ZAction() = default;
    // True while the action still runs.
    virtual bool step(ZGUIBase* target) = 0;
};
