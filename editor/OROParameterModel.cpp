/*
 * Owns the links in a two-level map, first by parameter index and then by control. notify carries
 * a parameter's value out to the linked controls, while a link sends a control's edit back through
 * setParameter. Links are taken out of the map before they are deleted, because deleting one also
 * releases its control.
 */
#include "OROParameterModel.h"

#include "OROParameterLink.h"

#include <vector>

OROParameterModel::~OROParameterModel() {
    removeAllLinks();
}

bool OROParameterModel::notify(int index, float value) {
    const auto entry = _links.find(index);
    if (entry == _links.end())
        return false;
    // A link's update may re-enter the model (its control emits); walk a snapshot.
    std::vector<OROParameterLink*> links;
    for (const auto& pair : entry->second)
        links.push_back(pair.second);
    // One changed control is enough for true, but the loop still goes on to update the others.
    bool changed = false;
    for (OROParameterLink* link : links) {
        if (findLink(index, link->control()) == link && link->update(value))
            changed = true;
    }
    return changed;
}

bool OROParameterModel::addLink(OROParameterLink* link) {
    if (!link)
        return false;
    if (!link->control()) {
        delete link;
        return false;
    }
    auto& byControl = _links[link->index()];
    const auto old = byControl.find(link->control());
    if (old != byControl.end()) {
        OROParameterLink* replaced = old->second;
        byControl.erase(old);
        // Filing the same link again must not delete it, as it goes straight back into the map
        // below.
        if (replaced != link)
            delete replaced;
    }
    link->setModel(this);
    byControl[link->control()] = link;
    return true;
}

void OROParameterModel::removeLink(int index, ZCtrlBase* control) {
    const auto entry = _links.find(index);
    if (entry == _links.end())
        return;
    const auto found = entry->second.find(control);
    if (found == entry->second.end())
        return;
    OROParameterLink* link = found->second;
    entry->second.erase(found);
    // An index without links loses its entry, so notify finds nothing for it and returns early.
    if (entry->second.empty())
        _links.erase(entry);
    delete link;
}

void OROParameterModel::removeAllLinks() {
    std::map<int, std::map<ZCtrlBase*, OROParameterLink*>> links;
    // After the swap the registry is already empty while the links are being destroyed.
    links.swap(_links);
    for (auto& entry : links)
        for (auto& pair : entry.second)
            delete pair.second;
}

OROParameterLink* OROParameterModel::findLink(int index, ZCtrlBase* control) const {
    const auto entry = _links.find(index);
    if (entry == _links.end())
        return nullptr;
    const auto found = entry->second.find(control);
    return found == entry->second.end() ? nullptr : found->second;
}

int OROParameterModel::linkCount(int index) const {
    int count = 0;
    // With two links under index 4 and one under 7, -2 counts 3 and 4 counts 2. The wildcard is
    // not -1 because a link may carry that index.
    for (const auto& entry : _links)
        if (index == -2 || entry.first == index)
            count += static_cast<int>(entry.second.size());
    return count;
}
