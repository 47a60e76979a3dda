// Test hooks of the X11 blit.
#pragma once

// Test hooks of the X11 paint concern: whether blits may use a shared-memory segment, and
// whether one is attached now.
void cposX11SetSharedMemory(bool allowed);
bool cposX11UsingSharedMemory();
