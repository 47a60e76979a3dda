/*
 * Turns mouse, key and focus events into a caret, a selection and edited text. _input holds the
 * running edit, and its signals come back through static handlers: onChanged copies the working
 * string to _text and calls updateText, which refreshes the graphic and then the edge table
 * _charX. updateCursor places both bars from _charX, so the table has to match the shown text and
 * its position before it runs.
 */
#include "ZCtrlTextEdit.h"

#include "CPAssert.h"
#include "CPUtf8.h"
#include "CPWidget.h"
#include "XMLElement.h"
#include "XMLWriter.h"
#include "ZBlitModes.h"
#include "ZFSColor.h"
#include "ZGraphicResizeBump.h"
#include "ZGraphicText.h"
#include "ZLayoutAttributes.h"

#include <algorithm>

namespace {

constexpr unsigned kOpaqueBlack = 0xFF000000u;
constexpr unsigned kSelectionColour = 0xFF404040u;
constexpr int kCursorIntensity = 128;
constexpr int kSelectionIntensity = 190;
// Distance the caret keeps from the edge it was scrolled to.
constexpr int kScrollMargin = 2;

} // namespace

ZCtrlTextEdit::ZCtrlTextEdit() : ZCtrlBase(nullptr, nullptr) {
    connectHandlers();
}

// The blink timer and the two public signals start fresh. The handlers receive the object's
// address as context, so the copy has to connect itself.
ZCtrlTextEdit::ZCtrlTextEdit(const ZCtrlTextEdit& other)
    : ZCtrlBase(other), _editable(other._editable), _text(other._text), _cursorOn(other._cursorOn),
      _charX(other._charX), _input(other._input), _savedAlign(other._savedAlign) {
    connectHandlers();
}

// The handlers hold a raw pointer to this object, so the timer stops and each connection goes
// before the members are destroyed.
ZCtrlTextEdit::~ZCtrlTextEdit() {
    _blinkTimer.stop();
    _blinkTimer.signal().disconnect(this);
    _input.entered.disconnect(this);
    _input.cancelled.disconnect(this);
    _input.changed.disconnect(this);
}

void ZCtrlTextEdit::connectHandlers() {
    _blinkTimer.signal().connect(this, &ZCtrlTextEdit::onBlink);
    _input.entered.connect(this, &ZCtrlTextEdit::onEntered);
    _input.cancelled.connect(this, &ZCtrlTextEdit::onCancelled);
    _input.changed.connect(this, &ZCtrlTextEdit::onChanged);
}

void ZCtrlTextEdit::readAttributes(XML::Element& element) {
    ZCtrlBase::readAttributes(element);
    _editable = ZLayoutAttributes::readBool(element, "Editable", true);
    _input._forceUpper = ZLayoutAttributes::readBool(element, "ForceUpper", false);
    // Without a Text attribute _text keeps its value. It is only stored here; loaded() puts it
    // into the graphic.
    if (const char* text = element.getString("Text", nullptr))
        _text = ZLayoutAttributes::unescapeText(text);
}

void ZCtrlTextEdit::writeAttributes(XML::Writer& writer) {
    ZCtrlBase::writeAttributes(writer);
    writer.writeAttribute("Editable", _editable, true);
    writer.writeAttribute("ForceUpper", _input._forceUpper, false);
    writer.writeAttribute("Text", ZLayoutAttributes::escapeText(_text));
}

void ZCtrlTextEdit::loaded() {
    ZCtrlBase::loaded();
    updateText();
}

// Null when the child is missing or of another type; callers have to check.
ZGraphicText* ZCtrlTextEdit::textGraphic() {
    return dynamic_cast<ZGraphicText*>(_graphics.findChild("Text", "ZGraphicText"));
}

// The bar starts hidden and gets _graphics as its parent and the name under which the two
// functions below look it up. Its width of 2 serves the caret; updateCursor sets the selection's
// width.
ZGraphicBase* ZCtrlTextEdit::makeBar(const char* name, unsigned colour, int intensity) {
    auto* bar = new ZGraphicResizeBump(&_graphics, name);
    bar->setImage("#Cursor");
    bar->setSize(ZSize(2, 3));
    bar->setCuts(0, 0, 0, 0);
    bar->alignment().setVertical(ZAlignment::kAlignVJustify);
    bar->hide();
    bar->setFillStyle(ZFSColor(colour));
    ZBMHardLight blit;
    blit.setIntensity(intensity);
    bar->setBlitMode(blit);
    return bar;
}

ZGraphicBase* ZCtrlTextEdit::cursorGraphic() {
    if (ZGraphicBase* g = _graphics.findChild("TCursor", "ZGraphicBase"))
        return g;
    // A new caret takes the text's colour if the text has a plain colour fill, otherwise black. A
    // bar supplied by the layout is returned untouched.
    unsigned colour = kOpaqueBlack;
    if (ZGraphicText* t = textGraphic())
        if (auto* fill = dynamic_cast<ZFSColor*>(t->fillStyle()))
            colour = fill->colour();
    return makeBar("TCursor", colour, kCursorIntensity);
}

ZGraphicBase* ZCtrlTextEdit::selectionGraphic() {
    if (ZGraphicBase* g = _graphics.findChild("TSelection", "ZGraphicBase"))
        return g;
    ZGraphicBase* bar = makeBar("TSelection", kSelectionColour, kSelectionIntensity);
    // updateCursor keeps the selection's y and height and changes only x and width, so the
    // vertical fit is made here. The caret gets its own through realignWithChildren.
    bar->realign(&_graphics);
    return bar;
}

void ZCtrlTextEdit::setText(const std::string& text) {
    _text = text;
    updateText();
}

void ZCtrlTextEdit::updateText() {
    ZGraphicText* t = textGraphic();
    if (!t)
        return;
    // Invalidated before and after the change, since the old and the new text can cover different
    // areas.
    t->invalidateAll();
    t->setTextAndSize(_text);
    if (ZGraphicBase* p = t->parentElement())
        t->realign(p);
    t->invalidateAll();
    // Comes last because the edges depend on where realign put the graphic.
    computeCharX();
}

// Stores the edges in this control's coordinates, so that they compare directly with mouse
// positions: edges 0, 7 and 14 in a graphic whose origin maps to x 10 become 10, 17 and 24. The
// table stays empty without a text graphic.
void ZCtrlTextEdit::computeCharX() {
    _charX.clear();
    ZGraphicText* t = textGraphic();
    if (!t)
        return;
    CP_ASSERT(t->text() == _text, "t->text() == _text", "ZCtrlTextEdit");
    t->characterPositions(_charX);
    ZPoint origin(0, 0);
    t->toOwnerCoordinates(origin);
    for (int& x : _charX)
        x += origin.x;
}

// Counts the edges strictly left of x. With edges 10, 17 and 24, x 17 gives 1, x 18 gives 2 and x
// 30 gives 3, one more than the last valid index, which is why callers cap the result.
int ZCtrlTextEdit::indexAt(int x) const {
    return static_cast<int>(std::count_if(_charX.begin(), _charX.end(), [x](int edge) { return edge < x; }));
}

int ZCtrlTextEdit::charXAt(int index) const {
    if (_charX.empty() || index < 0)
        return 0;
    // An index past the end gets the last edge.
    return _charX[static_cast<std::size_t>(std::min<std::size_t>(static_cast<std::size_t>(index), _charX.size() - 1))];
}

void ZCtrlTextEdit::mouseDown(ZMouseEvent& e) {
    if (!_editable)
        return;
    _input.begin(_text, std::min(indexAt(e.localX), cpUtf8Length(_text)));
    updateCursor();
}

void ZCtrlTextEdit::mouseMove(ZMouseEvent& e) {
    // The anchor stays on the text, so a drag past its end selects up to the last character.
    if (_editable && _input.inProgress()) {
        // Only _anchor follows the mouse while _cursor stays; updateCursor sorts the two, so a
        // selection can run either way.
        _input._anchor = std::min(indexAt(e.localX), cpUtf8Length(_input._workString));
        updateCursor();
    }
    ZCtrlBase::mouseMove(e);
}

int ZCtrlTextEdit::keyDown(ZKeyEvent& e) {
    if (!_editable)
        return 0;
    // Listeners reached through the input's signals may let go of this field; the extra reference
    // keeps it alive until updateCursor is done.
    addRef();
    const bool handled = _input.handleKey(e.key, e.modifiers | getModifierState(), _text);
    if (handled)
        updateCursor();
    release();
    return handled ? 1 : 0;
}

void ZCtrlTextEdit::focusGained(ZCtrlBase* oldFocus) {
    if (!_editable)
        return;
    // updateCursor switches the alignment off to scroll long text and needs this value to restore
    // it.
    if (ZGraphicText* t = textGraphic())
        _savedAlign = t->alignment().mode();
    computeCharX();
    ZGraphicBase* caret = cursorGraphic();
    caret->show();
    caret->refresh();
    _cursorOn = true;
    _blinkTimer.start(kBlinkMs);
    ZCtrlBase::focusGained(oldFocus);
}

void ZCtrlTextEdit::focusLost(ZCtrlBase* newFocus) {
    addRef();
    _blinkTimer.stop();
    // Leaving the field commits only an edit that changed the text: clicking in and out of a
    // value field must not re-enter (and so re-quantise) its value.
    const bool changed = _input.inProgress() && _text != _input._inputString;
    if (changed) {
        ZTextInput* input = &_input;
        _input.entered.emit(&input);
    }
    // updateCursor reads a negative cursor as no caret and a negative anchor as no selection.
    _input._cursor = _input._anchor = -1;
    hideBar(selectionGraphic());
    ZGraphicBase* caret = cursorGraphic();
    caret->hide();
    caret->refresh();
    ZCtrlBase::focusLost(newFocus);
    release();
}

void ZCtrlTextEdit::hideBar(ZGraphicBase* bar) {
    bar->invalidateAll();
    bar->hide();
    bar->invalidateAll();
}

// _cursorOn holds the state the next tick will apply. focusGained sets it to true, so the tick at
// 500 ms still shows the caret and the one at 1000 ms hides it.
void ZCtrlTextEdit::onBlink(void* context, void*) {
    auto* self = static_cast<ZCtrlTextEdit*>(context);
    ZGraphicBase* caret = self->cursorGraphic();
    caret->setVisible(self->_cursorOn);
    self->_cursorOn = !caret->isVisible();
    caret->invalidateAll();
}

// Copies no text, relying on onChanged to have stored the edits in _text already.
void ZCtrlTextEdit::onEntered(void* context, void*) {
    auto* self = static_cast<ZCtrlTextEdit*>(context);
    self->emitWithSelf(self->textEntered);
}

void ZCtrlTextEdit::onCancelled(void* context, void*) {
    auto* self = static_cast<ZCtrlTextEdit*>(context);
    // The old text is restored before the signal goes out, so listeners read the restored value.
    // The signal is sent even if nothing had changed.
    if (self->_input._inputString != self->_text) {
        self->_text = self->_input._inputString;
        self->updateText();
    }
    self->emitWithSelf(self->textCancelled);
}

void ZCtrlTextEdit::onChanged(void* context, void*) {
    auto* self = static_cast<ZCtrlTextEdit*>(context);
    self->_text = self->_input._workString;
    self->updateText();
}

void ZCtrlTextEdit::updateCursor() {
    ZGraphicBase* caret = cursorGraphic();
    ZGraphicBase* selection = selectionGraphic();
    ZGraphicText* t = textGraphic();
    const int w = width();
    // One restore of the layout alignment at most, then the caret is placed.
    for (int pass = 0; pass < 2; ++pass) {
        if (_input._cursor < 0) {
            caret->hide();
            caret->invalidateAll();
            selection->hide();
            selection->invalidateAll();
            _blinkTimer.stop();
            return;
        }
        caret->show();
        // Makes the next blink tick show the caret too, so it does not vanish right after a move.
        _cursorOn = true;
        caret->invalidateAll();
        int x = charXAt(_input._cursor);
        if (t) {
            if (x < 0 || x > w) {
                // With the horizontal alignment left on, a later realign would undo the scrolling.
                t->alignment().setHorizontal(ZAlignment::kAlignNone);
                t->invalidateAll();
                // In a field 100 wide, a caret at 130 gives dx -32 and lands at 98; one at -5
                // gives dx 7 and lands at 2.
                const int dx = x < 0 ? -x + kScrollMargin : w - x - kScrollMargin;
                t->setPosition(ZPoint(t->x() + dx, t->y()));
                computeCharX();
                x = charXAt(_input._cursor);
            } else if (t->alignment().mode() != _savedAlign && pass == 0) {
                // The caret is in view but the text is still scrolled: restore the layout's
                // alignment and start over. If that pushes the caret out of view, the second pass
                // scrolls again; the test on pass keeps this branch from running twice.
                t->alignment().setMode(_savedAlign);
                if (ZGraphicBase* p = t->parentElement())
                    t->realign(p);
                computeCharX();
                t->invalidateAll();
                continue;
            }
        }
        const int last = static_cast<int>(_charX.size()) - 1;
        // Without an anchor both ends equal the cursor, which gives an empty range and hides the
        // selection.
        int lo = _input._anchor < 0 ? _input._cursor : std::min(_input._cursor, _input._anchor);
        int hi = _input._anchor < 0 ? _input._cursor : std::max(_input._cursor, _input._anchor);
        // With an empty table last is -1, so hi becomes -1 and lo 0; charXAt returns 0 for both
        // and no selection shows.
        hi = std::min(hi, last);
        if (lo > last)
            lo = 0;
        const int xLo = std::min(charXAt(lo), w);
        const int xHi = std::min(charXAt(hi), w);

        caret->setPosition(ZPoint(x, caret->y()));
        caret->realignWithChildren();
        caret->invalidateAll();
        if (xHi > xLo) {
            selection->show();
            // Marks the old area before the bar moves; the call after setSize marks the new one.
            selection->invalidateAll();
            selection->setPosition(ZPoint(xLo, selection->y()));
            selection->setSize(ZSize(xHi - xLo, selection->height()));
            selection->invalidateAll();
        } else if (selection->isVisible()) {
            selection->hide();
            selection->invalidateAll();
        }
        return;
    }
}
