// The editor's look as the module ships it, and as a user may change it: the layout comes from the
// module's resources even when a layout file of that name lies in the resource folder, an image
// file there replaces the module's image of the same name on screen, and the pre-rendered knob
// captions look exactly like their text in the caption plates.
#include "EditorTestSupport.h"

#include "CPBitmap.h"
#include "CPImage.h"
#include "CPResources.h"
#include "CPTimer.h"
#include "PluginEnvironment.h"
#include "ImageCatalog.h"
#include "OROKnobCaption.h"
#include "ZCtrlButton.h"
#include "ZFillStyle.h"
#include "ZGraphicImage.h"
#include "ZGraphicText.h"
#include "os/CPOSBackend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>
#include <string>

namespace {

constexpr unsigned int kOverride = 0xFFFF00FFu;

class EditorImages : public ::testing::Test {
protected:
    void SetUp() override {
        beginHeadlessEditorTest();
        getPluginEnvironment();
        resources = content.folder() + "Resources/";
        std::filesystem::create_directories(resources);
        // A layout file that would show nothing of the editor: the module's own must win.
        std::ofstream(resources + "ORO.xml") << "<ZWindow Name=\"NotTheEditor\"/>\n";
    }
    void TearDown() override {
        closeEditor();
        setResourceFolder(std::string());
        endHeadlessEditorTest();
    }
    // Attaches as the module does (the images of the resource folder, then the module's), opens
    // the editor and paints it whole.
    void openEditor() {
        setModuleInstance(&ondevarModuleResources());
        loadGuiResources();
        effect = makeEffectWithEditor();
        const int size[2] = {800, 500};
        hostWindow.setSize(size);
        hostWindow.show();
        ASSERT_TRUE(editorOf(*effect)->open(reinterpret_cast<void*>(hostWindow.window())));
        repaint();
    }
    // Closes the editor and detaches as the module does when it is unloaded.
    void closeEditor() {
        if (effect)
            editorOf(*effect)->close();
        effect.reset();
        hostWindow.destroyWindow();
        releaseGuiResources();
    }
    void repaint() {
        window().redrawRect(ZRect(0, 0, 749, 409));
        window().paintDirtyRects();
    }
    OROWindow& window() { return editorOf(*effect)->editorWindow(); }
    void overrideImage(const std::string& name, int width, int height) {
        CPBitmap file;
        file.resize(width, height);
        file.fill(kOverride);
        ASSERT_TRUE(file.saveFile(resources + name + ".ZIMG"));
    }

    TestContent content;
    std::string resources;
    CPWidget hostWindow;
    std::unique_ptr<ReverbEffect> effect;
};

// The first shown graphic of the layout that draws a module image as it is (a plain or nine-part
// image without a colour of its own), with its rectangle in window coordinates.
ZGraphicBase* shownPlainImage(ZCtrlBase* control, ZRect& where) {
    if (!control->isVisible())
        return nullptr;
    std::vector<ZGraphicBase*> pending(control->graphics().children().begin(),
                                       control->graphics().children().end());
    while (!pending.empty()) {
        ZGraphicBase* g = pending.front();
        pending.erase(pending.begin());
        if (!g->isVisible() || (!g->name().empty() && g->name()[0] == 'T'))
            continue;
        pending.insert(pending.end(), g->children().begin(), g->children().end());
        const bool plain = g->isKindOf("ZGraphicImage") && !g->isKindOf("ZGraphicAnimation") &&
                           !g->isKindOf("ZBlurImage") &&
                           std::string(g->fillStyle()->className()) == "ZFillStyle";
        if (plain && !g->image().empty() && resourceIndex("ZIMG").count(g->image()) && g->size().width > 0) {
            ZPoint origin(0, 0);
            g->toOwnerCoordinates(origin);
            const ZRect owner = control->windowRect();
            where = ZRect(owner.left + origin.x, owner.top + origin.y,
                          owner.left + origin.x + g->size().width - 1,
                          owner.top + origin.y + g->size().height - 1);
            return g;
        }
    }
    for (ZCtrlBase* child : control->children())
        if (ZGraphicBase* g = shownPlainImage(child, where))
            return g;
    return nullptr;
}

int overridePixels(const CPImage& image, const ZRect& r) {
    int count = 0;
    for (int y = std::max(r.top, 0); y <= std::min(r.bottom, image.height() - 1); ++y)
        for (int x = std::max(r.left, 0); x <= std::min(r.right, image.width() - 1); ++x)
            count += image.pixel(x, y) == kOverride;
    return count;
}

TEST_F(EditorImages, TheLayoutComesFromTheModuleEvenWithAFileOfItsName) {
    openEditor();
    EXPECT_EQ(resourceFolder(), resources);
    EXPECT_NE(window().findChild("~PresetName", "ZCtrlTextEdit"), nullptr) << "the module's ORO.xml was read";
    EXPECT_NE(window().name(), "NotTheEditor");
}

TEST_F(EditorImages, AnImageFileReplacesTheModulesImageOnScreen) {
    // The image to replace: one the layout shows as it is, else one that a graphic of the test's
    // own shows at the window's top left.
    openEditor();
    ZRect where;
    ZGraphicBase* shown = shownPlainImage(&window(), where);
    const std::string name = shown ? shown->image() : "LedOn";
    CPImage* moduleImage = CPImageCache::find(name);
    ASSERT_NE(moduleImage, nullptr) << name << " is a module image";
    const int width = moduleImage->width(), height = moduleImage->height();
    const auto showOwnGraphic = [&] {
        auto* g = new ZGraphicImage();
        window().graphics().appendChild(g);
        g->setImage(name);
        where = ZRect(0, 0, width - 1, height - 1);
        repaint();
    };
    if (!shown) {
        showOwnGraphic();
        EXPECT_EQ(window().backBuffer().pixel(width / 2, height / 2),
                  moduleImage->pixel(width / 2, height / 2))
            << "the graphic shows the module's image";
    }
    EXPECT_EQ(overridePixels(window().backBuffer(), where), 0)
        << "the module's image before the file is there";
    closeEditor();

    overrideImage(name, width, height);
    openEditor();
    CPImage* cached = CPImageCache::find(name);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->pixel(width / 2, height / 2), kOverride) << "the cache holds the file's image";
    if (!shown)
        showOwnGraphic();
    else
        ASSERT_NE(shownPlainImage(&window(), where), nullptr);
    std::printf("replaced %s (%d x %d), shown by %s at %d,%d\n", name.c_str(), width, height,
                shown ? "the layout" : "the test's graphic", where.left, where.top);
    const int area = (where.right - where.left + 1) * (where.bottom - where.top + 1);
    EXPECT_GE(overridePixels(window().backBuffer(), where), area / 2)
        << name << " at " << where.left << "," << where.top;
}

// A caption plate shows the caption's image where the layout would render its text: same size,
// same pixels once the caption's fill style has coloured it.
TEST_F(EditorImages, EveryCaptionImageLooksLikeItsTextInThePlate) {
    openEditor();
    auto* plate = dynamic_cast<ZCtrlButton*>(window().findChild("~BTP1", "ZCtrlButton"));
    ASSERT_NE(plate, nullptr);
    auto* caption = dynamic_cast<ZGraphicText*>(plate->graphics().findChild("~Caption", "ZGraphicText"));
    ASSERT_NE(caption, nullptr);
    for (const std::string& text : imagegen::knobCaptionTexts()) {
        OROKnobCaption entry;
        entry.caption = text;
        CPImage* image = CPImageCache::find(entry.imageName());
        ASSERT_NE(image, nullptr) << entry.imageName();
        std::unique_ptr<ZGraphicText> asText(static_cast<ZGraphicText*>(caption->clone()));
        std::unique_ptr<ZGraphicText> asImage(static_cast<ZGraphicText*>(caption->clone()));
        // the one caption too wide for its plate at the plate's size is drawn smaller
        asText->font().setSize(image->height());
        asText->setImage(std::string());
        asText->setText(text);
        asImage->setImage(entry.imageName());
        asImage->setText(text);
        CPImage* fromText = asText->getImage();
        CPImage* fromImage = asImage->getImage();
        ASSERT_NE(fromText, nullptr) << text;
        ASSERT_NE(fromImage, nullptr) << text;
        ASSERT_EQ(fromImage->width(), fromText->width()) << text;
        ASSERT_EQ(fromImage->height(), fromText->height()) << text;
        int different = 0;
        for (int y = 0; y < fromText->height(); ++y)
            for (int x = 0; x < fromText->width(); ++x)
                different += fromText->pixel(x, y) != fromImage->pixel(x, y);
        EXPECT_EQ(different, 0) << text;
    }
}

} // namespace
