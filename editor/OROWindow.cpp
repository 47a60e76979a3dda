#include "OROWindow.h"

#include "PluginEnvironment.h"
#include "ReverbEffect.h"
#include "ZCtrlButtonGroup.h"
#include "ZCtrlFader.h"

OROWindow::OROWindow(ReverbEffect* effect)
    : ZWindow(nullptr, nullptr, false), _effect(effect), _parameterModel(effect) {
    for (int& style : _knobStyles)
        style = kNone;
}

OROWindow::~OROWindow() {
    zguiAssignReference(_vuInputL, nullptr);
    zguiAssignReference(_vuInputR, nullptr);
    zguiAssignReference(_vuOutputL, nullptr);
    zguiAssignReference(_vuOutputR, nullptr);
    zguiAssignReference(_levelKnobs, nullptr);
    zguiAssignReference(_bipolarKnobs, nullptr);
    zguiAssignReference(_panKnobs, nullptr);
    zguiAssignReference(_parameterDisplay, nullptr);
}

bool OROWindow::build() {
    if (!loadLayout())
        return false;
    _effect->refreshGUI();
    return true;
}

bool OROWindow::loadLayout() {
    return loadLayoutFile(guiLayoutPath());
}

void OROWindow::finishLoad() {
    ZCtrlBase::finishLoad();
}

void OROWindow::attachToParent(CPWidget* parent, bool child) {
    _parentWidget = parent;
    create(parent, child);
}


// Placeholder bodies: replaced as the window's parts land.
void OROWindow::showPresetsPage() {}

void OROWindow::showEditPage() {}

void OROWindow::showImportPage() {}

void OROWindow::showSetupPage() {}

void OROWindow::showAboutPage() {}

void OROWindow::closeAboutPage() {}

void OROWindow::selectEditSection(int /*section*/) {}

void OROWindow::showEQSection() {}

void OROWindow::leaveEQSection() {}

void OROWindow::applyEditSection() {}

void OROWindow::showEarlyComposer(bool /*on*/) {}

void OROWindow::showTailComposer(bool /*on*/) {}

int OROWindow::revMode() const {
    return 0;
}

ZCtrlPageGroup* OROWindow::mainPageGroup() const {
    return nullptr;
}
