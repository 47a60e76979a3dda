#pragma once

#include "ZTGUIBase.h"

#include <string>
#include <vector>

// A plain element of its own tree, registered as "TestNode", recording what reaches it.
class TestNode : public ZTGUIBase<TestNode> {
public:
    explicit TestNode(TestNode* parent = nullptr, const char* name = nullptr) : ZTGUIBase<TestNode>(parent, name) {
        if (parent)
            parent->appendChild(this);
    }
    TestNode(const TestNode& other) = default;
    ZGUI_CLASS(TestNode, ZGUIBase)

    virtual TestNode* clone() const { return new TestNode(*this); }

    // A root records the rectangles that travel up to it.
    void invalidateRect(const ZRect& r) override {
        if (!_parent)
            invalidated.push_back(ZRect(r.left + _x, r.top + _y, r.right + _x, r.bottom + _y));
        ZTGUIBase<TestNode>::invalidateRect(r);
    }
    void finishLoad() override {
        ++finishLoads;
        ZTGUIBase<TestNode>::finishLoad();
    }
    void loaded() override { ++loads; }

    std::vector<ZRect> invalidated;
    int finishLoads = 0;
    int loads = 0;
};

// A kind of TestNode with its own name, not mouse-selectable by default (like a group).
class TestGroupNode : public TestNode {
public:
    explicit TestGroupNode(TestNode* parent = nullptr, const char* name = nullptr) : TestNode(parent, name) {
        _mouseSelectable = false;
    }
    ZGUI_CLASS(TestGroupNode, TestNode)
    TestNode* clone() const override { return new TestGroupNode(*this); }
    bool defaultMouseSelectable() const override { return false; }
};

// Registers the test classes with the global factory once.
void registerTestNodes();

namespace XML {
class Element;
}
#include <functional>

// Parses document and calls use with its first top-level element.
void withElement(const std::string& document, const std::function<void(XML::Element&)>& use);
