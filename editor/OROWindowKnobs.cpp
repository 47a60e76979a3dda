#include "OROWindow.h"

// Placeholder bodies: replaced as the window's parts land.
void OROWindow::fillKnobTables() {}

void OROWindow::setKnobSlots(int /*slot1*/, int /*slot2*/, int /*slot3*/, int /*slot4*/, int /*slot5*/) {}

void OROWindow::bindKnobs() {}

void OROWindow::selectEQBand(OROEQControl* /*eq*/) {}

void OROWindow::setAuxAssignment(int /*captionIndex*/, int /*auxEntry*/, const char* /*comboName*/) {}

int OROWindow::findCaptionIndex(const std::string& /*text*/) const {
    return 0;
}
