/*
 * Builds the product's registry key, moves values through it as text, and turns relative content
 * paths into full ones. Both readers fetch through readText, so absent and empty text fail alike,
 * and only then parse or fall back to a default. The content folder comes from that same key or,
 * failing that, from the module's folder, and contentFilePath checks a path before joining it on.
 */
#include "ProductRegistry.h"

#include "CPRegistry.h"
#include "CPUtilities.h"
#include "CPValue.h"

#include <cctype>
#include <vector>

namespace {

// registryGetString keeps room for the stored terminating zero: a buffer of capacity bytes holds
// at most capacity - 2 characters.
bool readText(const std::string& keyPath, const char* valueName, int maxChars, std::string& out) {
    // Zero-filled, so a call that stores nothing reads as empty text; 1023 characters need 1025
    // bytes.
    std::vector<char> buffer(static_cast<size_t>(maxChars) + 2, '\0');
    registryGetString(keyPath.c_str(), valueName, buffer.data(), static_cast<int>(buffer.size()));
    buffer.back() = '\0';
    out.assign(buffer.data());
    return !out.empty();
}

constexpr int kMaxValueChars = 1023;
constexpr int kMaxContentLocationChars = 259;

} // namespace

std::string registryKeyPath() {
    std::string product = productName;
    removeCharacters(product, " |><:/\"\\?*");
    return std::string("Software\\") + makerName + "\\" + product;
}

bool readRegistryValue(const std::string& keyPath, const char* /*section*/, const char* valueName,
                       CPValue& value) {
    std::string text;
    if (!readText(keyPath, valueName, kMaxValueChars, text))
        return false;
    return value.fromString(text);
}

std::string readRegistryString(const std::string& keyPath, std::string& out, const char* /*section*/,
                               const char* valueName, const std::string& defaultText) {
    std::string text;
    // Reading into a local keeps defaultText intact when the caller passes one string as both out
    // and defaultText.
    out = readText(keyPath, valueName, kMaxValueChars, text) ? text : defaultText;
    return out;
}

bool writeRegistryValue(const std::string& keyPath, const char* /*section*/, const char* valueName,
                        const CPValue& value) {
    return registrySetString(keyPath.c_str(), valueName, value.toString().c_str()) == kRegistryOK;
}

std::string contentFolder() {
    std::string folder;
    if (!readText(registryKeyPath(), "Content Location", kMaxContentLocationChars, folder)) {
        getPluginModuleFolder(folder);
        folder += "Contents/";
    }
    const char last = folder.empty() ? '\0' : folder.back();
    if (last != '/' && last != '\\')
        folder += '/';
    return folder;
}

bool isContainedRelativePath(const std::string& relative) {
    if (relative.find('\0') != std::string::npos)
        return false;
    // Absolute forms: a leading separator, or a drive ("C:") in front.
    if (!relative.empty() && (relative[0] == '/' || relative[0] == '\\'))
        return false;
    if (relative.size() >= 2 && relative[1] == ':' && std::isalpha(static_cast<unsigned char>(relative[0])))
        return false;
    size_t start = 0;
    // Compares whole components: a/../b fails at its second one, while a..b passes. After a
    // trailing separator one empty piece is compared, then start moves past the size and the loop
    // ends.
    while (start <= relative.size()) {
        size_t end = relative.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = relative.size();
        if (relative.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool contentFilePath(const std::string& relative, std::string& out) {
    // Cleared before the check, so a refusal leaves it empty; relative must therefore not be out
    // itself.
    out.clear();
    if (!isContainedRelativePath(relative))
        return false;
    out = contentFolder() + relative;
    return true;
}
