// The product's names, its registry key, typed registry values and the content folder with the
// entries the system uses under it.
#pragma once

#include <string>

class CPValue;

// Process-wide name texts. Constant arrays, so that they are valid in every static initialiser.
inline constexpr char productName[] = "Ondevar";
inline constexpr char makerName[] = "Talvo";

// "Software\<maker>\<product without blanks and | > < : / \" \\ ? *>".
std::string registryKeyPath();

// The section argument is accepted and ignored: every value lives directly under the key.
// Parses the value's text (at most 1023 characters) into value's current type; false, with value
// unchanged, when the value is absent, empty or longer.
bool readRegistryValue(const std::string& keyPath, const char* section, const char* valueName,
                       CPValue& value);
// The value's text (at most 1023 characters), or defaultText when it is absent, empty or longer;
// out receives the same text.
std::string readRegistryString(const std::string& keyPath, std::string& out, const char* section,
                               const char* valueName, const std::string& defaultText);
// Writes value.toString(); the key is created when missing. False when the store cannot be
// written.
bool writeRegistryValue(const std::string& keyPath, const char* section, const char* valueName,
                        const CPValue& value);

// The content folder, ending in a separator: the value "Content Location" when it is set, else
// the plug-in module's folder followed by "Contents/". Evaluated on every call.
std::string contentFolder();

// Entries under the content folder.
inline constexpr char kFactoryModelFolder[] = "Models/"; // factory models, *.hdir
inline constexpr char kUserModelFolder[] = "user/";      // user models, *.irm
inline constexpr char kPresetFolder[] = "Presets/";      // full presets, *.fxp
inline constexpr char kEQPresetFolder[] = "EQ/";
inline constexpr char kTailPresetFolder[] = "Tail/";
inline constexpr char kResourceLayoutPath[] = "Resources/ORO.xml";
inline constexpr char kSndfileContentPath[] = "bin/libsndfile.qkf";
inline constexpr char kDefaultModelPath[] = "Models/Studio Large.hdir";
inline constexpr char kFactoryModelExtension[] = "hdir";
inline constexpr char kUserModelExtension[] = "irm";

// True when a path read from a file or chunk stays inside the folder it is appended to: no ".."
// component (with '/' or '\' as separator), no embedded zero, and not absolute (no leading
// separator, no drive such as "C:").
bool isContainedRelativePath(const std::string& relative);
// contentFolder() + relative into out; false (out empty) when relative would leave the folder.
bool contentFilePath(const std::string& relative, std::string& out);
