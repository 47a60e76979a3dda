// What the module prepares for the editor before any editor window exists: the record whose
// first use registers the editor's GUI classes, the rule that finds the main layout, and the
// global list of GUI images loaded when the module is attached to a process.
#pragma once

#include <string>

struct PluginEnvironment {
    bool initialised = false;
    // The program's registry key path; empty until the first getPluginEnvironment.
    std::string registryKeyPath;
};

// The process-wide record. The first call sets the key path and registers the editor's classes
// with the GUI class factory; later calls return it unchanged. GUI thread only.
PluginEnvironment& getPluginEnvironment();

// The main layout file: the registry value "Path" when set, else "Resource Location" (a '/'
// appended when it ends in no separator) + "ORO.xml", else the content folder's
// "Resources/ORO.xml".
std::string guiLayoutPath();

std::string getProductName();

// At module attach: sets the resource folder to the layout's folder, loads the GUI images (the
// folder's override files, then the module's own) and hands each to the image cache with one
// reference. A second call while the list exists does nothing.
void loadGuiResources();
// At module detach: gives back the references taken by loadGuiResources and frees the list.
void releaseGuiResources();
// Whether the global image list exists, and how many images it holds.
bool guiResourcesLoaded();
int guiResourceCount();
