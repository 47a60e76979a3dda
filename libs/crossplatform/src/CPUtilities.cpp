/*
 * Gives the path and folder of the host executable and of the plugin module, and holds small
 * string helpers for case, escaping, replacement and trace output. The path functions turn
 * separators into '/' before CPFileInfo derives the folder. The escape, removal and replace
 * helpers build their result in a separate string and then swap it in; the XML pair rests on
 * replaceAll.
 */
#include "CPUtilities.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "CPFileInfo.h"
#include "os/CPOSModule.h"

namespace {
void toForwardSlashes(std::string& s) {
    for (char& c : s)
        if (c == '\\')
            c = '/';
}
} // namespace

bool getHostExecutablePath(std::string& out) {
    out = cposExecutablePath();
    toForwardSlashes(out);
    return true;
}

std::string hostExecutablePath() {
    std::string path;
    getHostExecutablePath(path);
    return path;
}

bool getPluginModulePath(std::string& out) {
    out = cposModulePath();
    toForwardSlashes(out);
    return true;
}

void getHostExecutableFolder(std::string& out) {
    std::string path;
    getHostExecutablePath(path);
    out = CPFileInfo(path).nativeFolder();
}

std::string getHostExecutableFolder() {
    std::string out;
    getHostExecutableFolder(out);
    return out;
}

void getPluginModuleFolder(std::string& out) {
    std::string path;
    getPluginModulePath(path);
    out = CPFileInfo(path).nativeFolder();
}

std::string getPluginModuleFolder() {
    std::string out;
    getPluginModuleFolder(out);
    return out;
}

std::string cpAsciiLowered(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        c = cpAsciiLower(c);
    return out;
}

std::string cpAsciiUppered(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        c = cpAsciiUpper(c);
    return out;
}

std::string concatString(const std::string& head, const std::string& tail) {
    return head + tail;
}

void debugTrace(const char* format, ...) {
    // The environment variable is looked up on each call, and nothing is formatted while it is
    // unset.
    if (!format || !std::getenv("ONDEVAR_TRACE"))
        return;
    char buffer[256 + 1];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, 256, format, args);
    va_end(args);
    if (n < 0)
        return;
    // vsnprintf returns the length the full text would have had but stores at most 255 characters
    // and a terminator. For n = 300 the length is cut to 255; the newline then replaces the
    // terminator, which fwrite does not need.
    std::size_t length = n < 255 ? static_cast<std::size_t>(n) : 255u;
    buffer[length] = '\n';
    std::fwrite(buffer, 1, length + 1, stderr);
}

void escapeCString(std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\a':
            out += "\\a";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
    text.swap(out);
}

void unescapeCString(std::string& text) {
    if (text.find('\\') == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A backslash that ends the text, or one before a character outside the list, is copied as
        // it stands, so "\q" stays two characters.
        if (c == '\\' && i + 1 < text.size()) {
            char e = text[i + 1];
            if (e == '\\' || e == 'a' || e == 'n' || e == 't' || e == 'r') {
                ++i;
                if (e == '\\')
                    out += '\\';
                else if (e == 'a')
                    out += '\a';
                else if (e == 'n')
                    out += '\n';
                else if (e == 't')
                    out += '\t';
                // "\r" gives no character.
                continue;
            }
        }
        out += c;
    }
    text.swap(out);
}

void toUpperInPlace(std::string& text) {
    // The cast is needed because std::toupper is undefined for negative values, which a plain char
    // above 0x7F can have.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

void removeCharacters(std::string& text, const std::string& set) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (set.find(c) == std::string::npos)
            out += c;
    text.swap(out);
}

// Scans once from left to right and does not look at inserted text again, so to may contain from:
// replacing "a" with "aa" in "aba" gives "aabaa" and ends. An empty from would match without
// moving on, hence the early return.
bool replaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (text.empty() || from.empty())
        return true;
    std::string out;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(from, start);
        if (at == std::string::npos)
            break;
        out.append(text, start, at - start);
        out += to;
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    text.swap(out);
    return true;
}

void escapeXMLText(std::string& text) {
    // The ampersand has to go first; later it would also escape the ampersands that the other
    // steps insert, turning "<" into "&amp;lt;".
    replaceAll(text, "&", "&amp;");
    replaceAll(text, "<", "&lt;");
    replaceAll(text, ">", "&gt;");
    replaceAll(text, "\"", "&quot;");
}

void unescapeXMLText(std::string& text) {
    replaceAll(text, "&lt;", "<");
    replaceAll(text, "&gt;", ">");
    replaceAll(text, "&quot;", "\"");
    // Comes last so that "&amp;lt;" becomes "&lt;" and is not decoded a second time into "<".
    replaceAll(text, "&amp;", "&");
}
