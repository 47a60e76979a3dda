/*
 * Handles file and folder paths as text with forward slashes, and asks the system only for
 * listings, file tests, identity and removal. A folder path that is not empty ends in a slash, so
 * a folder and a name can be joined by plain concatenation. Edits such as setName take the path
 * apart, rebuild it and pass it through toNative, where CPFolderInfo puts a missing slash back. A
 * search runs from a folder or a stored list through a rule to a target, which stops it by
 * returning false.
 */
#include "CPFileInfo.h"

#include <algorithm>
#include <memory>

#include "CPFind.h"
#include "CPUtilities.h"
#include "os/CPOSFiles.h"

namespace {
bool endsWithSlash(const std::string& s) {
    return !s.empty() && s.back() == '/';
}

// A name that is a prefix of the other sorts first. The unsigned casts keep bytes from 0x80 up
// behind ASCII where char is signed.
bool lessNoCase(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int ca = static_cast<unsigned char>(cpAsciiLower(a[i]));
        int cb = static_cast<unsigned char>(cpAsciiLower(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}
} // namespace

// ---- Windows rules as text functions

std::string cpPortableFromWindows(const std::string& windowsPath) {
    std::string out;
    out.reserve(windowsPath.size() + 1);
    // A colon marks a drive, which becomes the first folder: "C:\Temp\a" turns into "/C/Temp/a".
    // Without a colon no slash is put in front.
    if (windowsPath.find(':') != std::string::npos)
        out += '/';
    for (char c : windowsPath) {
        if (c == ':')
            continue;
        out += c == '\\' ? '/' : c;
    }
    return out;
}

std::string cpWindowsFromPortable(const std::string& portable) {
    std::string out;
    out.reserve(portable.size() + 1);
    bool onlyBlanks = true;
    bool inDrive = false;
    for (char c : portable) {
        if (c == '/') {
            // A leading slash is held back because it announces a drive: in "/C/Temp" the colon is
            // written at the next slash, giving "C:\Temp". In "a/b" nothing is held back, and the
            // result is "a\b".
            if (onlyBlanks) {
                inDrive = true;
                continue;
            }
            if (inDrive) {
                out += ':';
                inDrive = false;
            }
            out += '\\';
            continue;
        }
        if (c != ' ')
            onlyBlanks = false;
        out += c;
    }
    return out;
}

bool cpMatchMask(const std::string& mask, const std::string& name) {
    // "*.*" also accepts names without a dot, which the loop below would refuse.
    if (mask == "*.*" || mask == "*")
        return true;
    // Iterative wildcard match with back-tracking to the last '*'.
    std::size_t m = 0, n = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            star = m++;
            mark = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || cpAsciiLower(mask[m]) ==
                                          cpAsciiLower(name[n]))) {
            ++m;
            ++n;
        } else if (star != std::string::npos) {
            // The last star takes one more character and matching resumes behind it. With "a*c"
            // and "abcc" the star takes nothing, then "b", and finally "bc", because the first "c"
            // leaves a character of the name over.
            m = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest; any other mask character left over means no match.
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

// ---- CPFileInfo

CPFileInfo::CPFileInfo(const std::string& path) : _path(path) {}

CPFileInfo::~CPFileInfo() = default;

// On POSIX systems the native form is the portable form.
std::string CPFileInfo::toNative(const std::string& portable) const {
    return portable;
}

std::string CPFileInfo::path() const {
    return _path;
}

std::string CPFileInfo::getName() const {
    std::string p = path();
    std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

void CPFileInfo::setPath(const std::string& path) {
    _path = path;
}

// The caller owns the copy. CPFolderInfo has its own version, so that a copied folder remains a
// folder.
CPFileInfo* CPFileInfo::clone() const {
    return new CPFileInfo(*this);
}

std::string CPFileInfo::folder() const {
    std::string p = path();
    std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

std::string CPFileInfo::baseName() const {
    std::string n = name();
    std::size_t dot = n.rfind('.');
    return dot == std::string::npos ? n : n.substr(0, dot);
}

// The dot itself is left out, so the setters add it again. "a.tar.gz" splits at the last dot into
// "a.tar" and "gz".
std::string CPFileInfo::extension() const {
    std::string n = name();
    std::size_t dot = n.rfind('.');
    return dot == std::string::npos ? std::string() : n.substr(dot + 1);
}

void CPFileInfo::setName(const std::string& name) {
    _path = toNative(folder() + name);
}

void CPFileInfo::setBaseName(const std::string& base) {
    std::string ext = extension();
    _path = toNative(folder() + base + (ext.empty() ? std::string() : "." + ext));
}

void CPFileInfo::setExtension(const std::string& ext) {
    _path = toNative(folder() + baseName() + (ext.empty() ? std::string() : "." + ext));
}

void CPFileInfo::getVolume(std::string& out) const {
    std::string p = path();
    // out keeps its value unless the path starts with a slash and goes on after it; "/C/Temp/"
    // gives "C".
    if (p.size() > 1 && p[0] == '/') {
        std::size_t next = p.find('/', 1);
        out = p.substr(1, next == std::string::npos ? std::string::npos : next - 1);
    }
}

void CPFileInfo::setVolume(const std::string& volume) {
    std::string p = path();
    std::size_t first = p.find('/');
    if (first == std::string::npos) {
        p = "/" + volume;
    } else if (first > 0) {
        // The first component counts as the volume even without a slash before it: with "D", both
        // "C/x" and "/C/x" become "/D/x".
        p = "/" + volume + p.substr(first);
    } else {
        std::size_t second = p.find('/', 1);
        p = "/" + volume + (second == std::string::npos ? std::string() : p.substr(second));
    }
    _path = toNative(p);
}

bool CPFileInfo::isReadableRegularFile() const {
    return !_path.empty() && cposIsReadableRegularFile(_path);
}

// Counts folders from 0 and leaves out the file name: in "/C/Temp/a.txt", 0 is "C", 1 is "Temp"
// and 2 returns false with out unchanged. Empty parts between doubled slashes are not counted.
bool CPFileInfo::component(int index, std::string& out) const {
    if (index < 0)
        return false;
    std::string f = folder();
    int current = 0;
    std::size_t start = 0;
    while (start < f.size()) {
        std::size_t slash = f.find('/', start);
        if (slash == std::string::npos)
            slash = f.size();
        if (slash > start) {
            if (current == index) {
                out = f.substr(start, slash - start);
                return true;
            }
            ++current;
        }
        start = slash + 1;
    }
    return false;
}

std::string CPFileInfo::parentFolder(const std::string& folder) {
    if (folder.size() < 2)
        return folder;
    // The search starts before the trailing slash and so finds the one that ends the parent:
    // "/a/b/" gives "/a/". With no such slash, as in "a/", the folder comes back unchanged.
    std::size_t slash = folder.rfind('/', folder.size() - 2);
    return slash == std::string::npos ? folder : folder.substr(0, slash + 1);
}

std::string CPFileInfo::walk(std::string folder, const std::string& relative) {
    // Each component of the relative path works on the folder built so far, so that "a/../b"
    // ends in b.
    std::size_t start = 0;
    // A leading or doubled slash yields an empty part, which is skipped, so "/b" is also taken
    // relative to the folder.
    while (start < relative.size()) {
        std::size_t slash = relative.find('/', start);
        if (slash == std::string::npos)
            slash = relative.size();
        std::string part = relative.substr(start, slash - start);
        if (part == "..")
            folder = parentFolder(folder);
        else if (!part.empty() && part != ".")
            folder += part + "/";
        start = slash + 1;
    }
    return folder;
}

void CPFileInfo::moveRelative(const std::string& relative) {
    if (relative.empty())
        return;
    // The file name is set aside while the folder moves: "/x/a.txt" with "../y" becomes
    // "/y/a.txt".
    std::string n = name();
    _path = toNative(walk(folder(), relative) + n);
}

void CPFileInfo::moveUp() {
    std::string f = folder();
    std::string parent = parentFolder(f);
    if (parent != f)
        _path = toNative(parent + name());
}

// ---- CPFolderInfo

CPFolderInfo::CPFolderInfo(const std::string& path) : CPFileInfo() {
    // The base constructor stores a path as given; setPath adds the final slash that the other
    // methods rely on.
    setPath(path);
}

std::string CPFolderInfo::toNative(const std::string& portable) const {
    if (!portable.empty() && !endsWithSlash(portable))
        return CPFileInfo::toNative(portable + "/");
    return CPFileInfo::toNative(portable);
}

std::string CPFolderInfo::getName() const {
    std::string p = path();
    // With the final slash left on, the name would come out empty.
    while (endsWithSlash(p))
        p.pop_back();
    std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

void CPFolderInfo::setPath(const std::string& path) {
    // An empty folder path stays empty (the current folder); it never becomes the root.
    if (path.empty() || endsWithSlash(path))
        _path = path;
    else
        _path = toNative(path + "/");
}

void CPFolderInfo::moveRelative(const std::string& relative) {
    if (relative.empty())
        return;
    // The whole path is the folder here, so no name is split off and appended again.
    _path = toNative(walk(path(), relative));
}

void CPFolderInfo::moveUp() {
    _path = toNative(parentFolder(path()));
}

CPFileInfo* CPFolderInfo::clone() const {
    return new CPFolderInfo(*this);
}

bool CPFolderInfo::exists() const {
    return cposIsDirectory(_path);
}

void CPFolderInfo::find(CPFindRule& rule, CPFind& target) const {
    std::vector<CPOSFolderEntry> entries;
    if (!cposListFolder(_path, entries))
        return;
    // Targets receive the entries in name order, however the system lists them; names that differ
    // only in case keep their listed order.
    std::stable_sort(entries.begin(), entries.end(), [](const CPOSFolderEntry& a, const CPOSFolderEntry& b) {
        return lessNoCase(a.name, b.name);
    });
    for (const CPOSFolderEntry& e : entries) {
        if (!cpMatchMask(rule.mask(), e.name))
            continue;
        // The entry carries the bare name without this folder's path. It is destroyed at the end
        // of each turn, so a target that keeps it must clone it, as CPFindList does.
        std::unique_ptr<CPFileInfo> entry;
        if (e.isFolder)
            entry.reset(new CPFolderInfo(e.name));
        else
            entry.reset(new CPFileInfo(e.name));
        entry->setLink(e.isLink);
        if (rule.accept(entry.get()) && !target.found(entry.get()))
            return;
    }
}

bool CPFolderInfo::remove() const {
    // Never an empty path (the current folder), never through a symbolic link.
    if (_path.empty() || cposIsSymbolicLink(_path))
        return false;
    std::vector<CPOSFolderEntry> entries;
    cposListFolder(_path, entries);
    for (const CPOSFolderEntry& e : entries) {
        if (!e.isFolder || e.isLink)
            continue;
        // A copy moved one level down removes its own content and then itself. The first failure
        // ends the whole removal, and what went before it stays removed.
        CPFolderInfo sub(*this);
        sub.moveRelative(e.name);
        if (!sub.remove())
            return false;
    }
    for (const CPOSFolderEntry& e : entries) {
        // Links to folders are removed here like files and are not entered above, so the folders
        // they point to keep their content.
        if (e.isFolder && !e.isLink)
            continue;
        if (!cposRemoveFile(_path + e.name))
            return false;
    }
    return cposRemoveEmptyFolder(_path);
}

// ---- CPFindList

bool CPFindList::found(CPFileInfo* entry) {
    // clone() keeps the difference between file and folder, and the list does not depend on the
    // caller's entry afterwards.
    _entries.push_back(entry->clone());
    return true;
}

void CPFindList::forward(CPFindRule& rule, CPFind& target) {
    for (CPFileInfo* entry : _entries)
        if (rule.accept(entry) && !target.found(entry))
            return;
}

void CPFindList::sort() {
    std::stable_sort(_entries.begin(), _entries.end(), [](const CPFileInfo* a, const CPFileInfo* b) {
        // The extension is ignored: "a.txt" and "A.png" compare equal and keep their order.
        return lessNoCase(a->baseName(), b->baseName());
    });
}

void CPFindList::sortByNameBytes() {
    // Case and extension count here, so "B" comes before "a".
    std::stable_sort(_entries.begin(), _entries.end(),
                     [](const CPFileInfo* a, const CPFileInfo* b) { return a->name() < b->name(); });
}

// Compares what the system reports and not the text, so two spellings of one path can match. If
// either identity cannot be read the answer is false, even for equal strings.
bool cpSameFile(const std::string& a, const std::string& b) {
    CPOSFileIdentity x;
    CPOSFileIdentity y;
    return cposFileIdentity(a, x) && cposFileIdentity(b, y) && x == y;
}
