// The plain-text clipboard.
#pragma once

#include <string>

// The plain-text clipboard (UTF-8). With a window system open it is the desktop's clipboard;
// otherwise the text stays inside the process. Failures leave the clipboard unchanged or give
// the empty text; nothing is reported.
void clipboardSetText(const std::string& text);
std::string clipboardGetText();
