#pragma once

#include <string>

class CPFileInfo;
class CPFindList;
class CPFindRule;

// How the file list reads a folder and moves between folders: the sorted entries one rule
// finds, the guard that keeps the user below the root folder, and the folder one level up.
class ZFileListFolder {
public:
    // The lexical normal form of a path: repeated separators and "." components dropped, ".."
    // folded into the component before it, no trailing '/'. "/" for the root folder, "." for a
    // relative path that comes back to where it started, "" for the empty path.
    static std::string normalised(const std::string& path);
    // The normal forms name the same folder.
    static bool sameFolder(const std::string& a, const std::string& b);
    // folder lies strictly below root; every folder lies below the empty root, and the empty
    // folder (the drive list) lies below none.
    static bool isBelowRoot(const std::string& folder, const std::string& root);
    // The folder one level up, ending with '/'. The root folder "/" leads to the drive list
    // (""); a relative folder without a parent stays as it is.
    static std::string parentFolder(const std::string& folder);
    // The entry is a symbolic link in folder to folder itself or to a folder above it: opening
    // it would only show the same folders again under an ever longer path.
    static bool leadsIntoLoop(const std::string& folder, const CPFileInfo& entry);
    // The entries of folder that rule finds, sorted by base name without regard to case: folders
    // and readable regular files, links into a loop left out. A folder that cannot be read
    // yields no entries.
    static void read(const std::string& folder, CPFindRule& rule, CPFindList& out);
};
