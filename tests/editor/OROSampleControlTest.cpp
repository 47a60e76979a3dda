// The impulse-response panels: the waveform graphic that reads the effect's loaded model or
// imported response (sox-made files imported into the effect's stores), the channel it shows,
// and the panel that takes the window's records.
#include "IRViewInfo.h"
#include "OROEQControl.h"
#include "OROGraphicSample.h"
#include "OROSampleControl.h"
#include "OROWindow.h"
#include "PluginEnvironment.h"
#include "PngWriter.h"
#include "ReverbEffect.h"
#include "StateTestSupport.h"
#include "EQNode.h"
#include "ZCtrlButtonGroup.h"
#include "ZFSColor.h"
#include "ZGraphicEQ.h"
#include "ZGraphicText.h"
#include "ZSampleBuffer.h"
#include "os/CPOSBackend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Stands in for a host: it answers the version query with kVstVersion and every other opcode with
// 0, so an effect can be built without a real host behind it.
vst::VstIntPtr quietHost(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr, void*, float) {
    return opcode == vst::audioMasterVersion ? vst::kVstVersion : 0;
}

// A stereo WAV file of two different tones (left 220 Hz, right 880 Hz fading out).
std::string makeWav(const TestContent& content, const std::string& name, double seconds) {
    const std::string path = content.file(name);
    // The fade has no fade-in, stops at the end of the audio and takes the whole length to fade
    // out. Each file therefore starts loud and ends quiet, and the drawing test relies on that
    // difference.
    const std::string command = "sox -n -r 44100 -c 2 -b 16 '" + path + "' synth " + std::to_string(seconds) +
                                " sine 220 sine 880 fade 0 -0 " + std::to_string(seconds) + " 2>/dev/null";
    // sox reports success as exit status 0. An empty string stands for failure, and fill() asserts
    // on it before importing anything.
    return std::system(command.c_str()) == 0 ? path : std::string();
}

// Every test gets a headless editor window on its own effect. The stores belong to the effect and
// the panels belong to the window, so a test fills a store, builds a panel and compares what the
// waveform graphic points at with what the store holds.
class SamplePanels : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend is chosen before the first window exists, and TearDown() puts the preference
        // back with nullptr so that later tests are not bound to it.
        cposSetBackendPreference("headless");
        effect = std::make_unique<ReverbEffect>(quietHost);
        win = new OROWindow(effect.get());
        win->setSize(ZSize(320, 140));
        win->show();
    }
    void TearDown() override {
        // The window goes first because it was built with a bare pointer to the effect.
        win->release();
        effect.reset();
        cposSetBackendPreference(nullptr);
    }
    // A panel with the file text and the waveform graphic named graphicName.
    OROSampleControl* panel(ZCtrlBase* parent, const char* graphicName, const char* textName = "~FileText") {
        // The parent may be nullptr, which gives a panel outside any window; the caller then has
        // to release it.
        auto* p = new OROSampleControl(parent, "~Group");
        p->setPosition(ZPoint(10, 10));
        p->setSize(ZSize(300, 120));
        auto* text = new ZGraphicText(nullptr, textName);
        text->setText("before");
        // The two graphics join the panel's own tree, which is where findGraphic() and
        // sampleGraphic() find them again.
        p->graphics().appendChild(text);
        auto* wave = new OROGraphicSample(nullptr, graphicName);
        wave->setPosition(ZPoint(0, 20));
        wave->setSize(ZSize(300, 100));
        // In this colour green is 0xC0 and red 0x40, a difference of 128. The pixel count in the
        // drawing test asks for more than 60, so the fill is clearly told from the background.
        ZFSColor green(0xFF40C040u);
        green.setSourceIntensity(1.0f);
        green.setDestIntensity(1.0f);
        wave->setFillStyle(green);
        p->graphics().appendChild(wave);
        return p;
    }
    // Stereo files into the slots 0, 2, 4 of a store: 2, 4 or 6 channels.
    void fill(ModelStore& store, int channels) {
        // Each file is stereo, so slots advance by two: 4 channels mean files at slots 0 and 2.
        // Their lengths differ, 0.15 s and 0.25 s, with 0.35 s for slot 4, so the comparisons with
        // minLength() are made with files of unequal length.
        for (int slot = 0; slot < channels; slot += 2) {
            const std::string wav = makeWav(content, "ir" + std::to_string(slot) + ".wav", 0.15 + 0.05 * slot);
            // A failed ASSERT leaves only this helper and the calling test goes on, which is why
            // the tests still check their buffers for nullptr before using them.
            ASSERT_FALSE(wav.empty());
            ASSERT_EQ(store.importAudioFile(wav.c_str(), slot), kImportOk);
        }
        ASSERT_EQ(store.channelCount(), channels);
    }
    // Asks the graphic anew on every call, so a test sees the store as it is at that moment. The
    // panel must have a waveform graphic; the buffer itself may be nullptr.
    static ZSampleBuffer* bufferOf(OROSampleControl* p) { return p->sampleGraphic()->sampleBuffer(); }

    // Declared first and so destroyed last: the temporary files outlive the effect that imported
    // them.
    TestContent content;
    std::unique_ptr<ReverbEffect> effect;
    // Not owned by a smart pointer; TearDown() ends it with release().
    OROWindow* win = nullptr;
};

// A record's channel is drawn when it lies in 0 to channels - 1, and channel 0 is drawn otherwise.
// With 2 channels, record 1 draws 1, while 2, 3, -1 and 1 << 30 all draw 0.
TEST_F(SamplePanels, TheRecordsChannelIsShownOrTheFirstWhenTheResponseLacksIt) {
    struct Case {
        int channels;   // of the loaded model
        int channel;    // of the record
        int shown;      // the model's channel drawn
    };
    const Case cases[] = {
        {2, 0, 0}, {2, 1, 1}, {2, 3, 0}, {2, 2, 0}, {2, -1, 0}, {2, 1 << 30, 0},
        {4, 3, 3}, {4, 2, 2}, {4, 4, 0}, {6, 5, 5}, {6, 4, 4}, {6, 6, 0},
    };
    OROSampleControl* p = panel(win, "SampleLine");
    // Cases with the same channel count stand together, so the twelve cases need three fills. One
    // panel serves them all and has to follow each change of the store.
    int filled = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, record " << c.channel);
        ModelStore& store = effect->loadedModelStore();
        if (filled != c.channels) {
            store.clear();
            fill(store, c.channels);
            filled = c.channels;
        }
        IRViewInfo info;
        info.channel = c.channel;
        info.window = win;
        p->showIR(info);
        ZSampleBuffer* b = bufferOf(p);
        ASSERT_NE(b, nullptr);
        // This compares addresses, not sample values: the buffer points straight into the store's
        // memory. That is why ownsSamples must be false further down, or the store's samples would
        // be freed twice.
        EXPECT_EQ(b->samples, store.samples()[c.shown]);
        EXPECT_EQ(b->_count, store.minLength());
        EXPECT_EQ(b->first, 0);
        // The last index is inclusive: a response of 100 samples runs from 0 to 99.
        EXPECT_EQ(b->last, store.minLength() - 1);
        EXPECT_FLOAT_EQ(b->minValue, -1.0f);
        EXPECT_FLOAT_EQ(b->maxValue, 1.0f);
        EXPECT_FALSE(b->ownsSamples);
        // The graphic keeps the number the record asked for even when it draws another one. For
        // {2, 3, 0} channel 0 is drawn and channel() still returns 3.
        EXPECT_EQ(p->sampleGraphic()->channel(), c.channel);
    }
}

TEST_F(SamplePanels, TheGraphicsNameChoosesModelOrImportOnce) {
    // Both stores are filled, so a graphic that picked the wrong one would show a valid but
    // different address rather than nullptr.
    fill(effect->loadedModelStore(), 2);
    fill(effect->importedModelStore(), 4);
    struct Case {
        const char* name;
        bool import;
    };
    // The word Import may stand anywhere in the name, as xImportx shows; names without it read the
    // loaded model.
    const Case cases[] = {{"SampleLine", false}, {"EQSampleLine", false}, {"ImportSampleLine", true}, {"xImportx", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OROSampleControl* p = panel(win, c.name);
        OROGraphicSample* wave = p->sampleGraphic();
        wave->setChannel(1);
        ModelStore& store = c.import ? effect->importedModelStore() : effect->loadedModelStore();
        // This look-up settles which store the graphic reads, so it has to come before the
        // renaming below.
        ASSERT_NE(bufferOf(p), nullptr);
        EXPECT_EQ(wave->isImport(), c.import);
        EXPECT_EQ(wave->effect(), effect.get());
        EXPECT_EQ(bufferOf(p)->samples, store.samples()[1]);
        EXPECT_EQ(bufferOf(p)->_count, store.minLength());
        // The new name would select the other store if names were read again. The address below
        // must stay the same.
        wave->setName(c.import ? "SampleLine" : "ImportSampleLine");
        EXPECT_EQ(bufferOf(p)->samples, store.samples()[1]) << "decided at the first look-up";
        EXPECT_EQ(wave->isImport(), c.import);
        // The panel is taken out of the window before it is released, so the window keeps no
        // pointer to it and the next case starts without it.
        win->takeChild(p);
        p->release();
    }
}

TEST_F(SamplePanels, NothingIsShownWithoutAnEditorWindowOrWithoutChannels) {
    fill(effect->loadedModelStore(), 2);
    // A plain ZWindow offers no effect, so the look-up has to end with nullptr although the loaded
    // model is filled.
    ZWindow* plain = new ZWindow(nullptr, "plain");
    OROSampleControl* outside = panel(plain, "SampleLine");
    EXPECT_EQ(bufferOf(outside), nullptr);
    EXPECT_EQ(outside->sampleGraphic()->effect(), nullptr);
    plain->invalidateRect(plain->bounds());
    EXPECT_EQ(outside->sampleGraphic()->getImage(), nullptr) << "nothing rendered";
    plain->release();

    OROSampleControl* lone = panel(nullptr, "SampleLine");
    EXPECT_EQ(bufferOf(lone), nullptr);
    lone->release();

    OROSampleControl* import = panel(win, "ImportSampleLine");
    EXPECT_EQ(bufferOf(import), nullptr) << "no imported response";
    // The same panel found nothing a moment ago. An empty result must not be remembered, or a
    // response imported later would stay invisible.
    fill(effect->importedModelStore(), 2);
    EXPECT_NE(bufferOf(import), nullptr) << "read again at every render";
    effect->importedModelStore().clear();
    EXPECT_EQ(bufferOf(import), nullptr);
}

TEST_F(SamplePanels, ARecordSetsTheFileNameAndHasTheWaveformDrawnAgain) {
    fill(effect->loadedModelStore(), 4);
    OROSampleControl* p = panel(win, "SampleLine");
    auto* text = static_cast<ZGraphicText*>(p->findGraphic("~FileText"));
    OROGraphicSample* wave = p->sampleGraphic();
    // getImage() renders when needed, while renderedImage() only reports what is already there.
    // The second is therefore the one that can show that an image was dropped.
    ASSERT_NE(wave->getImage(), nullptr);
    ASSERT_NE(wave->renderedImage(), nullptr);
    struct Case {
        const char* path;
        int channel;
        const char* text;
    };
    const Case cases[] = {
        {"Models/Halls/Large Hall.orm", 1, "Large Hall.orm"},
        {"user/Mine.orm", 3, "Mine.orm"},
        {"plain.orm", 0, "plain.orm"},
        {"", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Renders the waveform again for each case; without it the nullptr check below would pass
        // from the second case on, whatever showIR() did.
        wave->getImage();
        IRViewInfo info;
        info.file = CPFileInfo(c.path);
        info.channel = c.channel;
        // The static form takes the panel and a pointer to the record, and must have the same
        // effect as the member function.
        OROSampleControl::showIR(p, &info);
        // Only the last part of the path is shown. An empty path clears the text instead of
        // leaving the previous name.
        EXPECT_EQ(text->text(), c.text);
        EXPECT_EQ(wave->channel(), c.channel);
        EXPECT_EQ(wave->renderedImage(), nullptr) << "the old waveform is released";
        EXPECT_EQ(bufferOf(p)->samples, effect->loadedModelStore().samples()[c.channel]);
    }

    // The import page's text has another name: only the waveform follows.
    OROSampleControl* importPanel = panel(win, "ImportSampleLine", "~FileText1");
    IRViewInfo info;
    info.file = CPFileInfo("user/Other.orm");
    info.channel = 1;
    OROSampleControl::showIR(importPanel, &info);
    EXPECT_EQ(static_cast<ZGraphicText*>(importPanel->findGraphic("~FileText1"))->text(), "before");
    EXPECT_EQ(importPanel->sampleGraphic()->channel(), 1);
}

TEST_F(SamplePanels, ReversedAndDrawnWaveforms) {
    fill(effect->loadedModelStore(), 2);
    OROSampleControl* p = panel(win, "SampleLine");
    IRViewInfo info;
    info.channel = 1;
    p->showIR(info);
    win->invalidateRect(win->bounds());
    win->paintDirtyRects();
    const CPBitmap* b = win->backBuffer().bitmap();
    // The right channel (880 Hz, fading) fills the left part of the waveform's height.
    auto greenInColumn = [&](int x) {
        int rows = 0;
        // The panel starts at y 10 and the waveform 20 below it with a height of 100, so rows 30
        // to 129 cover it exactly. It spans x 10 to 309, which puts columns 20 and 290 near its
        // two ends.
        for (int y = 30; y < 130; ++y) {
            const std::uint32_t c = b->pixels()[y * b->width() + x];
            rows += ((c >> 8) & 0xFF) > ((c >> 16) & 0xFF) + 60; // green well above red
        }
        return rows;
    };
    const int early = greenInColumn(20);
    const int late = greenInColumn(290);
    EXPECT_GT(early, 40);
    EXPECT_LT(late, early);
    // The picture is for looking at; no check depends on it.
    writePng(std::string(ONDEVAR_BINARY_DIR) + "/tests/editor/SamplePanel.png", b->pixels(), b->width(), b->height());

    // No invalidateRect() follows, so setReversed() itself has to mark the waveform dirty for the
    // next paint to show the mirrored one.
    p->setReversed(true);
    EXPECT_TRUE(p->sampleGraphic()->reversed());
    win->paintDirtyRects();
    EXPECT_LT(greenInColumn(20), greenInColumn(290)) << "mirrored";
    writePng(std::string(ONDEVAR_BINARY_DIR) + "/tests/editor/SamplePanelReversed.png", b->pixels(), b->width(),
             b->height());

    // A panel without a waveform graphic must accept both calls.
    OROSampleControl empty(nullptr, "empty");
    empty.setReversed(true); // no waveform: nothing happens
    empty.showIR(info);
    EXPECT_EQ(empty.sampleGraphic(), nullptr);
}

TEST_F(SamplePanels, ClonesShowTheSameResponse) {
    fill(effect->loadedModelStore(), 2);
    OROSampleControl* p = panel(win, "ImportSampleLine");
    fill(effect->importedModelStore(), 2);
    p->sampleGraphic()->setChannel(1);
    // The panel finds its effect through the window here, before it is cloned. The clone has no
    // window to search and can only carry the result over.
    ASSERT_NE(bufferOf(p), nullptr);
    auto* copy = static_cast<OROSampleControl*>(p->clone());
    EXPECT_STREQ(copy->className(), "OROSampleControl");
    OROGraphicSample* wave = copy->sampleGraphic();
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->effect(), effect.get()) << "found without a window";
    EXPECT_TRUE(wave->isImport());
    EXPECT_EQ(wave->channel(), 1);
    ZSampleBuffer* b = wave->sampleBuffer();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->samples, effect->importedModelStore().samples()[1]);
    EXPECT_FALSE(b->ownsSamples);
    copy->release();
}

// The editor's classes as a layout names them: the panels find the window's effect and the EQ
// control its selector elsewhere in the tree.
TEST_F(SamplePanels, ALayoutBuildsPanelsAndTheEQWithItsSelector) {
    getPluginEnvironment();
    // The EQ control stands before its selector, so it cannot count on the selector existing when
    // it is created itself.
    const std::string layout =
        "<OROWindow><Size width=\"320\" height=\"300\"/>"
        "<OROSampleControl Name=\"~Group\"><Position x=\"0\" y=\"0\"/><Size width=\"300\" height=\"100\"/>"
        "<ZGraphicText Name=\"~FileText\" Text=\"x\"/>"
        "<OROGraphicSample Name=\"SampleLine\"><Size width=\"300\" height=\"80\"/></OROGraphicSample>"
        "</OROSampleControl>"
        "<OROEQControl Name=\"~EQ\"><Position x=\"0\" y=\"110\"/><Size width=\"300\" height=\"150\"/></OROEQControl>"
        "<ZCtrlButtonGroup Name=\"BTEQSelector\"><Position x=\"0\" y=\"270\"/><Size width=\"200\" height=\"20\"/>"
        "<ZCtrlButton Name=\"b0\"/><ZCtrlButton Name=\"b1\"/><ZCtrlButton Name=\"b2\"/><ZCtrlButton Name=\"b3\"/>"
        "</ZCtrlButtonGroup></OROWindow>";
    ASSERT_TRUE(win->loadFromMemory(layout.data(), static_cast<int>(layout.size())));
    fill(effect->loadedModelStore(), 2);

    auto* p = static_cast<OROSampleControl*>(win->findChild("~Group", "OROSampleControl"));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->sampleGraphic(), nullptr);
    IRViewInfo info;
    info.file = CPFileInfo("Models/Room.orm");
    info.channel = 1;
    OROSampleControl::showIR(p, &info);
    EXPECT_EQ(static_cast<ZGraphicText*>(p->findGraphic("~FileText"))->text(), "Room.orm");
    ASSERT_NE(bufferOf(p), nullptr);
    EXPECT_EQ(bufferOf(p)->samples, effect->loadedModelStore().samples()[1]);

    auto* eq = static_cast<OROEQControl*>(win->findChild("~EQ", "OROEQControl"));
    auto* selector = static_cast<ZCtrlButtonGroup*>(win->findChild("BTEQSelector", "ZCtrlButtonGroup"));
    ASSERT_NE(eq, nullptr);
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(eq->eqGraphic()->nodes().size(), 4u);
    // The value is set first and the signal then sent by hand, with the address of a ZCtrlBase
    // pointer as its argument. Value 3 must select the node at index 3, one node for each of the
    // four buttons.
    selector->setValue(3);
    ZCtrlBase* self = selector;
    selector->selectionChanged().emit(&self);
    EXPECT_EQ(eq->selectedNode(), eq->eqGraphic()->nodes()[3]);
    for (const EQNode* n : eq->eqGraphic()->nodes())
        EXPECT_NE(n->normalGraphic(), nullptr);
}

// Runs without the fixture: the graphic has no panel, window or effect, and its getters must still
// answer.
TEST(SamplePanelClasses, AFreshWaveformShowsNothing) {
    OROGraphicSample wave;
    EXPECT_EQ(wave.sampleBuffer(), nullptr);
    EXPECT_EQ(wave.channel(), 0);
    EXPECT_FALSE(wave.isImport());
}

} // namespace
