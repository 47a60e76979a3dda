// A combo box in a window on a private Xvfb server, opened by a real pointer click and an entry
// chosen from its drop-down.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include "X11ForeignParent.h"
#include "X11TestPump.h"
#include "XvfbServer.h"
#include "ZComboBoxTestLayout.h"
#include "ZCtrlComboBox.h"
#include "ZCtrlComboBoxListView.h"
#include "ZCtrlTextEdit.h"
#include "ZWindow.h"
#include "os/CPOSBackend.h"
#include "os/CPOSProcess.h"

namespace {

// Opens a combo box with one pointer click and picks a row with a second, both sent by xdotool to
// a private X server. The clicks take effect while pumpUntil runs the event loop, so each is
// followed by a pump before its result is checked. The two handlers below write into locals of the
// test through their context pointer. Chosen keeps the latest choice together with a count, so
// that a choice reported twice shows as well as a wrong one.
struct Chosen {
    int count = 0;
    // -1 lies outside the entries' range 0 to 3, so a choice never reported can't pass for the
    // first entry.
    int index = -1;
    std::string text;
};

// The signal hands over the address of a pointer to the combo box, hence the cast to a double
// pointer. Index and text are read during the emission, so they show what a listener sees at that
// moment.
void recordChoice(void* context, void* argument) {
    auto* chosen = static_cast<Chosen*>(context);
    auto* combo = *static_cast<ZCtrlComboBox**>(argument);
    ++chosen->count;
    chosen->index = combo->selectedIndex();
    chosen->text = combo->selectedText();
}

void countOpening(void* context, void*) {
    ++*static_cast<int*>(context);
}

TEST(ZCtrlComboBoxX11, OpenedByAClickAndAnEntryChosenFromTheDropDown) {
    if (!cposProgramOnPath("Xvfb") || !cposProgramOnPath("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    XvfbServer server;
    if (!server.running())
        GTEST_SKIP() << "Xvfb did not start";
    Display* foreign = XOpenDisplay(server.display().c_str());
    ASSERT_NE(foreign, nullptr);
    cposSetBackendPreference("x11");
    Window parent = createForeignParent(foreign, 240, 200);
    {
        Chosen chosen;
        int openings = 0;
        auto host = std::make_unique<CPWidget>();
        host->attach(parent, false);
        auto* win = new ZWindow(nullptr, "editor", true);
        win->create(host.get(), true);
        const std::string layout = comboBoxLayout("ZWindow");
        ASSERT_TRUE(win->loadFromMemory(layout.data(), static_cast<int>(layout.size())));
        win->setPosition(ZPoint(10, 20));
        auto* combo = dynamic_cast<ZCtrlComboBox*>(win->findChild("combo", "ZCtrlComboBox"));
        ASSERT_NE(combo, nullptr);
        for (const char* entry : {"64", "128", "256", "512"})
            combo->addItem(entry);
        // Selected before the handlers are connected, so the counts start from zero whatever this
        // call emits.
        combo->setSelectedIndex(0);
        combo->itemChosen.connect(&chosen, &recordChoice);
        combo->dropDownOpened.connect(&openings, &countOpening);
        win->show();
        ASSERT_NE(win->osWindow(), 0u);
        // A condition that is never true makes this a plain 200 ms of pumping, which lets the
        // shown window settle before the pointer arrives.
        pumpUntil([] { return false; }, 200);

        // The combo box lies at window (10, 10), the window at (10, 20) of the screen.
        ASSERT_TRUE(xdotool({"mousemove", "70", "40", "click", "1"}));
        ASSERT_TRUE(pumpUntil([&] { return combo->isDropDownOpen(); }));
        EXPECT_EQ(openings, 1);
        EXPECT_EQ(win->focus(), static_cast<ZCtrlBase*>(combo->listView()));
        // Opening the list must not count as choosing the entry already selected.
        EXPECT_EQ(chosen.count, 0);

        // Rows of 12 pixels from window y 30: the third row's middle is at screen y 20 + 30 + 30.
        ASSERT_TRUE(xdotool({"mousemove", "60", "80", "click", "1"}));
        ASSERT_TRUE(pumpUntil([&] { return chosen.count > 0; }));
        // Pumps on after the first report, so that a second one would still be counted below.
        pumpUntil([] { return false; }, 100);
        EXPECT_EQ(chosen.count, 1);
        EXPECT_EQ(chosen.index, 2);
        EXPECT_EQ(chosen.text, "256");
        EXPECT_EQ(combo->selectedIndex(), 2);
        EXPECT_FALSE(combo->isDropDownOpen());
        auto* field = dynamic_cast<ZCtrlTextEdit*>(combo->findChild("EditText", "ZCtrlTextEdit"));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), "256");
        EXPECT_EQ(openings, 1);

        // The handlers point at locals of this block, so they are disconnected before the controls
        // are torn down.
        combo->itemChosen.disconnect(&chosen);
        combo->dropDownOpened.disconnect(&openings);
        win->clear();
        win->release();
        host.reset();
    }
    EXPECT_EQ(cposActiveBackend(), nullptr);
    cposSetBackendPreference(nullptr);
    XDestroyWindow(foreign, parent);
    XCloseDisplay(foreign);
}

} // namespace
