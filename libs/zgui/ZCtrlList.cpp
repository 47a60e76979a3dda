/*
 * Shows a tree of rows in columns and handles its painting, selection, expansion and input. The
 * rows hang in a counted model, and each row carries its sub-rows in a nested model of the same
 * type. A row takes up a block of row height times visible lines, and painting, hit testing and
 * the content size all rest on that measure. One shared set of template graphics is placed and
 * painted again for row after row. Clicks and keys change the row flags first and then emit
 * signals, whose receivers may rebuild the rows.
 */
#include "ZCtrlList.h"

#include "CPAssert.h"
#include "CPWidget.h"
#include "XMLElement.h"
#include "XMLWriter.h"
#include "ZBlitModes.h"
#include "ZCtrlGroup.h"
#include "ZDrawContext.h"
#include "ZFSColor.h"
#include "ZGraphicResizeBump.h"
#include "ZGraphicText.h"
#include "ZLayoutAttributes.h"

#include <algorithm>
#include <climits>

namespace {

constexpr unsigned kItemColour = 0xFF000000u;
constexpr unsigned kSelectionColour = 0xFFFF0000u;
constexpr unsigned kExpandColour = 0xFFFFFF00u;
constexpr unsigned kIconColour = 0xFFB4B4B4u;
constexpr unsigned kHoverColour = 0xFF646464u;
constexpr int kHoverIntensity = 64;
constexpr int kBarSide = 3;
constexpr int kIconSide = 10;
constexpr int kFill = ZAlignment::kAlignHJustify | ZAlignment::kAlignVJustify;
constexpr int kCentre = ZAlignment::kAlignHCenter | ZAlignment::kAlignVCenter;

// Limits to 0 and half of INT_MAX, which leaves room to add a coordinate or a row height to the
// result without overflow.
int limitedInt(long long v) {
    return static_cast<int>(std::min<long long>(std::max<long long>(v, 0), INT_MAX / 2));
}

// The row of rows whose block (rowHeight x visible lines) reaches beyond y, with its top.
ZListRow* rowInBlocks(const ZListModel& model, int y, int rowHeight, int* blockTop) {
    if (y < 0 || rowHeight <= 0)
        return nullptr;
    long long top = 0;
    for (ZListRow* row : model.rows) {
        const long long bottom = top + static_cast<long long>(rowHeight) * row->visibleLines();
        // With a row height of 20 and a first row of 3 lines, y 59 still finds that row, while y
        // 60 finds the next one with top 60. blockTop is written only when a row is found.
        if (bottom > y) {
            if (blockTop)
                *blockTop = static_cast<int>(top);
            return row;
        }
        top = bottom;
    }
    return nullptr;
}

// Goes down into collapsed rows as well, so no hidden selection comes back when a row is expanded.
// It emits nothing.
void clearFlags(ZListModel& model) {
    for (ZListRow* row : model.rows) {
        row->selected = false;
        for (ZListItem* item : row->cells)
            item->selected = false;
        clearFlags(row->children);
    }
}

} // namespace

ZCtrlList::ZCtrlList(ZCtrlBase* parent, const char* name) : ZCtrlBase(parent, name), _model(new ZListModel()) {}

// The copy takes the settings but starts with an empty model: columns, rows and selection are not
// carried over.
ZCtrlList::ZCtrlList(const ZCtrlList& other)
    : ZCtrlBase(other), _model(new ZListModel()), _rowHeight(other._rowHeight), _indentation(other._indentation),
      _selectionMode(other._selectionMode) {}

ZCtrlList::~ZCtrlList() {
    // These point into the model without holding it, so they are dropped before the release that
    // may free the rows.
    _selectedRow = nullptr;
    _selectedItem = nullptr;
    ZListModel* model = _model;
    _model = nullptr;
    CP_ASSERT(model->refCount() > 0, "_ref>0", "ZCtrlList");
    model->release();
}

void ZCtrlList::readAttributes(XML::Element& element) {
    ZCtrlBase::readAttributes(element);
    // Going through the setters clamps whatever the layout gives.
    setRowHeight(ZLayoutAttributes::readInt(element, "RowHeight", _rowHeight));
    setIndentation(ZLayoutAttributes::readInt(element, "Indentation", _indentation));
}

void ZCtrlList::writeAttributes(XML::Writer& writer) {
    ZCtrlBase::writeAttributes(writer);
    writer.writeAttribute("RowHeight", _rowHeight, kDefaultRowHeight);
    writer.writeAttribute("Indentation", _indentation, kDefaultIndentation);
}

void ZCtrlList::setRowHeight(int height) {
    // Zero is allowed: painting, hit testing and hovering each check for it and then do nothing
    // with rows.
    _rowHeight = ZLayoutAttributes::clamp(height, 0, ZLayoutAttributes::kMaxImageSide);
}

void ZCtrlList::setIndentation(int indentation) {
    _indentation = ZLayoutAttributes::clamp(indentation, 0, ZLayoutAttributes::kMaxImageSide);
}

// Templates.

ZGraphicBase* ZCtrlList::findTemplate(const char* name, const char* cls) {
    ZGraphicBase* g = _graphics.findChild(name, cls);
    // Only the list places its templates: no parent realigns them.
    if (g)
        g->alignment().setManualPlacement(true);
    return g;
}

ZGraphicText* ZCtrlList::itemTemplate() {
    ZGraphicBase* g = findTemplate("TItem", "ZGraphicText");
    if (!g) {
        auto* text = new ZGraphicText(&_graphics, "TItem");
        text->setFillStyle(ZFSColor(kItemColour));
        text->setTextAndSize(std::string());
        text->alignment().setMode(ZAlignment::kAlignLeft | ZAlignment::kAlignVCenter);
        text->hide();
        // Looked up again instead of returning text directly, so that the new graphic also gets
        // its manual placement set.
        g = findTemplate("TItem", "ZGraphicText");
    }
    return dynamic_cast<ZGraphicText*>(g);
}

ZGraphicBase* ZCtrlList::bumpTemplate(const BumpTemplate& t) {
    // A graphic already present under this name is used as it stands; the settings below apply
    // only to one created here.
    if (ZGraphicBase* g = findTemplate(t.name, "ZGraphicBase"))
        return g;
    auto* bump = new ZGraphicResizeBump(&_graphics, t.name);
    bump->setImage("#SolidRect");
    bump->setSize(ZSize(t.side, t.side));
    bump->setCuts(1, 1, 1, 1);
    // Without the centre only the border is drawn. The selection thus frames its row instead of
    // covering it, and the minus marker is hollow where the plus marker is filled.
    if (!t.drawCentre)
        bump->setDrawFlags(ZGraphicResizeBump::kAllParts & ~ZGraphicResizeBump::kCenterCenter);
    bump->setFillStyle(ZFSColor(t.colour));
    // Zero means no blit mode is set; among the templates here only the hover band passes another
    // value.
    if (t.hardLight > 0) {
        ZBMHardLight blit;
        blit.setIntensity(t.hardLight);
        bump->setBlitMode(blit);
    }
    bump->alignment().setMode(t.alignment);
    bump->setVisible(t.visible);
    return findTemplate(t.name, "ZGraphicBase");
}

ZGraphicBase* ZCtrlList::selectionTemplate() {
    return bumpTemplate({"TSelection", kSelectionColour, kBarSide, false, kFill, 0, true});
}

ZGraphicBase* ZCtrlList::plusTemplate() {
    return bumpTemplate({"TPlus", kExpandColour, kIconSide, true, kCentre, 0, true});
}

ZGraphicBase* ZCtrlList::minusTemplate() {
    return bumpTemplate({"TMinus", kExpandColour, kIconSide, false, kCentre, 0, true});
}

ZGraphicBase* ZCtrlList::iconTemplate() {
    return bumpTemplate({"TIcon", kIconColour, kIconSide, true, kCentre, 0, true});
}

ZGraphicBase* ZCtrlList::hoverTemplate() {
    return bumpTemplate({"THover", kHoverColour, kBarSide, true, kFill, kHoverIntensity, false});
}

// Content.

ZListColumn* ZCtrlList::addColumn() {
    auto* column = new ZListColumn();
    // The column's width counts towards the control's size only when updateContentSize() next
    // runs.
    _model->columns.push_back(column);
    return column;
}

ZListRow* ZCtrlList::addRow() {
    return new ZListRow(_model);
}

// Clears silently: no deselection signal is sent, so with single selection a receiver hears only
// of the newly selected row.
void ZCtrlList::clearSelection() {
    _selectedRow = nullptr;
    _selectedItem = nullptr;
    clearFlags(*_model);
    invalidateAll();
}

void ZCtrlList::selectRow(int index) {
    const int count = _model->rowCount();
    if (count == 0)
        return;
    // Clamping here lets keyDown() pass a target one step past either end: -1 becomes the first
    // row and count becomes the last.
    ZListRow* r = _model->rowAt(std::min(std::max(index, 0), count - 1));
    if (_selectionMode & kSelectMany) {
        r->selected = !r->selected;
        if (r->selected)
            rowSelected(r, 0);
        else
            rowDeselected(r);
        return;
    }
    // Selecting the selected row again neither clears anything nor repeats the signal.
    if (r->selected)
        return;
    clearSelection();
    r->selected = true;
    rowSelected(r, 0);
}

void ZCtrlList::scrollToRow(int index, bool alignBottom) {
    // The lower limit is applied last, so an empty model, where the upper limit is -1, still gives
    // 0.
    const int i = std::max(std::min(index, _model->rowCount() - 1), 0);
    ZCtrlBase* p = parentElement();
    if (!p || !p->isKindOf("ZCtrlGroup"))
        return;
    auto* group = dynamic_cast<ZCtrlGroup*>(p);
    if (!group)
        return;
    const long long top = static_cast<long long>(_y) + static_cast<long long>(i) * _rowHeight;
    const int m = ZLayoutAttributes::kMaxCoordinate;
    // Kept narrow on purpose: ensureVisible() scrolls only vertically, and a full-width rectangle
    // of a list wider than its group would never count as wholly inside.
    const ZRect r(_x, ZLayoutAttributes::clamp(top, -m, m), _x + 1, ZLayoutAttributes::clamp(top + _rowHeight, -m, m));
    group->ensureVisible(r, alignBottom);
}

void ZCtrlList::updateContentSize() {
    long long h = 0;
    for (const ZListRow* r : _model->rows)
        h += static_cast<long long>(_rowHeight) * r->visibleLines();
    long long w = _indentation;
    for (const ZListColumn* c : _model->columns)
        w += c->width;
    // With a row height of 20 and rows of 1, 3 and 1 visible lines the height is 100; an
    // indentation of 20 with columns of 80 and 50 gives a width of 150.
    const ZSize s(limitedInt(w), limitedInt(h));
    if (s == size())
        return;
    invalidateAll();
    setSize(s);
    invalidateAll();
}

ZListRow* ZCtrlList::rowAtY(int y, int* blockTop) const {
    return rowInBlocks(*_model, y, _rowHeight, blockTop);
}

// Selection and expansion steps.

void ZCtrlList::emitRow(CPSignal& signal, ZListRow* r, int extra) {
    // The event lives on the stack, so a receiver must not keep its address beyond the call.
    ZListRowEvent event{this, r, extra};
    signal.emit(&event);
}

void ZCtrlList::rowDeselected(ZListRow* r) {
    // With multiple selection the row being deselected need not be the current one, which then
    // stays. The pointer is cleared before the signal so that receivers see the new state.
    if (r == _selectedRow)
        _selectedRow = nullptr;
    emitRow(_rowDeselected, r, 0);
}

void ZCtrlList::rowSelected(ZListRow* r, int buttons) {
    _selectedRow = r;
    emitRow(_rowSelected, r, buttons);
}

void ZCtrlList::itemDeselected(ZListItem* item) {
    if (item == _selectedItem) {
        _selectedItem = nullptr;
        _selectedRow = nullptr;
    }
    _itemDeselected.emit(&item);
}

void ZCtrlList::itemSelected(ZListRow* r, ZListItem* item) {
    _selectedRow = r;
    _selectedItem = item;
    _itemSelected.emit(&item);
}

void ZCtrlList::rowExpanded(ZListRow* r) {
    // Taken before the signal: a receiver may rebuild the rows.
    const int index = _model->indexOfRow(r);
    emitRow(_rowExpanded, r, 0);
    // Measured after the signal, so that children a receiver adds while handling it are counted.
    updateContentSize();
    scrollToRow(index + 1, true);
}

void ZCtrlList::rowCollapsed(ZListRow* r) {
    emitRow(_rowCollapsed, r, 0);
    updateContentSize();
}

void ZCtrlList::toggleExpanded(ZListRow* r) {
    if (!r || !r->hasChildren())
        return;
    // Flipped before the signal and the resize, both of which must see the new state.
    r->expanded = !r->expanded;
    if (r->expanded)
        rowExpanded(r);
    else
        rowCollapsed(r);
}

// Painting.

void ZCtrlList::paint(ZDrawContext& dc) {
    {
        ZDrawContext graphicsContext(dc, _graphics.frame());
        if (!graphicsContext.clipIsEmpty())
            _graphics.paint(graphicsContext);
    }
    ZDrawContext context(dc, bounds());
    if (!context.clipIsEmpty() && _rowHeight > 0) {
        ZGraphicBase* hover = hoverTemplate();
        // Painted before the rows, so their content lies on top of the hover band.
        if (hover->isVisible())
            hover->paint(context);
        // Counts the whole lines above the clip. A clip starting 50 below the area's top with a
        // row height of 20 gives 2: the first two single-line rows bring the count to 1 and 0 and
        // are skipped, the third makes it negative and is painted. y still advances over skipped
        // rows.
        long long hidden = (static_cast<long long>(context.clip.top) - context.area.top) / _rowHeight;
        const long long visibleEnd = static_cast<long long>(context.clip.bottom) - context.area.top;
        long long y = 0;
        // A snapshot: painting never changes the rows, but keeps the walk independent of them.
        for (ZListRow* r : _model->rows) {
            if (y > visibleEnd)
                break;
            const int lines = r->visibleLines();
            hidden -= lines;
            if (hidden < 0)
                paintRow(context, r, 0, static_cast<int>(y));
            y += static_cast<long long>(_rowHeight) * lines;
        }
    }
    paintChildren(dc);
}

void ZCtrlList::paintRow(ZDrawContext& dc, ZListRow* r, int x, int y) {
    const long long blockHeight = static_cast<long long>(_rowHeight) * r->visibleLines();
    // The block takes in the expanded children, so one empty clip rules out the whole subtree.
    // Edges are inclusive, hence the - 1.
    const ZRect block(x, y, x + _width - 1, limitedInt(y + blockHeight - 1));
    ZDrawContext context(dc, block);
    if (context.clipIsEmpty())
        return;
    ZGraphicText* item = itemTemplate();
    ZGraphicBase* selection = selectionTemplate();
    ZGraphicBase* icon = r->icon();
    // An icon set on the row wins; otherwise the marker shows whether the row has children and
    // whether they are expanded.
    if (!icon)
        icon = !r->hasChildren() ? iconTemplate() : r->expanded ? minusTemplate() : plusTemplate();
    // The shared templates are visible only while a row is painted; hidden again at the end, they
    // do not show up when the list's own graphics are painted.
    item->show();
    selection->show();
    icon->show();
    const ZRect line(0, 0, _width, _rowHeight);
    if (!(_selectionMode & kSelectCells) && r->selected) {
        selection->alignment().applyToRect(selection, line, false);
        selection->paint(context);
    }
    icon->alignment().applyToRect(icon, ZRect(0, 0, _indentation, _rowHeight), false);
    icon->paint(context);
    // Rows may have fewer or more cells than there are columns; only the pairs are painted.
    const std::size_t cells = std::min(_model->columns.size(), r->cells.size());
    int cx = _indentation;
    for (std::size_t i = 0; i < cells; ++i) {
        const int columnWidth = _model->columns[i]->width;
        ZDrawContext cellContext(context, ZRect(cx, 0, cx + columnWidth - 1, _rowHeight - 1));
        ZListItem* cell = r->cells[i];
        const ZRect cellRect(0, 0, columnWidth, _rowHeight);
        cell->layoutIn(cellRect);
        if ((_selectionMode & kSelectCells) && cell->selected) {
            selection->alignment().applyToRect(selection, cellRect, false);
            selection->paint(cellContext);
        }
        if (ZGraphicBase* t = cell->graphicTemplate())
            t->paint(cellContext);
        cx += columnWidth;
    }
    // The children come last because each nested call hides the shared templates when it ends, and
    // this row no longer needs them by then.
    if (r->expanded) {
        int childY = _rowHeight;
        for (ZListRow* child : r->children.rows) {
            paintRow(context, child, _indentation, childY);
            childY = limitedInt(childY + static_cast<long long>(_rowHeight) * child->visibleLines());
        }
    }
    selection->hide();
    item->hide();
    icon->hide();
}

// Input.

bool ZCtrlList::clickRow(ZListRow* r, const ZPoint& p, int buttons) {
    // p is relative to the top of this row's block. With a row height of 20 and single-line
    // children, y 45 becomes 25 below the row's own line, finds the second child at top 20 and
    // recurses with y 5.
    if (p.y >= _rowHeight) {
        int childTop = 0;
        ZListRow* child = rowInBlocks(r->children, p.y - _rowHeight, _rowHeight, &childTop);
        if (!child)
            return false;
        return clickRow(child, ZPoint(p.x, p.y - _rowHeight - childTop), buttons);
    }
    // A click in the indentation strip expands or collapses and never selects. It counts as
    // handled even when the row has no children.
    if (p.x < _indentation) {
        toggleExpanded(r);
        return true;
    }
    // Single cells are not selectable by clicks.
    if (_selectionMode & kSelectCells)
        return false;
    if (_selectionMode & kSelectMany) {
        r->selected = !r->selected;
    } else {
        clearSelection();
        r->selected = true;
    }
    // The deselected branch is reached only with multiple selection, since the other path has just
    // set the flag.
    if (r->selected)
        rowSelected(r, buttons);
    else
        rowDeselected(r);
    return true;
}

void ZCtrlList::mouseDown(ZMouseEvent& e) {
    int top = 0;
    ZListRow* r = rowAtY(e.localY, &top);
    if (!r)
        return;
    // The block is taken now: after a signal the row may no longer exist.
    const long long bottom = top + static_cast<long long>(_rowHeight) * r->visibleLines() - 1;
    const ZRect block(0, top, _width - 1, limitedInt(bottom));
    // A receiver of the click's signals may drop the last other reference to the list, which
    // redrawRect() still needs.
    addRef();
    if (clickRow(r, ZPoint(e.localX, e.localY - top), e.buttons))
        redrawRect(block);
    release();
}

void ZCtrlList::moveHover(const ZMouseEvent& e) {
    if (_rowHeight <= 0)
        return;
    ZGraphicBase* hover = hoverTemplate();
    // Integer division rounds down to the line under the pointer: y 47 with a row height of 20
    // gives the band from 40 to 60.
    const int band = _rowHeight * (e.localY / _rowHeight);
    const bool changed = hover->alignment().applyToRect(hover, ZRect(0, band, _width, band + _rowHeight), true);
    // Movement within the same line ends here, so nothing is redrawn for it.
    if (!changed && hover->isVisible())
        return;
    hover->invalidateAll();
    hover->show();
    hover->refresh();
}

void ZCtrlList::mouseMove(ZMouseEvent& e) {
    moveHover(e);
}

void ZCtrlList::mouseEnter(ZMouseEvent& e) {
    moveHover(e);
}

void ZCtrlList::mouseHover(ZMouseEvent& e) {
    moveHover(e);
}

void ZCtrlList::mouseLeave(ZMouseEvent&) {
    ZGraphicBase* hover = hoverTemplate();
    hover->hide();
    hover->invalidateAll();
}

int ZCtrlList::keyDown(ZKeyEvent& e) {
    // The key code is taken from the upper 16 bits of key.
    const int code = (e.key >> 16) & 0xFFFF;
    const int count = _model->rowCount();
    const int selected = _selectedRow ? _model->indexOfRow(_selectedRow) : -1;
    int target = 0;
    bool alignBottom = false;
    switch (code) {
    case kKeyDown:
        target = _selectedRow ? selected + 1 : 0;
        // Moving down brings the new row in at the bottom edge, moving up at the top, so the view
        // shifts no further than needed.
        alignBottom = true;
        break;
    case kKeyUp:
        target = _selectedRow ? selected - 1 : 0;
        break;
    case kKeyHome:
        target = 0;
        break;
    case kKeyEnd:
        target = count - 1;
        break;
    case kKeyLeft:
    case kKeyRight:
    case kKeyDelete:
    case kKeyEscape:
    case kKeyBack:
    case kKeyReturn:
        // These keys change nothing here but return 1 like the navigation keys, whereas unlisted
        // keys return 0.
        return 1;
    default:
        return 0;
    }
    if (count == 0)
        return 1;
    // selectRow() emits signals, and the list must outlive them for scrollToRow() to run.
    addRef();
    selectRow(target);
    scrollToRow(target, alignBottom);
    release();
    return 1;
}
