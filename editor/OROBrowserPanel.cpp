/*
 * Shared helpers for the browser panels: they keep signal links, fit the file list, switch a panel
 * between normal and maximized, and emit signals. Links made by connect last until disconnectAll,
 * which must run before the panel is wired again.
 */
#include "OROBrowserPanel.h"

#include "ZCtrlFileList.h"
#include "ZCtrlGroup.h"

void OROBrowserPanel::connect(ZCtrlBase* owner, CPSignal& signal, void* context, CPSignalCallback callback) {
    if (!owner)
        return;
    // One context serves all links, so every connect before the next disconnectAll must pass the
    // same one.
    _context = context;
    // The reference keeps the owner alive while a pointer to its signal is stored.
    owner->addRef();
    _links.emplace_back(owner, &signal);
    signal.connect(context, callback);
}

void OROBrowserPanel::disconnectAll() {
    for (auto& link : _links) {
        // Disconnect comes first, since release may destroy the owner and its signal.
        link.second->disconnect(_context);
        link.first->release();
    }
    _links.clear();
}

ZCtrlFileList* OROBrowserPanel::fileListIn(const ZCtrlBase* browser) {
    return dynamic_cast<ZCtrlFileList*>(ZCtrlGroup::firstInSubtree(browser, "ZCtrlFileList"));
}

void OROBrowserPanel::fitList(ZCtrlBase* browser) {
    ZCtrlFileList* list = fileListIn(browser);
    if (!list)
        return;
    ZListModel& model = list->model();
    if (model.columns.empty())
        list->addColumn();
    // A panel narrower than the margin gets an empty column, never a negative one.
    const int width = browser->width() - 30;
    // A browser 200 wide gets a column of 170; one 20 wide gets 0.
    model.columns[0]->width = width > 0 ? width : 0;
    list->invalidateAll();
    list->updateContentSize();
    list->invalidateAll();
}

void OROBrowserPanel::toggleMaximized(ZCtrlBase* browser, int value, int& savedWidth) {
    auto* parent = dynamic_cast<ZCtrlBase*>(browser->parent());
    if (!parent)
        return;
    ZCtrlBase* group = nullptr;
    for (ZCtrlBase* child : parent->children()) {
        if (child->name() == "~Group") {
            group = child;
            break;
        }
    }
    if (!group)
        return;
    ZAlignment& alignment = browser->alignment();
    if (value != 0) {
        group->hide();
        browser->invalidateAll();
        // Saved before the realignment below changes it; the other branch restores this width.
        savedWidth = browser->width();
        // Taking over the hidden group's left offset lets the justified panel reach across the
        // space the group filled.
        alignment.setOffsets(group->alignment().leftOffset(), alignment.topOffset(), alignment.rightOffset(),
                             alignment.bottomOffset());
        alignment.setHorizontal(ZAlignment::kAlignHJustify);
        browser->realign(parent);
        browser->realignChildren();
    } else {
        group->show();
        alignment.setHorizontal(ZAlignment::kAlignRight);
        browser->setSize(ZSize(savedWidth, browser->height()));
        browser->realign(parent);
        browser->realignChildren();
    }
    group->invalidateAll();
    browser->invalidateAll();
}

void OROBrowserPanel::emitHeld(ZCtrlBase* browser, CPSignal& signal, void* argument) {
    // A handler may drop the last other reference to the browser; this one keeps it alive until
    // emit returns.
    browser->addRef();
    signal.emit(argument);
    browser->release();
}
