// The effect's idle call and the window layer: it pumps the open editor windows, keeps
// automation edits open while a mouse button is held, and opens no display by itself.
#include "EffectTestSupport.h"

#include "CPDialogHook.h"
#include "CPWidget.h"
#include "XvfbServer.h"
#include "os/CPOSBackend.h"
#include "os/headless/CPHeadlessScreen.h"

#include <gtest/gtest.h>

namespace {
// Drives the effect's idle call with a scripted host and checks that it pumps open windows and
// that an automation edit ends once no mouse button is held. SetUp writes the default model before
// an effect is built and clears gTestHost, the global in which the callback records ended edits,
// so one test's edits cannot show up in the next.
class EffectWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeTestModel(content.folder() + kDefaultModelPath, 2, 22050, 1);
        gTestHost = TestHost();
    }
    TestContent content;
    CPScriptedDialogs dialogs;
};

struct Clicks : CPWidget {
    using CPWidget::CPWidget;
    int downs = 0;
    int onLButtonDown(const CPMouseEvent&) override { return ++downs; }
};

CPOSEvent leftButton(CPOSEvent::Type type, CPWindowHandle window, int state) {
    CPOSEvent e;
    e.type = type;
    e.window = window;
    e.button = kOSButtonLeft;
    e.state = state;
    return e;
}
} // namespace

TEST_F(EffectWindowTest, ConstructionAndIdleOpenNoDisplay) {
    // A display is on offer here, so the null backend below shows that construction and idle did
    // not ask for one.
    XvfbServer server;
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not available";
    auto effect = makeEffect();
    effect->fxIdle();
    effect->setParameterAutomated(0, 0.5f);
    effect->fxIdle();
    EXPECT_EQ(cposActiveBackend(), nullptr) << "a display opens only with an editor window";
    EXPECT_EQ(gTestHost.endEdits, (std::vector<int>{0})) << "no display: no button is held";
}

TEST_F(EffectWindowTest, EditsStayOpenWhileTheButtonIsHeld) {
    cposSetBackendPreference("headless");
    auto effect = makeEffect();
    {
        // The inner scope destroys the window before the headless preference is withdrawn and the
        // backend is expected to be gone.
        Clicks window(nullptr, false);
        window.show();
        ASSERT_NE(window.window(), 0u);
        cposHeadlessInject(leftButton(CPOSEvent::kButtonPress, window.window(), 0));
        effect->fxIdle();
        EXPECT_EQ(window.downs, 1) << "the effect's idle call pumps the window";
        effect->setParameterAutomated(3, 0.25f);
        effect->fxIdle();
        EXPECT_TRUE(gTestHost.endEdits.empty()) << "the button is still down";
        // The state is that of the moment before the event, as in X11: 0 for the press, the left
        // button for the release.
        cposHeadlessInject(leftButton(CPOSEvent::kButtonRelease, window.window(), kButtonLeft));
        effect->fxIdle();
        EXPECT_EQ(gTestHost.endEdits, (std::vector<int>{3}));
    }
    cposSetBackendPreference(nullptr);
    EXPECT_EQ(cposActiveBackend(), nullptr);
}
