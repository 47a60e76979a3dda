#pragma once

#include "CPDialogHook.h"

// The dialogs of the open desktop backend (helper programs placed over our window); without
// an open backend, or on another thread than its own, the debug trace and the safe answer.
CPDialogBackend* cposDefaultDialogBackend();

// The save name with the selected type's extension added when it has none (shared by
// saveFileDialog and the backends, which check for overwriting on the final name).
std::string cpSaveNameWithTypeExtension(const std::string& path, const std::vector<CPFileType>& types,
                                        int typeIndex);
