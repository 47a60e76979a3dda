#pragma once

#include "CPSignal.h"

#include <utility>
#include <vector>

class ZCtrlBase;
class ZCtrlFileList;

// What the preset and audio-file browsers share: the connections they make to their own child
// controls, the list's column fitted to the panel and the maximize switch.
class OROBrowserPanel {
public:
    OROBrowserPanel() = default;
    OROBrowserPanel(const OROBrowserPanel&) = delete;
    OROBrowserPanel& operator=(const OROBrowserPanel&) = delete;
    // Disconnects everything it connected.
    ~OROBrowserPanel() { disconnectAll(); }

    // Connects the signal of owner (a control counted while the connection lasts) to callback
    // with the browser as context.
    void connect(ZCtrlBase* owner, CPSignal& signal, void* context, CPSignalCallback callback);
    void disconnectAll();

    // The first file list in the browser's subtree, or null.
    static ZCtrlFileList* fileListIn(const ZCtrlBase* browser);
    // The list's first column (added when it has none) takes the browser's width less 30.
    static void fitList(ZCtrlBase* browser);
    // Widens the browser over its sibling "~Group" (value != 0) or gives the sibling its place
    // back at the width saved then (value 0). Nothing without such a sibling.
    static void toggleMaximized(ZCtrlBase* browser, int value, int& savedWidth);
    // Holds the browser while one of its signals is emitted, so that a receiver may release it.
    static void emitHeld(ZCtrlBase* browser, CPSignal& signal, void* argument);

private:
    void* _context = nullptr;
    std::vector<std::pair<ZCtrlBase*, CPSignal*>> _links;
};
