/*
 * Pins the class names the factory knows, the kinds that created objects answer to, and the
 * reference counting of the base object. The expected names are kept by hand in two tables, which
 * the tests compare with the built-in list, with the linked entries of the global factory and with
 * the objects it creates. The global factory lasts for the whole process, so a class registered
 * there is still present in later tests. For that reason the tests read its list from the front or
 * count from its current size, and the matching rules are tried on a separate factory.
 */
#include "ZAlignment.h"
#include "ZGUIBuiltinClasses.h"
#include "ZGUIClassFactory.h"
#include "ZGUIObject.h"
#include "ZGUITestNodes.h"
#include "ZToolTipInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The factory's list is walked from its first entry and compared name by name, so the order
// counts. A new built-in class needs its name at the right place here, a row in kindTable if it
// can be created, and a higher number in both places that say 49 below.
const char* const kRegistrationOrder[] = {
    "ZCtrlPoti", "ZCtrlButton", "ZCtrlVerticalFader", "ZCtrlHorizontalFader", "ZCtrlHorizontalResizeFader",
    "ZCtrlVerticalResizeFader", "ZCtrlInverseVerticalResizeFader", "ZCtrlGroup", "ZCtrlScrollArea",
    "ZCtrlScrollClipArea", "ZCtrlComboBox", "ZCtrlComboBoxListView", "ZCtrlTextEdit", "ZCtrlList",
    "ZCtrlFileList", "ZCtrlButtonGroup", "ZWindow", "ZCtrlADSR", "ZCtrlVerticalScrollbar",
    "ZCtrlHorizontalScrollbar", "ZCtrlPageGroup", "ZCtrlPage", "ZCtrlEQ", "ZCtrlToolTip", "ZToolTipInfo",
    "ZGraphicGroup", "ZGraphicImage", "ZGraphicAnimation", "ZGraphicResizable", "ZGraphicResizeBump",
    "ZGraphicText", "ZGraphicGrid", "ZGraphicPolyLine", "ZGraphicSample", "ZGraphicEQ", "ZGraphicBars",
    "ZGraphicRect", "ZGraphicCircle", "ZBlurImage", "ZFSColor", "ZFSColorCycle", "ZFSGradient", "ZBMCopy",
    "ZBMAlphaCopy", "ZBMAlphaBlend", "ZBMAlphaCut", "ZBMHardLight", "ZBMMultiply", "ZBMWeightedAlphaBlend",
};

// What each built-in class answers to isKindOf besides its own name (the class tree).
struct KindRow {
    const char* name;
    // The bases from the nearest one up to ZGUIObject, without the class's own name. They are
    // looked at one by one, so their order makes no difference to the tests.
    std::vector<const char*> kinds;
};

const std::vector<KindRow>& kindTable() {
    // Built on the first call and then kept, so the returned reference stays valid and the callers
    // share one table.
    static const std::vector<KindRow> rows = {
        {"ZToolTipInfo", {"ZGUIObject"}},
        {"ZFSColor", {"ZFillStyle", "ZGUIObject"}},
        {"ZFSColorCycle", {"ZFillStyle", "ZGUIObject"}},
        {"ZFSGradient", {"ZFillStyle", "ZGUIObject"}},
        {"ZBMCopy", {"ZBlitMode", "ZGUIObject"}},
        {"ZBMAlphaCopy", {"ZBlitMode", "ZGUIObject"}},
        {"ZBMAlphaBlend", {"ZBlitMode", "ZGUIObject"}},
        {"ZBMAlphaCut", {"ZBlitMode", "ZGUIObject"}},
        {"ZBMHardLight", {"ZBlitMode", "ZGUIObject"}},
        {"ZBMMultiply", {"ZBMAlphaBlend", "ZBlitMode", "ZGUIObject"}},
        {"ZBMWeightedAlphaBlend", {"ZBlitMode", "ZGUIObject"}},
        // Buttons and button groups.
        {"ZCtrlButton", {"ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"ZCtrlButtonGroup", {"ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        // The window and its tool tip.
        {"ZWindow", {"ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"ZCtrlToolTip", {"ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"ZCtrlTextEdit", {"ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        // The knob.
        {"ZCtrlPoti", {"ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        // Text, image and shape graphics.
        {"ZGraphicGroup", {"ZGraphicBase", "ZGUIBase", "ZGUIObject"}},
        {"ZGraphicImage", {"ZGraphicBase", "ZGUIBase", "ZGUIObject"}},
        {"ZGraphicAnimation", {"ZGraphicImage", "ZGraphicBase", "ZGUIBase", "ZGUIObject"}},
        {"ZGraphicResizable", {"ZGraphicImage", "ZGraphicBase", "ZGUIBase", "ZGUIObject"}},
        {"ZGraphicResizeBump", {"ZGraphicImage", "ZGraphicBase", "ZGUIBase", "ZGUIObject"}},
        {"ZBlurImage", {"ZGraphicResizeBump", "ZGraphicImage", "ZGraphicBase", "ZGUIBase", "ZGUIObject"}},
        {"ZGraphicText", {"ZGraphicBase", "ZGUIBase", "ZGUIObject"}},
        {"ZGraphicRect", {"ZGraphicBase", "ZGUIBase", "ZGUIObject"}},
        {"ZGraphicCircle", {"ZGraphicLineBase", "ZGraphicBase", "ZGUIBase", "ZGUIObject"}},
        {"ZGraphicPolyLine", {"ZGraphicLineBase", "ZGraphicBase", "ZGUIBase", "ZGUIObject"}},
        // The EQ graph and control.
        {"ZCtrlEQ", {"ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"ZGraphicEQ", {"ZGraphicLineBase", "ZGraphicBase", "ZGUIBase", "ZGUIObject"}},
        // Sample, grid and bar graphics.
        {"ZGraphicGrid", {"ZGraphicLineBase", "ZGraphicBase", "ZGUIBase", "ZGUIObject"}},
        {"ZGraphicSample", {"ZGraphicLineBase", "ZGraphicBase", "ZGUIBase", "ZGUIObject"}},
        {"ZGraphicBars", {"ZGraphicResizeBump", "ZGraphicImage", "ZGraphicBase", "ZGUIBase", "ZGUIObject"}},
        // Groups, scroll areas, scrollbars and pages.
        {"ZCtrlGroup", {"ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"ZCtrlScrollArea", {"ZCtrlGroup", "ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"ZCtrlScrollClipArea", {"ZCtrlGroup", "ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"ZCtrlVerticalScrollbar", {"ZCtrlScrollbar", "ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"ZCtrlHorizontalScrollbar", {"ZCtrlScrollbar", "ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"ZCtrlPageGroup", {"ZCtrlGroup", "ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"ZCtrlPage", {"ZCtrlGroup", "ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        // The list and the combo box.
        {"ZCtrlList", {"ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"ZCtrlComboBox", {"ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"ZCtrlComboBoxListView", {"ZCtrlGroup", "ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        // The file list.
        {"ZCtrlFileList", {"ZCtrlList", "ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        // The envelope editor.
        {"ZCtrlADSR", {"ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        // Faders.
        {"ZCtrlVerticalFader", {"ZCtrlFader", "ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"ZCtrlHorizontalFader", {"ZCtrlFader", "ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"ZCtrlHorizontalResizeFader", {"ZCtrlHorizontalFader", "ZCtrlFader", "ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"ZCtrlVerticalResizeFader", {"ZCtrlVerticalFader", "ZCtrlFader", "ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
        {"ZCtrlInverseVerticalResizeFader",
         {"ZCtrlVerticalFader", "ZCtrlFader", "ZCtrlBase", "ZGUIBase", "ZGUIObject"}},
    };
    return rows;
}

TEST(ZGUIClassFactory, RegistersTheBuiltinNamesInOrder) {
    int count = 0;
    const ZGUIBuiltinClass* classes = zguiBuiltinClasses(count);
    // Ends the test on a different count, since the loop indexes both arrays up to 48.
    ASSERT_EQ(count, 49);
    const ZGUIClassFactoryEntry* entry = ZGUIObject::sClassFactory.first();
    for (int i = 0; i < 49; ++i) {
        SCOPED_TRACE(kRegistrationOrder[i]);
        EXPECT_STREQ(classes[i].name, kRegistrationOrder[i]);
        // Ends the test before a null entry is read, should the global list be shorter than 49.
        // Entries behind the 49th are not looked at, so classes added by other tests do not
        // disturb this one.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->className, kRegistrationOrder[i]);
        EXPECT_EQ(entry->create, classes[i].create);
        entry = entry->next;
    }
}

TEST(ZGUIClassFactory, CreatedClassesAnswerTheirNameAndChain) {
    // Strings and not pointers, so that == below compares the text instead of the address.
    std::vector<std::string> all;
    for (const char* n : kRegistrationOrder)
        all.push_back(n);
    // Every class that can be created is in the table.
    int creatable = 0;
    for (const char* name : kRegistrationOrder) {
        std::unique_ptr<ZGUIObject> object(ZGUIObject::sClassFactory.create(name));
        creatable += object != nullptr;
    }
    // The loop below creates an object for each row, so a class that can be created but has no row
    // makes the two totals differ here.
    EXPECT_EQ(creatable, static_cast<int>(kindTable().size()));
    for (const KindRow& row : kindTable()) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<ZGUIObject> object(ZGUIObject::sClassFactory.create(row.name));
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->className(), row.name);
        EXPECT_EQ(object->refCount(), 1);
        EXPECT_TRUE(object->isKindOf(row.name));
        for (const char* kind : row.kinds)
            EXPECT_TRUE(object->isKindOf(kind)) << kind;
        // No other built-in name and no case variant matches.
        for (const std::string& other : all) {
            // For ZBMMultiply this becomes true for its own name and for ZBMAlphaBlend, and stays
            // false for the other 47 names. A base outside the registration list, such as
            // ZBlitMode, does not come up in this loop and is checked through row.kinds above.
            bool expected = other == row.name;
            for (const char* kind : row.kinds)
                expected = expected || other == kind;
            EXPECT_EQ(object->isKindOf(other.c_str()), expected) << other;
        }
        std::string lower = row.name;
        // tolower needs a value that fits in an unsigned char, and a plain char may be negative.
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_FALSE(object->isKindOf(lower.c_str()));
        EXPECT_FALSE(object->isKindOf(nullptr));
    }
}

TEST(ZGUIClassFactory, NamesMatchExactlyAndTheFirstEntryWins) {
    ZGUIClassFactory factory;
    // Static, so that the lambda reaches it without a capture. A lambda without captures converts
    // to a plain function pointer.
    static int made = 0;
    factory.registerClass("Thing", []() -> ZGUIObject* { ++made; return new ZAlignment(); });
    factory.registerClass("Thing", []() -> ZGUIObject* { return new ZToolTipInfo(); });
    factory.registerClass("Empty", nullptr);
    // The second Thing and the entry without a creator are counted as well. create takes the first
    // Thing and returns null for Empty.
    EXPECT_EQ(factory.count(), 3);
    std::unique_ptr<ZGUIObject> thing(factory.create("Thing"));
    ASSERT_NE(thing, nullptr);
    EXPECT_STREQ(thing->className(), "ZAlignment");
    EXPECT_EQ(made, 1);
    // A name that differs in case, is a prefix or is longer does not match.
    EXPECT_EQ(factory.create("thing"), nullptr);
    EXPECT_EQ(factory.create("Thin"), nullptr);
    EXPECT_EQ(factory.create("Things"), nullptr);
    EXPECT_EQ(factory.create("Empty"), nullptr);
    EXPECT_EQ(factory.create(nullptr), nullptr);
}

TEST(ZGUIClassFactory, GlobalRegistrationAppendsBehindTheBuiltins) {
    // Read at run time and not assumed to be 49, because other tests in the process may have
    // registered classes before.
    const int before = ZGUIObject::sClassFactory.count();
    ZGUIClassFactory::registerClassGlobal("ZToolTipInfo", []() -> ZGUIObject* { return new ZAlignment(); });
    EXPECT_EQ(ZGUIObject::sClassFactory.count(), before + 1);
    std::unique_ptr<ZGUIObject> tip(ZGUIObject::sClassFactory.create("ZToolTipInfo"));
    ASSERT_NE(tip, nullptr);
    EXPECT_STREQ(tip->className(), "ZToolTipInfo");
}

TEST(ZGUIObject, ReferenceCounting) {
    ZGUIObject::release(nullptr);
    auto* node = new TestNode();
    node->addRef();
    node->addRef();
    EXPECT_EQ(node->refCount(), 3);
    std::unique_ptr<TestNode> copy(node->clone());
    EXPECT_EQ(copy->refCount(), 1);
    ZAlignment a;
    a.addRef();
    // a counts 2 by now, yet its copy starts at 1: references belong to one object and are not
    // copied with its contents.
    ZAlignment b(a);
    EXPECT_EQ(b.refCount(), 1);
    b.addRef();
    b = a;
    EXPECT_EQ(b.refCount(), 2);
    node->release();
    node->release();
    EXPECT_EQ(node->refCount(), 1);
    // Drops the last reference, which deletes the node. Its copy is a separate object and goes
    // with its unique_ptr.
    ZGUIObject::release(node);
}

// Deleted at 0 without giving its storage back, so a further release meets a count of 0.
struct KeptObject : ZGUIObject {
    // The object is built in a static array and not on the heap, so there is no memory to give
    // back.
    static void operator delete(void*) {}
};

TEST(ZGUIObjectDeathTest, ReleaseAtZeroStopsOnTheAssertion) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers stop a call on a destroyed object before the assertion";
#endif
    // A new object counts 1. The first release takes it to 0 and destroys it, and the second one
    // has to stop on the assertion, whose text the pattern looks for.
    EXPECT_DEATH(
        {
            alignas(KeptObject) static unsigned char storage[sizeof(KeptObject)];
            ZGUIObject* o = new (storage) KeptObject();
            o->release();
            o->release();
        },
        "_ref>0");
}

} // namespace
