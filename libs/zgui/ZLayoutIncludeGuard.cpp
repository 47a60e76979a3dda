/*
 * Keeps one stack of open layout names for the whole program. A guard pushes its name when it is
 * accepted and pops it when destroyed, so guards must end in reverse order of creation.
 */
#include "ZLayoutIncludeGuard.h"

#include "CPUtilities.h"

namespace {
std::vector<std::string>& openStack() {
    static std::vector<std::string> stack;
    return stack;
}
} // namespace

ZLayoutIncludeGuard::ZLayoutIncludeGuard(const std::string& documentName) : _entered(false) {
    std::vector<std::string>& stack = openStack();
    for (const std::string& open : stack) {
        if (open == documentName) {
            debugTrace("Layout %s includes itself; not read again", documentName.c_str());
            return;
        }
    }
    if (static_cast<int>(stack.size()) >= kMaxIncludeDepth) {
        debugTrace("Layout %s nested more than %d levels deep; not read", documentName.c_str(), kMaxIncludeDepth);
        return;
    }
    stack.push_back(documentName);
    _entered = true;
}

ZLayoutIncludeGuard::~ZLayoutIncludeGuard() {
    // A refused guard pushed nothing; popping here regardless would drop an outer document's name.
    if (_entered)
        openStack().pop_back();
}

const std::vector<std::string>& ZLayoutIncludeGuard::openDocuments() {
    return openStack();
}
