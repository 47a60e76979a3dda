/*
 * Keeps a rendered image in step with everything it depends on and paints the graphic tree with
 * it. getImage is the centre: it builds a key from the class name, source and fill style, reuses
 * the cached image of that key, or calls the virtual render. A source may be another graphic's
 * rendered image, so keys and images are built recursively along ImageReference paths. Two stacks
 * of graphics in progress end such a recursion when it comes back to its start. Setters mostly
 * just store their value, and the next getImage or paint picks it up through the key.
 */
#include "ZGraphicBase.h"

#include "CPImage.h"
#include "CPUtilities.h"
#include "XMLElement.h"
#include "XMLWriter.h"
#include "ZBlitModes.h"
#include "ZCtrlBase.h"
#include "ZDrawContext.h"
#include "ZFillStyle.h"
#include "ZLayoutWriter.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Graphics whose key (or image) is being built now: an ImageReference that leads back to one of
// them is a cycle and resolves to nothing.
typedef std::vector<const ZGraphicBase*> GraphicStack;

GraphicStack& keysInProgress() {
    static GraphicStack graphics;
    return graphics;
}

// Kept apart from the key stack because getImage builds its key while it is already on this one;
// with a single stack, a graphic would take its own key for a cycle.
GraphicStack& imagesInProgress() {
    static GraphicStack graphics;
    return graphics;
}

// Puts a graphic on a stack for the length of a scope. The guards nest, so the last entry is this
// guard's own when it pops, and a graphic that was already there is neither pushed nor popped.
class ReferenceGuard {
public:
    ReferenceGuard(GraphicStack& stack, const ZGraphicBase* graphic) : _stack(stack) {
        _entered = std::find(stack.begin(), stack.end(), graphic) == stack.end();
        if (_entered)
            stack.push_back(graphic);
    }
    ~ReferenceGuard() {
        if (_entered)
            _stack.pop_back();
    }
    ReferenceGuard(const ReferenceGuard&) = delete;
    ReferenceGuard& operator=(const ReferenceGuard&) = delete;
    bool entered() const { return _entered; }

private:
    GraphicStack& _stack;
    bool _entered;
};

} // namespace

ZGraphicBase::ZGraphicBase(ZGraphicBase* parent, const char* name)
    : ZTGUIBase<ZGraphicBase>(parent, name), _fillStyle(new ZFillStyle()), _blitMode(new ZBMAlphaBlend()) {
    // Derived constructors have not run yet, so virtual calls on this object made from here reach
    // the versions of this class or its bases.
    if (parent)
        parent->appendChild(this);
}

// The image name becomes the other graphic's resolved key, which for an ImageReference is the key
// of the referenced graphic. It is asked of the original, whose place in the tree the path is
// relative to.
ZGraphicBase::ZGraphicBase(const ZGraphicBase& other)
    : ZTGUIBase<ZGraphicBase>(other), _imageReference(other._imageReference), _fillStyle(other._fillStyle->clone()),
      _blitMode(other._blitMode->clone()) {
    // The source only: rendering waits for the first use, when the copy is complete.
    _image = const_cast<ZGraphicBase&>(other).sourceKey();
    acquireSource(_image);
}

ZGraphicBase::~ZGraphicBase() {
    delete _fillStyle;
    delete _blitMode;
    CPImageCache::release(_sourceImage);
    dropRenderedImage();
}

// The private flag decides between deleting and giving back to the cache. Both fields are reset,
// so a second call does not free the image again.
void ZGraphicBase::dropRenderedImage() {
    if (_renderedPrivate)
        delete _renderedImage;
    else
        CPImageCache::release(_renderedImage);
    _renderedImage = nullptr;
    _renderedPrivate = false;
}

void ZGraphicBase::acquireSource(const std::string& name) {
    CPImage* previous = _sourceImage;
    _sourceImage = nullptr;
    if (!name.empty()) {
        if (CPImage* cached = CPImageCache::find(name)) {
            _sourceImage = CPImageCache::acquire(*cached);
        } else {
            CPImage placeholder;
            _sourceImage = placeholder.acquireCached(name);
        }
    }
    // Released last, so that asking for the same name again does not give up the old reference
    // before the new one is held.
    CPImageCache::release(previous);
}

void ZGraphicBase::setImage(const std::string& name) {
    _image = name;
    acquireSource(name);
    getImage();
}

void ZGraphicBase::setFillStyle(const ZFillStyle& fs) {
    // Cloned before the delete, because fs may be the very style this graphic holds. The new style
    // takes effect at the next getImage, since its key is part of the image key.
    ZFillStyle* copy = fs.clone();
    delete _fillStyle;
    _fillStyle = copy;
}

// The blit mode is not part of the image key: it is used in paint only, so changing it needs no
// new rendering.
void ZGraphicBase::setBlitMode(const ZBlitMode& bm) {
    ZBlitMode* copy = bm.clone();
    delete _blitMode;
    _blitMode = copy;
}

bool ZGraphicBase::render(CPImage* target, CPImage*) {
    _fillStyle->fill(target);
    return true;
}

// "/a/b" splits into "", "a" and "b": the empty first segment climbs to the top, "a" is walked
// through and "b" is looked up as a child name. "../b" looks for "b" below the parent, and gives
// null when there is no parent.
ZGraphicBase* ZGraphicBase::findByPath(const std::string& path) {
    std::vector<std::string> segments(1);
    // A run of two or more '/' stays in its segment; a single '/' separates.
    for (std::size_t i = 0; i < path.size(); ++i) {
        // "a//b/c" gives the segments "a//b" and "c".
        const bool doubled = (i + 1 < path.size() && path[i + 1] == '/') || (i > 0 && path[i - 1] == '/');
        if (path[i] == '/' && !doubled)
            segments.emplace_back();
        else
            segments.back() += path[i];
    }
    ZGraphicBase* current = this;
    std::size_t first = 0;
    if (segments.size() > 1 && segments[0].empty()) {
        while (current->parentElement())
            current = current->parentElement();
        first = 1;
    }
    for (std::size_t i = first; i + 1 < segments.size(); ++i) {
        current = segments[i] == ".." ? current->parentElement() : current->childByName(segments[i]);
        if (!current)
            return nullptr;
    }
    return current->childByName(segments.back());
}

// Takes the whole key of the referenced graphic, so a change there changes this key too. If a
// graphic of class X has image a.png and fill key f, its key is "X:a.png(f)"; one of class Y with
// fill key g that refers to it gets "Y:X:a.png(f)(g)". A cycle or a path that finds nothing falls
// back to the Image name.
bool ZGraphicBase::appendSourceKey(ZImageKeyBuffer& key) {
    if (!_imageReference.empty()) {
        ReferenceGuard guard(keysInProgress(), this);
        if (!guard.entered()) {
            debugTrace("ZGraphicBase %s: ImageReference %s leads back to itself", _name.c_str(),
                       _imageReference.c_str());
        } else if (ZGraphicBase* referenced = findByPath(_imageReference)) {
            ZImageKeyBuffer other;
            referenced->appendImageKey(other);
            // The flag is passed on, so that getImage of this graphic also keeps its image out of
            // the cache.
            if (other.overFlown())
                key.overflow = true;
            else
                key.append(other.text, other.length);
            return true;
        }
    }
    key.append(_image.data(), static_cast<int>(_image.size()));
    return true;
}

std::string ZGraphicBase::sourceKey() {
    ZImageKeyBuffer key;
    appendSourceKey(key);
    return std::string(key.text, static_cast<std::size_t>(key.length));
}

// A reference goes through the other graphic's getImage, which brings that image up to date first;
// a chain is thus rendered from its far end.
CPImage* ZGraphicBase::sourceImage() {
    if (_imageReference.empty())
        return _sourceImage;
    ZGraphicBase* referenced = findByPath(_imageReference);
    return referenced ? referenced->getImage() : nullptr;
}

void ZGraphicBase::appendImageKey(ZImageKeyBuffer& key) {
    key.append(className());
    key.appendChar(':');
    appendSourceKey(key);
    key.appendChar('(');
    _fillStyle->appendKey(key);
    key.appendChar(')');
}

CPImage* ZGraphicBase::getImage() {
    // Asked again while it renders: a reference cycle; the image stays as it is.
    ReferenceGuard guard(imagesInProgress(), this);
    if (!guard.entered())
        return _renderedImage;
    ZImageKeyBuffer key;
    appendImageKey(key);
    // No cache lookup can tell whether a private image is current, so this branch drops it and
    // renders again on each call.
    if (key.overFlown()) {
        // A cut key could name another graphic's image: render privately, share nothing.
        dropRenderedImage();
        auto* image = new CPImage();
        if (render(image, sourceImage()) && !image->bitmap()->isEmpty()) {
            _renderedImage = image;
            _renderedPrivate = true;
        } else {
            delete image;
        }
    } else if (key.length > 0) {
        const std::string name(key.text, static_cast<std::size_t>(key.length));
        CPImage* cached = CPImageCache::find(name);
        // The image is current when the cache still holds this same object under the key, so no
        // old key has to be stored. In the cases that go on, the image dropped is never the one
        // just found.
        if (!_renderedImage || _renderedPrivate || _renderedImage != cached) {
            dropRenderedImage();
            if (cached) {
                _renderedImage = cached->acquireCached(name);
            } else {
                CPImage image;
                // A render that fails or leaves an empty bitmap caches nothing here, and the null
                // image makes the next call try again.
                if (render(&image, sourceImage()) && !image.bitmap()->isEmpty())
                    _renderedImage = image.acquireCached(name);
            }
        }
    }
    // Without an image the size becomes 0 by 0. One justified axis is enough to keep both
    // dimensions as they are. Once the size matches the image, later calls skip this step.
    if (sizeFromImage()) {
        const ZSize imageSize = _renderedImage ? ZSize(_renderedImage->width(), _renderedImage->height()) : ZSize();
        const bool justified = _alignment.horizontal() == ZAlignment::kAlignHJustify ||
                               _alignment.vertical() == ZAlignment::kAlignVJustify;
        if (imageSize != size() && !justified) {
            setSize(imageSize);
            if (ZGraphicBase* p = parentElement())
                p->realignSubtree();
            invalidateAll();
        }
    }
    return _renderedImage;
}

void ZGraphicBase::refresh() {
    getImage();
    redrawRect(bounds());
}

void ZGraphicBase::redrawAll() {
    redrawRect(bounds());
}

// The image is brought up to date even when the clip is empty; only the drawing is skipped then.
// The own image goes first and the children follow in list order, so later children lie on top.
void ZGraphicBase::paint(ZDrawContext& dc) {
    ZDrawContext context(dc, frame());
    CPImage* image = getImage();
    if (context.clipIsEmpty())
        return;
    if (image) {
        ZBlitRequest r;
        r.source = image;
        r.mode = _blitMode;
        context.blit(r);
    }
    ZTChildWalk<ZGraphicBase> walk(_children);
    for (ZGraphicBase* child : walk) {
        if (!child->isVisible())
            continue;
        child->paint(context);
        // Narrows the clip for the siblings that follow, not for the child just painted. The
        // context is local, so the caller's clip is untouched, and an invisible child narrows
        // nothing.
        if (child->clipNext())
            context.narrowClip(child->frame());
    }
}

void ZGraphicBase::exportImages(const std::string& folder) {
    ZTChildWalk<ZGraphicBase> walk(_children);
    for (ZGraphicBase* child : walk)
        child->exportImages(folder);
}

// Goes through the children backwards, so the one painted last is hit first, and returns the
// deepest graphic under the point. With a child at (10, 5), the point (30, 20) is tested there as
// (20, 15).
ZGraphicBase* ZGraphicBase::hitSelf(const ZPoint& p) {
    if (!ZTGUIBase<ZGraphicBase>::hitSelf(p))
        return nullptr;
    for (auto it = _children.elements().rbegin(); it != _children.elements().rend(); ++it) {
        ZGraphicBase* child = *it;
        if (child->hitSelf(p - child->position()))
            return child;
    }
    return this;
}

// Unlike hitSelf, this returns only graphics that are mouse-selectable. One that is not still
// passes the point to its children, but a point outside it reaches none of them.
ZGraphicBase* ZGraphicBase::hitTest(const ZPoint& p) {
    if (!ZTGUIBase<ZGraphicBase>::hitSelf(p))
        return nullptr;
    ZGraphicBase* candidate = _mouseSelectable ? this : nullptr;
    for (auto it = _children.elements().rbegin(); it != _children.elements().rend(); ++it) {
        ZGraphicBase* child = *it;
        if (ZGraphicBase* found = child->hitTest(p - child->position()))
            return found;
    }
    return candidate;
}

ZCtrlBase* ZGraphicBase::findOwnerControl() {
    for (ZGraphicBase* g = this; g; g = g->parentElement())
        if (ZCtrlBase* owner = g->ownerControl())
            return owner;
    return nullptr;
}

// These three conversions stop at the first graphic that has an owner control and leave its
// position out. With a parent at (10, 10) and this graphic at (5, 5) in it, owner point (20, 20)
// becomes (10, 10) here and (5, 5) in toGraphicCoordinates; toOwnerCoordinates turns (5, 5) back
// into (20, 20).
void ZGraphicBase::toParentCoordinates(ZPoint& p) const {
    for (const ZGraphicBase* g = parentElement(); g && !g->ownerControl(); g = g->parentElement())
        p = p - g->position();
}

void ZGraphicBase::toGraphicCoordinates(ZPoint& p) const {
    for (const ZGraphicBase* g = this; g && !g->ownerControl(); g = g->parentElement())
        p = p - g->position();
}

void ZGraphicBase::toOwnerCoordinates(ZPoint& p) const {
    for (const ZGraphicBase* g = this; g && !g->ownerControl(); g = g->parentElement())
        p = p + g->position();
}

void ZGraphicBase::resetGeometry() {
    ZGUIBase::resetGeometry();
    setFillStyle(ZFillStyle());
    setBlitMode(ZBMAlphaBlend());
    CPImageCache::release(_sourceImage);
    // Cleared so that the destructor does not release the same reference again.
    _sourceImage = nullptr;
    dropRenderedImage();
}

void ZGraphicBase::readAttributes(XML::Element& element) {
    ZGUIBase::readAttributes(element);
    if (const char* image = element.getString("Image", nullptr)) {
        std::string name = image;
        // A name starting with '#' is used as it stands; others are resolved by the nearest owner
        // control, if there is one.
        if (!name.empty() && name[0] != '#')
            if (ZCtrlBase* owner = findOwnerControl())
                owner->resolveResourcePath(name);
        setImage(name);
    }
    // Reading a reference renders nothing; the next getImage finds it through the changed key.
    if (const char* reference = element.getString("ImageReference", nullptr))
        _imageReference = reference;
}

void ZGraphicBase::writeAttributes(XML::Writer& writer) {
    ZGUIBase::writeAttributes(writer);
    if (_imageReference.empty())
        writer.writeAttribute("Image", _image);
    else
        writer.writeAttribute("ImageReference", _imageReference);
    const std::string key = sourceKey();
    // The layout writer is given the resolved key, so a reference adds the key of the graphic it
    // leads to.
    if (auto* layout = ZLayoutWriter::of(writer); layout && !key.empty())
        layout->addImageName(key);
}

// The base class gets the first chance to take the child. A false result means that nothing here
// has kept it.
bool ZGraphicBase::addChild(XML::Element& element, ZGUIObject* child) {
    if (ZTGUIBase<ZGraphicBase>::addChild(element, child))
        return true;
    // A fill style or blit mode is read and then kept in place of the current one.
    // Owned from here on, so that it is deleted exactly once even when reading it throws.
    if (auto* fill = dynamic_cast<ZFillStyle*>(child)) {
        std::unique_ptr<ZFillStyle> owned(fill);
        owned->readObject(element);
        // The current style is deleted only after the new one was read, so a read that throws
        // leaves the graphic with a usable style.
        delete _fillStyle;
        _fillStyle = owned.release();
        return true;
    }
    if (auto* mode = dynamic_cast<ZBlitMode*>(child)) {
        std::unique_ptr<ZBlitMode> owned(mode);
        owned->readObject(element);
        delete _blitMode;
        _blitMode = owned.release();
        return true;
    }
    return false;
}

void ZGraphicBase::writeChildren(XML::Writer& writer) {
    ZTGUIBase<ZGraphicBase>::writeChildren(writer);
    _fillStyle->writeObject(writer);
    _blitMode->writeObject(writer);
}
