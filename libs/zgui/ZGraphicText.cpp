/*
 * Measures and draws a text, and keeps the graphic's size in step with it. Text and mode come from
 * attributes and the font from a child element; loaded, setText and invalidateRect then measure
 * anew through measureText. render either copies a given source image or draws the text, and in
 * the second case takes its size from the drawn image and realigns before the base class gets the
 * target. Measuring and drawing share splitLines and linePitch, so a change to either affects
 * both.
 */
#include "ZGraphicText.h"

#include "CPImage.h"
#include "CPMemDC.h"
#include "XMLBinding.h"
#include "XMLElement.h"
#include "XMLWriter.h"
#include "ZBlitModes.h"
#include "ZDrawContext.h"
#include "ZLayoutAttributes.h"

#include <algorithm>
#include <strings.h>

namespace {

// Lines end at LF; a trailing LF adds no empty line, two in a row give one.
std::vector<std::string> splitLines(const std::string& text) {
    // "a\n\nb\n" gives "a", "" and "b": after the last LF, start equals the size and the loop
    // ends. An empty text gives no lines at all.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
    return lines;
}

} // namespace

ZGraphicText::ZGraphicText(ZGraphicBase* parent, const char* name) : ZGraphicBase(parent, name) {}

ZGraphicText::ZGraphicText(const ZGraphicText& other)
    : ZGraphicBase(other), _font(other._font), _text(other._text), _textMode(other._textMode) {
    // Measured in the body because measureText reads the font and mode, which must have been
    // copied by then.
    ZGUIBase::setSize(measureText(_text));
}

int ZGraphicText::linePitch() {
    // One and a half font heights, cut to whole pixels: a height of 15 gives 22.
    return ZLayoutAttributes::truncateInt32(_font.deviceHeight() * 1.5);
}

ZSize ZGraphicText::measureText(const std::string& text) {
    // A source image with a real size decides the size; the text is measured only without one.
    if (CPImage* source = sourceImage(); source && source->width() != 0 && source->height() != 0)
        return ZSize(source->width(), source->height());
    CPMemDC dc;
    CPTextSize extent;
    int baseline = 0;
    if (!(_textMode & kMultiLine)) {
        dc.textExtent(text, _font, extent, baseline);
        return ZSize(extent.width, extent.height);
    }
    const std::vector<std::string> lines = splitLines(text);
    int widest = 0;
    for (const std::string& line : lines) {
        dc.textExtent(line, _font, extent, baseline);
        widest = std::max(widest, extent.width);
    }
    const long long px = _font.deviceHeight();
    const long long lineCount = static_cast<long long>(lines.size());
    // The last line adds its font height instead of a full pitch: three lines at 15 pixels give 15
    // + 2 * 22 = 59. No lines give 0, where the formula alone would not.
    const long long height = lineCount == 0 ? 0 : px + (lineCount - 1) * linePitch();
    return ZSize(widest, ZLayoutAttributes::clamp(height, 0, ZLayoutAttributes::kMaxImageSide));
}

void ZGraphicText::setTextAndSize(const std::string& text) {
    _text = text;
    ZGUIBase::setSize(measureText(_text));
}

void ZGraphicText::setText(const std::string& text) {
    // Runs before the text changes, while bounds() still has the old size, so the area of a longer
    // old text is covered too. The call names the base class because this class's override would
    // measure and realign first.
    ZGraphicBase::invalidateRect(bounds());
    setTextAndSize(text);
    ZGraphicBase::invalidateRect(bounds());
}

void ZGraphicText::characterPositions(std::vector<int>& out) {
    CPMemDC dc;
    dc.characterPositions(out, _text, _font);
}

void ZGraphicText::loaded() {
    // Text, mode and font are set in separate reading steps, so the size is taken after them.
    ZGUIBase::setSize(measureText(_text));
}

void ZGraphicText::invalidateRect(const ZRect&) {
    // The given rectangle is ignored, since a new size can move everything. Measuring comes first
    // so that realigning and the final rectangle use the new size.
    ZGUIBase::setSize(measureText(_text));
    if (ZGraphicBase* p = parentElement())
        realign(p);
    realignChildren();
    ZGraphicBase::invalidateRect(ZRect(0, 0, width(), height()));
}

void ZGraphicText::readAttributes(XML::Element& element) {
    ZGraphicBase::readAttributes(element);
    if (const char* text = element.getString("Text", nullptr))
        _text = ZLayoutAttributes::unescapeText(text);
    // An absent mode resets to a single line, while an absent Text leaves the current text as it
    // is.
    _textMode = 0;
    if (const char* mode = element.getString("TextMode", nullptr)) {
        if (strcasecmp(mode, "multiline") == 0)
            _textMode = kMultiLine;
        else if (strcasecmp(mode, "multilineauto") == 0)
            _textMode = kMultiLine | kAutoBreak;
    }
}

void ZGraphicText::writeAttributes(XML::Writer& writer) {
    ZGraphicBase::writeAttributes(writer);
    writer.writeAttribute("Text", ZLayoutAttributes::escapeText(_text));
    // kAutoBreak is saved just together with kMultiLine; set alone, it is not written.
    if (_textMode & kMultiLine)
        writer.writeAttribute("TextMode", (_textMode & kAutoBreak) ? "MultiLineAuto" : "MultiLine");
}

void ZGraphicText::readFont(XML::Element& element, void* self) {
    auto* graphic = static_cast<ZGraphicText*>(self);
    graphic->_font.readElement(element, graphic);
}

void ZGraphicText::readChildren(XML::Element& element, const XML::Binding* table) {
    // Adds "Font" to the caller's table, or to the terminator when there is none. readFont casts
    // its void pointer back to ZGraphicText, so this must be passed with exactly that type.
    const XML::Binding own[3] = {
        XML::Binding(table ? table : &XML::Binding::terminator, nullptr),
        XML::Binding("Font", &ZGraphicText::readFont, this),
        XML::Binding(),
    };
    ZGraphicBase::readChildren(element, own);
}

void ZGraphicText::writeChildren(XML::Writer& writer) {
    ZGraphicBase::writeChildren(writer);
    _font.writeElement("Font", writer);
}

void ZGraphicText::appendImageKey(ZImageKeyBuffer& key) {
    ZGraphicBase::appendImageKey(key);
    key.appendChar(':');
    key.appendInt(width());
    key.appendChar(',');
    key.appendInt(height());
    key.append(" (");
    // Appended by length. A text too long for the key's remaining room flags the key as
    // overflowed, and such a key equals no other.
    key.append(_text.data(), static_cast<int>(_text.size()));
    key.append(") (");
    _font.appendImageKey(key);
    key.appendChar(')');
}

bool ZGraphicText::renderText(CPImage* target) {
    CPMemDC dc;
    if (!(_textMode & kMultiLine)) {
        // A single-line text is drawn with its line feeds removed, joining the words on both
        // sides: "a\nb" is drawn as "ab".
        std::string line = _text;
        line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
        dc.renderText(line, _font);
        target->setBitmap(dc.bitmap());
    } else {
        const std::vector<std::string> lines = splitLines(_text);
        CPTextSize extent;
        int baseline = 0;
        int widest = 0;
        // A first pass over the lines finds the width, because the target must have its full size
        // before the first line is blitted.
        for (const std::string& line : lines) {
            dc.textExtent(line, _font, extent, baseline);
            widest = std::max(widest, extent.width);
        }
        const long long pitch = linePitch();
        const long long height = static_cast<long long>(lines.size()) * pitch;
        // Lines below the largest image side are cut off.
        target->bitmap()->resize(widest, ZLayoutAttributes::clamp(height, 0, ZLayoutAttributes::kMaxImageSide));
        target->bitmap()->fill(0);
        ZBMCopy copy;
        ZDrawContext context(target);
        for (std::size_t i = 0; i < lines.size() && !target->bitmap()->isEmpty(); ++i) {
            // The target's height may have been cut to the largest side, so lines that start below
            // it are not rendered. The 64-bit product cannot overflow for a large line number.
            if (static_cast<long long>(i) * pitch >= target->height())
                break;
            dc.renderText(lines[i], _font);
            // Each line is rendered into its own bitmap and then copied to its row, at 0, 22, 44
            // and so on for a pitch of 22.
            CPImage drawn;
            drawn.setBitmap(dc.bitmap());
            ZBlitRequest r;
            r.source = &drawn;
            r.mode = &copy;
            r.dstY = static_cast<int>(static_cast<long long>(i) * pitch);
            context.blit(r);
        }
    }
    return target->width() >= 1 && target->height() >= 1;
}

bool ZGraphicText::render(CPImage* target, CPImage* source) {
    if (source) {
        *target = *source;
        return ZGraphicBase::render(target, source);
    }
    const bool drawn = renderText(target);
    // The size follows the drawn image even when it is empty, so this and the realigning come
    // before the early return.
    ZGUIBase::setSize(ZSize(target->width(), target->height()));
    if (ZGraphicBase* p = parentElement())
        realign(p);
    realignChildren();
    if (!drawn)
        return false;
    return ZGraphicBase::render(target, source);
}

void ZGraphicText::exportImages(const std::string& folder) {
    ZGraphicBase::exportImages(folder);
    // The key names a file in the folder: one that would leave it is not written.
    const std::string key = sourceKey();
    if (key.empty() || key == "." || key == ".." || key.find_first_of("/\\") != std::string::npos)
        return;
    CPImage image;
    // Renders the text itself even when a source image is set, and writes no file for an empty
    // result.
    if (renderText(&image) && !image.bitmap()->isEmpty())
        image.bitmap()->saveFile(folder + "/" + key + ".ZIMG");
}
