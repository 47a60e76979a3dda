#pragma once

#include "ZFillStyle.h"

#include <vector>

struct ZGradientNode {
    float position; // 0 .. 1
    uint32_t colour; // 0xAARRGGBB
};

// A colour gradient across the image in the direction of Rotation (radians; 0 runs left to
// right, 90 degrees top to bottom), under the source's brightness and alpha.
class ZFSGradient : public ZFillStyle {
public:
    ZFSGradient();
    ZGUI_CLASS(ZFSGradient, ZFillStyle)

    ZFillStyle* clone() const override { return new ZFSGradient(*this); }
    void appendKey(ZImageKeyBuffer& key) const override;
    void fill(CPImage* target) override;
    void readAttributes(XML::Element& element) override;
    void readChildren(XML::Element& element, const XML::Binding* table) override;
    void writeAttributes(XML::Writer& writer) override;
    void writeChildren(XML::Writer& writer) override;
    bool writesChildren() override { return true; }

    // 0 replaces the first colour, 1 the last; between them the node is inserted in order unless
    // a node of that position exists; outside 0 .. 1 it is dropped.
    void addNode(float position, uint32_t colour);
    uint32_t colourAt(double t) const;
    const std::vector<ZGradientNode>& nodes() const { return _nodes; }
    float rotation() const { return _rotation; }
    void setRotation(float radians) { _rotation = radians; }

private:
    static void readNode(XML::Element& element, void* self);

    std::vector<ZGradientNode> _nodes;
    float _rotation = 0.0f;
};
