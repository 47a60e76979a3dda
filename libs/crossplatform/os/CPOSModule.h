// Platform layer: the paths of this module and of the host executable.
#pragma once

#include <string>

// The resolved absolute file name of the module (shared object or executable) that holds this
// code, empty when it cannot be found.
std::string cposModulePath();
// The resolved absolute file name of the process's executable, empty when it cannot be found.
std::string cposExecutablePath();
