#pragma once

#include "ZImageKeyBuffer.h"
#include "ZTGUIBase.h"

#include <string>

class CPImage;
class ZBlitMode;
class ZCtrlBase;
class ZFillStyle;
struct ZDrawContext;

// Draws a piece of a control: turns its source image (a named cached image, or the rendered
// image of the graphic its ImageReference names) into a rendered image with its fill style,
// shares that image through the image cache under a key that says how it was made, and paints
// it with its blit mode below its child graphics.
class ZGraphicBase : public ZTGUIBase<ZGraphicBase> {
public:
    explicit ZGraphicBase(ZGraphicBase* parent = nullptr, const char* name = nullptr);
    ZGraphicBase(const ZGraphicBase& other);
    ZGraphicBase& operator=(const ZGraphicBase&) = delete;
    ~ZGraphicBase() override;
    ZGUI_CLASS(ZGraphicBase, ZGUIBase)

    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    // Child graphics, one fill style and one blit mode.
    bool addChild(XML::Element& element, ZGUIObject* child) override;
    void writeChildren(XML::Writer& writer) override;
    bool shouldWrite() override { return true; }
    bool writesChildren() override { return true; }
    void resetGeometry() override;
    ZGraphicBase* hitSelf(const ZPoint& p) override;
    ZGraphicBase* hitTest(const ZPoint& p) override;

    // Puts the source's pixels into target and colours them; the default only fills.
    virtual bool render(CPImage* target, CPImage* source);
    virtual ZGraphicBase* clone() const { return new ZGraphicBase(*this); }
    // className ":" sourceKey "(" fill-style key ")".
    virtual void appendImageKey(ZImageKeyBuffer& key);
    virtual void refresh();
    virtual void paint(ZDrawContext& dc);
    virtual bool sizeFromImage() { return false; }
    virtual void exportImages(const std::string& folder);
    virtual const ZCtrlBase* ownerControl() const { return nullptr; }
    virtual ZCtrlBase* ownerControl() { return nullptr; }

    // Acquires the cached image of that name (an empty placeholder is cached first when there is
    // none) as the source, then brings the rendered image up to date.
    void setImage(const std::string& name);
    void setFillStyle(const ZFillStyle& fs);
    void setBlitMode(const ZBlitMode& bm);
    void setImageReference(const std::string& path) { _imageReference = path; }
    // The own source image, or the rendered image of the referenced graphic.
    CPImage* sourceImage();
    // The Image name, or the referenced graphic's whole key; overflowed when that key was.
    std::string sourceKey();
    // The rendered image, rendered or found in the cache when its key changed (may be null).
    CPImage* getImage();
    // The graphic that path names from here ("/" the top, ".." the parent, names children).
    ZGraphicBase* findByPath(const std::string& path);
    void redrawAll();
    ZCtrlBase* findOwnerControl();
    void toParentCoordinates(ZPoint& p) const;
    void toGraphicCoordinates(ZPoint& p) const;
    void toOwnerCoordinates(ZPoint& p) const;

    const std::string& image() const { return _image; }
    const std::string& imageReference() const { return _imageReference; }
    CPImage* renderedImage() const { return _renderedImage; }
    ZFillStyle* fillStyle() const { return _fillStyle; }
    ZBlitMode* blitMode() const { return _blitMode; }

protected:
    // The rendered image goes back to the cache (or is deleted when it was rendered privately).
    void dropRenderedImage();

    std::string _image;
    std::string _imageReference;
    CPImage* _sourceImage = nullptr;
    CPImage* _renderedImage = nullptr;
    ZFillStyle* _fillStyle;
    ZBlitMode* _blitMode;

private:
    void acquireSource(const std::string& name);
    bool appendSourceKey(ZImageKeyBuffer& key);

    // The rendered image was made under a key too long for the cache: it is this graphic's own.
    bool _renderedPrivate = false;
};
