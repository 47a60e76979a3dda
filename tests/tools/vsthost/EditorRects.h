// Where the editor's elements are on the screen: the editor built in this process on the
// headless backend (same layout, same content folder as the host tool's), so that clicks follow
// the layout instead of numbers copied from it.
#pragma once

#include "CPWidget.h"
#include "EditorTestSupport.h"
#include "PluginEnvironment.h"
#include "ZCtrlComboBox.h"
#include "ZCtrlFileList.h"
#include "ZWindowTestInput.h"
#include "os/CPOSBackend.h"

#include <memory>
#include <sstream>
#include <string>

class EditorRects {
public:
    EditorRects() {
        cposSetBackendPreference("headless");
        getPluginEnvironment();
        _effect = makeEffectWithEditor();
        const int size[2] = {800, 500};
        _host.setSize(size);
        _host.show();
        _open = editorOf(*_effect)->open(reinterpret_cast<void*>(_host.window()));
    }
    ~EditorRects() {
        if (_open)
            editorOf(*_effect)->close();
        _effect.reset();
        _host.destroyWindow();
        cposSetBackendPreference(nullptr);
    }
    EditorRects(const EditorRects&) = delete;
    EditorRects& operator=(const EditorRects&) = delete;

    bool open() const { return _open; }
    OROWindow& window() { return editorOf(*_effect)->editorWindow(); }

    // The element at path: steps "Name", "Name:Class" or ":Class" (the first of that class)
    // separated by '/', each looked up depth-first inside the one before; null when one is missing.
    ZCtrlBase* find(const std::string& path) {
        ZCtrlBase* at = &window();
        std::istringstream steps(path);
        std::string step;
        while (at && std::getline(steps, step, '/')) {
            const std::size_t colon = step.find(':');
            const std::string name = step.substr(0, colon);
            const std::string cls = colon == std::string::npos ? "ZCtrlBase" : step.substr(colon + 1);
            at = name.empty() ? at->findChildOfClass(cls.c_str()) : at->findChild(name, cls.c_str());
        }
        return at;
    }
    // The element's rectangle in the editor window (right and bottom inclusive); empty when missing.
    ZRect rect(const std::string& path) {
        ZCtrlBase* c = find(path);
        return c ? c->windowRect() : ZRect(0, 0, -1, -1);
    }
    // A point inside the element: dx, dy from its centre.
    ZPoint at(const std::string& path, int dx = 0, int dy = 0) {
        const ZRect r = rect(path);
        return ZPoint{(r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2 + dy};
    }
    // The middle of the row whose text is text in the file list of the browser at path, 40
    // pixels in from the list's left edge; false when the list has no such row.
    bool row(const std::string& browser, const std::string& text, ZPoint& out) {
        ZCtrlBase* b = find(browser);
        auto* list = b ? dynamic_cast<ZCtrlFileList*>(b->findChildOfClass("ZCtrlFileList")) : nullptr;
        if (!list)
            return false;
        for (int i = 0; i < list->rowCount(); ++i) {
            if (list->row(i)->firstText() != text)
                continue;
            const ZRect r = list->windowRect();
            out = ZPoint{r.left + 40, r.top + i * list->rowHeight() + list->rowHeight() / 2};
            return true;
        }
        return false;
    }

    // The middle of row index of the combo box's drop-down list, as it opens under a click.
    bool comboRow(const std::string& path, int index, ZPoint& out) {
        auto* combo = dynamic_cast<ZCtrlComboBox*>(find(path));
        if (!combo)
            return false;
        const ZPoint c = at(path);
        OROWindow& w = window();
        w.onMouseMove(mouse(0, c.x, c.y));
        w.onLButtonDown(mouse(kButtonLeft, c.x, c.y));
        w.onLButtonUp(mouse(0, c.x, c.y));
        if (!combo->isDropDownOpen() || !combo->list() || index >= combo->list()->rowCount())
            return false;
        const ZRect r = combo->list()->windowRect();
        const int height = combo->list()->rowHeight();
        out = ZPoint{r.left + 30, r.top + index * height + height / 2};
        combo->closeDropDown();
        return true;
    }

private:
    std::unique_ptr<ReverbEffect> _effect;
    CPWidget _host;
    bool _open = false;
};
