#include "OROWindow.h"

#include "CPFileInfo.h"
#include "OROFileEvent.h"
#include "OROFolderEvent.h"

// Placeholder bodies: replaced as the window's parts land.
void OROWindow::onPresetChosen(const OROFileEvent& /*event*/) {}

void OROWindow::onEQPresetChosen(const OROFileEvent& /*event*/) {}

void OROWindow::onRenderTailPresetChosen(const OROFileEvent& /*event*/) {}

void OROWindow::onModelChosen(const OROFileEvent& /*event*/) {}

void OROWindow::savePreset(const OROFileEvent& /*event*/) {}

void OROWindow::saveEQPreset(const OROFileEvent& /*event*/) {}

void OROWindow::saveModelPreset(const OROFileEvent& /*event*/) {}

void OROWindow::saveRenderTailPreset(const OROFileEvent& /*event*/) {}

void OROWindow::deletePreset(const OROFileEvent& /*event*/) {}

void OROWindow::deleteEQPreset(const OROFileEvent& /*event*/) {}

void OROWindow::deleteModelPreset(const OROFileEvent& /*event*/) {}

void OROWindow::deleteRenderTailPreset(const OROFileEvent& /*event*/) {}

void OROWindow::onImportFileChosen(const OROFileEvent& /*event*/) {}

void OROWindow::confirmDelete(const CPFileInfo& /*file*/, const char* /*title*/) {}

void OROWindow::onAudioFolderChanged(const OROFolderEvent& /*event*/) {}

void OROWindow::saveModel() {}
