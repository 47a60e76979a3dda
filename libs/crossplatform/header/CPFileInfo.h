// File and folder paths (native and portable forms), folder search and the Windows path rules.
#pragma once

#include <string>

class CPFindRule;
class CPFind;

// A file named by its path. The path is stored in native form; the string work is done on the
// portable form, in which every separator is '/'. On POSIX systems both forms are the same
// text. The Windows drive rules are kept as the pure functions cpPortableFromWindows and
// cpWindowsFromPortable below.
class CPFileInfo {
public:
    explicit CPFileInfo(const std::string& path = std::string());
    CPFileInfo(const CPFileInfo&) = default;
    CPFileInfo& operator=(const CPFileInfo&) = default;

    // Native form of a portable path.
    virtual std::string toNative(const std::string& portable) const;
    virtual ~CPFileInfo();
    // Text after the last '/' (all of it when there is none); a folder's last component.
    virtual std::string getName() const;
    // Stores the text as the path (a folder appends a missing separator).
    virtual void setPath(const std::string& path);
    // Walks the relative folder path ("..", ".", names) from this path's folder.
    virtual void moveRelative(const std::string& relative);
    // A file moves to the parent of its folder, keeping its name; a folder becomes its parent.
    virtual void moveUp();
    virtual bool isFile() const { return true; }
    virtual bool isFolder() const { return false; }
    virtual CPFileInfo* clone() const;

    // The stored (native) path.
    const std::string& nativePath() const { return _path; }
    // The entry was found as a symbolic link (set by folder searches).
    bool isLink() const { return _isLink; }
    void setLink(bool link) { _isLink = link; }

    // Portable form.
    void getPath(std::string& out) const { out = path(); }
    std::string path() const;
    // Portable path up to and including the last '/', empty when there is none.
    void getFolder(std::string& out) const { out = folder(); }
    std::string folder() const;
    std::string nativeFolder() const { return toNative(folder()); }
    std::string name() const { return getName(); }
    // The name up to its last '.' (the whole name when it has none).
    void getBaseName(std::string& out) const { out = baseName(); }
    std::string baseName() const;
    // The text after the last '.' of the name, empty when none.
    void getExtension(std::string& out) const { out = extension(); }
    std::string extension() const;

    void setName(const std::string& name);
    // An empty extension gives the bare base name (no trailing '.').
    void setBaseName(const std::string& base);
    void setExtension(const std::string& ext);

    // The first component of an absolute portable path (the drive on Windows); out is left
    // unchanged for a relative path or "/".
    void getVolume(std::string& out) const;
    void setVolume(const std::string& volume);

    // The index-th non-empty component of the folder part; false past the last.
    bool component(int index, std::string& out) const;

    // The path names a regular file that can be opened for reading (never a folder, a named
    // pipe or a device; the check does not block).
    bool isReadableRegularFile() const;

protected:
    // The folder walk of moveRelative on a portable folder text ending with '/'.
    static std::string walk(std::string folder, const std::string& relative);
    // The parent of a portable folder text ending with '/' (unchanged when it has none).
    static std::string parentFolder(const std::string& folder);

    std::string _path;
    bool _isLink = false;
};

// A folder; its stored path always ends with a separator (an empty path stays empty and
// stands for the current folder).
class CPFolderInfo : public CPFileInfo {
public:
    explicit CPFolderInfo(const std::string& path = std::string());

    std::string toNative(const std::string& portable) const override;
    std::string getName() const override;
    void setPath(const std::string& path) override;
    void moveRelative(const std::string& relative) override;
    void moveUp() override;
    bool isFile() const override { return false; }
    bool isFolder() const override { return true; }
    CPFileInfo* clone() const override;

    // The path names an existing directory.
    bool exists() const;
    // Feeds each entry (except "." and "..") whose name matches rule.mask() case-insensitively
    // and that the rule accepts to target.found, until that returns false. Entries carry only
    // their own name as path (name for a file, name/ for a folder) and whether they are
    // symbolic links (a link to a folder is a folder entry).
    void find(CPFindRule& rule, CPFind& target) const;
    // Deletes the folder with everything in it. Symbolic links inside are removed as links and
    // never followed; a folder path that is itself a symbolic link is refused. Stops at the
    // first failure (false).
    bool remove() const;
};

// Windows path rules as pure text functions: C:\dir\f.ext <-> /C/dir/f.ext.
std::string cpPortableFromWindows(const std::string& windowsPath);
std::string cpWindowsFromPortable(const std::string& portable);

// Windows-style mask matching ('*' any run, '?' one character), ASCII case-insensitive;
// "*.*" matches every name.
bool cpMatchMask(const std::string& mask, const std::string& name);

// The two paths name the same file or folder (symbolic links followed); false when either does
// not exist.
bool cpSameFile(const std::string& a, const std::string& b);
