#pragma once

#include <string>
#include <vector>

// Guards a layout document that is read into an element while an outer one is still being read
// (includes by "ResourceName", font documents): a document that is already open further out,
// or one too many levels deep, is refused with a trace instead of recursing without end.
class ZLayoutIncludeGuard {
public:
    static constexpr int kMaxIncludeDepth = 16;

    // Enters the resolved document name; entered() tells whether it may be read.
    explicit ZLayoutIncludeGuard(const std::string& documentName);
    ~ZLayoutIncludeGuard();
    ZLayoutIncludeGuard(const ZLayoutIncludeGuard&) = delete;
    ZLayoutIncludeGuard& operator=(const ZLayoutIncludeGuard&) = delete;

    bool entered() const { return _entered; }
    // Documents open now, outermost first.
    static const std::vector<std::string>& openDocuments();

private:
    bool _entered;
};
