#pragma once

#include <string>

class ZGUIObject;

typedef ZGUIObject* (*ZGUICreateFunction)();

// One registered class: its name (copied) and its create function (may be absent).
struct ZGUIClassFactoryEntry {
    ZGUICreateFunction create;
    std::string className;
    ZGUIClassFactoryEntry* previous;
    ZGUIClassFactoryEntry* next;
};

// Classes by name, in registration order. The first entry of a name wins; registering a name
// again appends a second entry that create never reaches.
class ZGUIClassFactory {
public:
    ZGUIClassFactory() = default;
    // Runs fill on the empty factory; a failure in it frees what was registered and propagates.
    explicit ZGUIClassFactory(void (*fill)(ZGUIClassFactory&));
    ZGUIClassFactory(const ZGUIClassFactory&) = delete;
    ZGUIClassFactory& operator=(const ZGUIClassFactory&) = delete;
    ~ZGUIClassFactory();

    void registerClass(const char* className, ZGUICreateFunction create);
    // A new object of the first class registered under exactly this name; null when none is or
    // the entry has no create function.
    ZGUIObject* create(const char* className) const;
    // The first entry of that name, or null.
    const ZGUIClassFactoryEntry* find(const char* className) const;
    int count() const { return _count; }
    const ZGUIClassFactoryEntry* first() const { return _first; }

    // registerClass on ZGUIObject::sClassFactory.
    static void registerClassGlobal(const char* className, ZGUICreateFunction create);

private:
    void freeEntries();

    ZGUIClassFactoryEntry* _first = nullptr;
    ZGUIClassFactoryEntry* _last = nullptr;
    int _count = 0;
};
