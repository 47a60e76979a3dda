/*
 * Holds the cells, rows and counted model behind a list. A cell does not draw itself: it measures
 * with a template graphic and, at layout, fills and places that template. Rows own their cells and
 * a nested model of child rows, so row operations can recurse down the tree. Templates and icons
 * are counted references taken and dropped here.
 */
#include "ZListModel.h"

#include "CPAssert.h"
#include "ZGraphicText.h"

ZListItem::ZListItem(ZGraphicBase* graphicTemplate) {
    setTemplate(graphicTemplate);
}

ZListItem::~ZListItem() {
    ZGraphicBase* t = _template;
    _template = nullptr;
    ZGUIObject::release(t);
}

void ZListItem::setTemplate(ZGraphicBase* graphicTemplate) {
    if (graphicTemplate == _template)
        return;
    // The new reference is taken and stored before the old one is released, so the member never
    // points to a graphic already given up.
    if (graphicTemplate)
        graphicTemplate->addRef();
    ZGraphicBase* old = _template;
    _template = graphicTemplate;
    ZGUIObject::release(old);
}

void ZListItem::preferredSize(ZSize& out) {
    if (_template)
        out = _template->size();
}

void ZListItem::layoutIn(const ZRect& cell) {
    if (_template)
        _template->alignment().applyToRect(_template, cell, false);
}

void ZListItem::text(std::string&) const {}

ZListItemString::ZListItemString(const std::string& text, ZGraphicBase* graphicTemplate)
    : ZListItem(graphicTemplate), _text(text) {}

ZGraphicText* ZListItemString::textTemplate() const {
    return _template && _template->isKindOf("ZGraphicText") ? dynamic_cast<ZGraphicText*>(_template) : nullptr;
}

void ZListItemString::preferredSize(ZSize& out) {
    ZGraphicText* t = textTemplate();
    out = t ? t->measureText(_text) : ZSize(0, 0);
}

void ZListItemString::layoutIn(const ZRect& cell) {
    // Cells may share one template, so it carries this cell's text only until another cell is laid
    // out.
    if (ZGraphicText* t = textTemplate())
        t->setTextAndSize(_text);
    ZListItem::layoutIn(cell);
}

void ZListModel::release() {
    CP_ASSERT(_ref > 0, "_ref>0", "ZListModel");
    if (--_ref == 0)
        delete this;
}

ZListRow* ZListModel::rowAt(int index) const {
    if (index < 0 || index >= rowCount())
        return nullptr;
    return rows[static_cast<std::size_t>(index)];
}

ZListRow::ZListRow(ZListModel* owner) {
    // The model's array now owns this row, so the caller must not delete it.
    if (owner)
        owner->rows.push_back(this);
}

ZListRow::~ZListRow() {
    ZGraphicBase* i = _icon;
    _icon = nullptr;
    ZGUIObject::release(i);
}

ZListItemString* ZListRow::addText(const std::string& text, ZGraphicBase* graphicTemplate) {
    auto* item = new ZListItemString(text, graphicTemplate);
    cells.push_back(item);
    return item;
}

std::string ZListRow::firstText() const {
    std::string out;
    if (!cells.empty())
        cells[0]->text(out);
    return out;
}

int ZListRow::visibleLines() const {
    int lines = 1;
    // An expanded row with three collapsed children counts 1 + 3 = 4; once collapsed it counts 1,
    // whatever its children hold.
    if (expanded)
        for (const ZListRow* child : children.rows)
            lines += child->visibleLines();
    return lines;
}

void ZListRow::setIcon(ZGraphicBase* icon) {
    if (icon == _icon)
        return;
    if (icon)
        icon->addRef();
    ZGraphicBase* old = _icon;
    _icon = icon;
    ZGUIObject::release(old);
}
