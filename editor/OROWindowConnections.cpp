#include "OROWindow.h"

// Placeholder bodies: replaced as the window's parts land.
void OROWindow::connectControls() {}

void OROWindow::onPatternChosen(ZCtrlBase* /*control*/) {}

void OROWindow::onRemoveSilence(ZCtrlBase* /*control*/) {}

void OROWindow::onRemoveDirect(ZCtrlBase* /*control*/) {}

void OROWindow::onAux1Chosen(ZCtrlBase* /*control*/) {}

void OROWindow::onAux2Chosen(ZCtrlBase* /*control*/) {}

void OROWindow::onKnobModeChosen(ZCtrlBase* /*control*/) {}

void OROWindow::onCpuLoadChanged(ZCtrlBase* /*control*/) {}

void OROWindow::onRestoreGlobals(ZCtrlBase* /*control*/) {}

void OROWindow::onToolTipSwitch(ZCtrlBase* /*control*/) {}

void OROWindow::onPresetSizeChosen(ZCtrlBase* /*control*/) {}

void OROWindow::onPresetTypeChosen(ZCtrlBase* /*control*/) {}

void OROWindow::onERComposer(ZCtrlBase* /*control*/) {}

void OROWindow::onTailComposer(ZCtrlBase* /*control*/) {}

void OROWindow::onAttackTime() {}

void OROWindow::onDecayTime() {}

void OROWindow::onLength() {}

void OROWindow::onAttackSlope() {}

void OROWindow::onDecaySlope() {}

void OROWindow::clearImportFiles() {}

void OROWindow::saveDefaultSettings() {}

void OROWindow::cycleModelChannel() {}

void OROWindow::cycleImportChannel() {}

void OROWindow::selectParameterDisplay(int /*knob*/) {}
