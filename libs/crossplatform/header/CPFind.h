// Folder search: the filter rule and the receiver of the entries found.
#pragma once

#include <string>

#include "CPFileInfo.h"
#include "CPPtrArray.h"

// The filter of a folder search: a mask (e.g. "*.ZIMG", "*") and an acceptance test.
class CPFindRule {
public:
    explicit CPFindRule(const std::string& mask = "*") : _mask(mask) {}
    virtual ~CPFindRule() = default;
    virtual bool accept(CPFileInfo* entry) = 0;

    const std::string& mask() const { return _mask; }
    void setMask(const std::string& mask) { _mask = mask; }

protected:
    std::string _mask;
};

class CPFindFileRule : public CPFindRule {
public:
    using CPFindRule::CPFindRule;
    bool accept(CPFileInfo* entry) override { return entry->isFile(); }
};

class CPFindFolderRule : public CPFindRule {
public:
    using CPFindRule::CPFindRule;
    bool accept(CPFileInfo* entry) override { return entry->isFolder(); }
};

// The receiver of a search.
class CPFind {
public:
    virtual ~CPFind() = default;
    // true: go on with the search. The entry belongs to the search; keep a clone.
    virtual bool found(CPFileInfo* entry) {
        (void)entry;
        return true;
    }
    virtual void forward(CPFindRule& rule, CPFind& target) {
        (void)rule;
        (void)target;
    }
};

// Collects clones of what it is given.
class CPFindList : public CPFind {
public:
    bool found(CPFileInfo* entry) override;
    // Passes each collected entry that the rule accepts to target.found, in order, until that
    // returns false.
    void forward(CPFindRule& rule, CPFind& target) override;
    // Orders the entries by base name, ASCII case-insensitively, ascending (stable).
    void sort();
    // Orders the entries by their names' bytes, ascending: the same order on every machine.
    void sortByNameBytes();

    CPAutoPtrArray<CPFileInfo>& entries() { return _entries; }
    const CPAutoPtrArray<CPFileInfo>& entries() const { return _entries; }

private:
    CPAutoPtrArray<CPFileInfo> _entries;
};
