/*
 * Turns paths into one lexical form, answers the file list's questions about them, and reads a
 * folder's entries. The comparisons and the root check work on text alone, so they do not resolve
 * symbolic links. Only leadsIntoLoop and read look at the file system, with read using the former
 * to drop links that lead back up.
 */
#include "ZFileListFolder.h"

#include "CPFileInfo.h"
#include "CPFind.h"

#include <vector>

std::string ZFileListFolder::normalised(const std::string& path) {
    if (path.empty())
        return std::string();
    const bool absolute = path[0] == '/';
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The bound includes path.size() so that the last component is handled too; start then passes
    // the end and stops the loop. "a/./b//../c/" becomes "a/c".
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string part = path.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // A leading ".." of a relative path cannot be folded, so further ones pile up:
            // "../../x" stays as it is, while "/../x" becomes "/x".
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part); // above a relative start; above "/" is "/"
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (const std::string& part : parts) {
        if (absolute || !out.empty())
            out += '/';
        out += part;
    }
    if (out.empty())
        return absolute ? std::string("/") : std::string(".");
    return out;
}

bool ZFileListFolder::sameFolder(const std::string& a, const std::string& b) {
    return normalised(a) == normalised(b);
}

bool ZFileListFolder::isBelowRoot(const std::string& folder, const std::string& root) {
    const std::string f = normalised(folder);
    const std::string r = normalised(root);
    if (f.empty())
        return false;
    if (r.empty())
        return true;
    if (f == r)
        return false;
    if (r == "/")
        return f[0] == '/';
    // Below "." lies each relative path that does not climb out of it.
    if (r == ".")
        return f[0] != '/' && f.compare(0, 3, "../") != 0 && f != "..";
    // The separator must follow the prefix, otherwise "/home/ab" would count as below "/home/a".
    return f.size() > r.size() && f.compare(0, r.size(), r) == 0 && f[r.size()] == '/';
}

std::string ZFileListFolder::parentFolder(const std::string& folder) {
    const std::string n = normalised(folder);
    if (n.empty() || n == "/")
        return std::string();
    CPFolderInfo up(n);
    up.moveUp();
    return up.nativePath();
}

bool ZFileListFolder::leadsIntoLoop(const std::string& folder, const CPFileInfo& entry) {
    if (!entry.isLink() || !entry.isFolder())
        return false;
    const std::string base = normalised(folder);
    // An empty base for "/" avoids a doubled separator.
    const std::string link = (base == "/" ? std::string() : base) + "/" + entry.getName();
    // The folder and each folder above it, by their lexical paths.
    std::string above = base;
    // For "/a/b" this compares the link with "/a/b", "/a" and "/"; a relative path ends at ".".
    while (!above.empty()) {
        if (cpSameFile(link, above))
            return true;
        if (above == "/" || above == ".")
            break;
        const std::size_t slash = above.rfind('/');
        if (slash == std::string::npos)
            above = ".";
        else
            above = slash == 0 ? std::string("/") : above.substr(0, slash);
    }
    return false;
}

void ZFileListFolder::read(const std::string& folder, CPFindRule& rule, CPFindList& out) {
    CPFindList found;
    const CPFolderInfo where(folder);
    where.find(rule, found);
    found.sort();
    // Sorted order carries over to out, which is appended to and not cleared. It receives clones
    // because found is gone on return.
    for (CPFileInfo* entry : found.entries()) {
        // Only what a row can open: no named pipe (opening one would block), device, socket or
        // link to nothing.
        if (!entry->isFolder() && !CPFileInfo(where.nativePath() + entry->getName()).isReadableRegularFile())
            continue;
        if (!leadsIntoLoop(folder, *entry))
            out.entries().push_back(entry->clone());
    }
}
