/*
 * Keeps registered classes in a doubly linked list that owns its entries; registration appends at
 * the end, and creation searches from the front for an exact name and calls the stored function.
 */
#include "ZGUIClassFactory.h"

#include "ZGUIObject.h"

#include <cstring>

ZGUIClassFactory::ZGUIClassFactory(void (*fill)(ZGUIClassFactory&)) {
    try {
        fill(*this);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the entries are
        // freed here.
        freeEntries();
        throw;
    }
}

ZGUIClassFactory::~ZGUIClassFactory() {
    freeEntries();
}

void ZGUIClassFactory::freeEntries() {
    ZGUIClassFactoryEntry* entry = _first;
    while (entry) {
        ZGUIClassFactoryEntry* next = entry->next;
        delete entry;
        entry = next;
    }
    _first = _last = nullptr;
    _count = 0;
}

void ZGUIClassFactory::registerClass(const char* className, ZGUICreateFunction create) {
    // A null name is stored as an empty one. The new entry links back to the old tail, which is
    // null for the first registration.
    auto* entry = new ZGUIClassFactoryEntry{create, className ? className : "", _last, nullptr};
    if (_last)
        _last->next = entry;
    else
        _first = entry;
    _last = entry;
    ++_count;
}

const ZGUIClassFactoryEntry* ZGUIClassFactory::find(const char* className) const {
    if (!className)
        return nullptr;
    const std::size_t length = std::strlen(className);
    for (const ZGUIClassFactoryEntry* entry = _first; entry; entry = entry->next)
        if (entry->className.size() == length && std::memcmp(entry->className.data(), className, length) == 0)
            return entry;
    return nullptr;
}

ZGUIObject* ZGUIClassFactory::create(const char* className) const {
    const ZGUIClassFactoryEntry* entry = find(className);
    return entry && entry->create ? entry->create() : nullptr;
}

void ZGUIClassFactory::registerClassGlobal(const char* className, ZGUICreateFunction create) {
    ZGUIObject::sClassFactory.registerClass(className, create);
}
