#include "OROWindow.h"

// Placeholder bodies: replaced as the window's parts land.
void OROWindow::updateModelIRViews() {}

void OROWindow::updateImportIRViews() {}

void OROWindow::updateIRInfo() {}

void OROWindow::showReversed(bool /*on*/) {}

int OROWindow::modelChannelCount() const {
    return 0;
}

int OROWindow::importChannelCount() const {
    return 0;
}

void OROWindow::enableStereoModeButton(const char* /*name*/, int /*modelChannels*/) {}
