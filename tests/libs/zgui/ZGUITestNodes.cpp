/*
 * Registers the test classes with the global factory through static locals, so that a repeated
 * call adds no second entry, and hands an XML element parsed from a string to a callback.
 */
#include "ZGUITestNodes.h"

#include "ZGUIClassFactory.h"

void registerTestNodes() {
    static const bool registered = [] {
        ZGUIClassFactory::registerClassGlobal("TestNode", []() -> ZGUIObject* { return new TestNode(); });
        ZGUIClassFactory::registerClassGlobal("TestGroupNode", []() -> ZGUIObject* { return new TestGroupNode(); });
        return true;
    }();
    (void)registered;
}

#include "XMLBinding.h"
#include "XMLElement.h"
#include "XMLInputSource.h"
#include "XMLParser.h"

namespace {
// The untyped pointer is the address of the std::function that withElement was given.
void callUse(XML::Element& element, void* use) {
    (*static_cast<const std::function<void(XML::Element&)>*>(use))(element);
}
} // namespace

void withElement(const std::string& document, const std::function<void(XML::Element&)>& use) {
    XML::MemoryInputSource source(document.data(), static_cast<int>(document.size()));
    XML::Parser parser(&source);
    // The default-made second entry ends the table. The callback is passed by address, so it has
    // to live until parse returns.
    const XML::Binding table[2] = {
        XML::Binding(&callUse, const_cast<void*>(static_cast<const void*>(&use))), XML::Binding()};
    parser.parse(table, nullptr);
}

#include "ZGUITestControls.h"

void registerTestControls() {
    static const bool registered = [] {
        ZGUIClassFactory::registerClassGlobal("TestControl", []() -> ZGUIObject* { return new TestControl(); });
        ZGUIClassFactory::registerClassGlobal("TestImageGraphic",
                                              []() -> ZGUIObject* { return new TestImageGraphic(); });
        return true;
    }();
    (void)registered;
}
