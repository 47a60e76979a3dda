// Small utilities: module and host paths, text escapes and replacements, the debug trace.
#pragma once

#include <string>

// The absolute, resolved file name of the host's executable / of this module, with '/' as the
// separator and no length limit. Both return true (an empty out when it cannot be found).
bool getHostExecutablePath(std::string& out);
bool getPluginModulePath(std::string& out);
// The host's executable path as getHostExecutablePath gives it (empty when unknown).
std::string hostExecutablePath();
// The native folder (with trailing separator) of those paths.
void getHostExecutableFolder(std::string& out);
std::string getHostExecutableFolder();
void getPluginModuleFolder(std::string& out);
std::string getPluginModuleFolder();

// Case mapping of names (file names, resource names, keywords): ASCII letters only, whatever
// locale the host has set (under tr_TR the C library maps 'I' to a dotless i).
inline char cpAsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
inline char cpAsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}
std::string cpAsciiLowered(const std::string& text);
std::string cpAsciiUppered(const std::string& text);

std::string concatString(const std::string& head, const std::string& tail);

// printf-style diagnostics, cut to 255 characters, with a line feed appended; written to
// stderr when the environment variable ONDEVAR_TRACE is set, else dropped.
void debugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// C-style escapes in place: BEL, TAB, LF, CR and '\' become "\a", "\t", "\n", "\r", "\\".
void escapeCString(std::string& text);
// "\\" -> '\', "\a" BEL, "\n" LF, "\t" TAB, "\r" removed; '\' before anything else stays.
void unescapeCString(std::string& text);
// Upper-cases the text byte by byte (the C locale's letters; other bytes stay).
void toUpperInPlace(std::string& text);
// Removes every character that occurs in set.
void removeCharacters(std::string& text, const std::string& set);
// Replaces every occurrence of from, left to right without overlaps; returns true.
bool replaceAll(std::string& text, const std::string& from, const std::string& to);
// "&" -> "&amp;" first, then "<", ">" and the double quote.
void escapeXMLText(std::string& text);
// "&lt;", "&gt;", "&quot;" and then "&amp;" turned back once each.
void unescapeXMLText(std::string& text);
