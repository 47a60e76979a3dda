#pragma once

#include "CPPtrArray.h"
#include "ZGeometry.h"

#include <string>

class ZGraphicBase;
class ZGraphicText;
class ZListRow;

// The content of a list: columns, rows and their cells. None of these is a GUI element; cells
// and rows draw through template graphics that the list lends them.

// The root of the content objects: a selection flag.
class ZListBase {
public:
    ZListBase() = default;
    ZListBase(const ZListBase&) = delete;
    ZListBase& operator=(const ZListBase&) = delete;
    virtual ~ZListBase() = default;

    bool selected = false;
};

// One cell, drawn by its template graphic (a counted reference; may be null).
class ZListItem : public ZListBase {
public:
    explicit ZListItem(ZGraphicBase* graphicTemplate = nullptr);
    // Releases the template.
    ~ZListItem() override;

    // The template's size; out is left alone without a template.
    virtual void preferredSize(ZSize& out);
    // Places the template inside the cell by the template's own alignment, without invalidating.
    virtual void layoutIn(const ZRect& cell);
    // A plain cell has no text: out is left unchanged.
    virtual void text(std::string& out) const;

    ZGraphicBase* graphicTemplate() const { return _template; }
    void setTemplate(ZGraphicBase* graphicTemplate);

protected:
    ZGraphicBase* _template = nullptr;
};

// A text cell: its text is put into a text template when it is laid out.
class ZListItemString : public ZListItem {
public:
    ZListItemString(const std::string& text, ZGraphicBase* graphicTemplate);

    // The text measured in the template; (0, 0) without a text template.
    void preferredSize(ZSize& out) override;
    // The template takes the text and its measured size, then is placed as any cell.
    void layoutIn(const ZRect& cell) override;
    void text(std::string& out) const override { out = _text; }

    const std::string& textValue() const { return _text; }
    void setText(const std::string& text) { _text = text; }

private:
    ZGraphicText* textTemplate() const;

    std::string _text;
};

class ZListColumn : public ZListBase {
public:
    int width = 100;
};

// Columns and rows of a list or of a row's children, owned. Counted: the list holds it through
// retain and release.
struct ZListModel {
    ZListModel() = default;
    ZListModel(const ZListModel&) = delete;
    ZListModel& operator=(const ZListModel&) = delete;

    void retain() { ++_ref; }
    // Drops one count and deletes the model at 0; asserts "_ref>0".
    void release();

    int refCount() const { return _ref; }
    int rowCount() const { return static_cast<int>(rows.size()); }
    // The row at index, null outside 0 .. rowCount() - 1.
    ZListRow* rowAt(int index) const;
    int indexOfRow(const ZListRow* row) const { return rows.indexOf(row); }
    // Deletes every row (and its children); a list showing the model clears its selection first.
    void removeAllRows() { rows.clear(); }

    int _ref = 1;
    CPAutoPtrArray<ZListColumn> columns;
    CPAutoPtrArray<ZListRow> rows;
};

// A row: its cells, its child rows and an optional icon that replaces the default row icons.
class ZListRow : public ZListBase {
public:
    // A row made for a model appends itself to the model's top-level rows (which own it).
    explicit ZListRow(ZListModel* owner = nullptr);
    // Releases the icon; cells and child rows are deleted with their arrays.
    ~ZListRow() override;

    // Appends a text cell drawn with graphicTemplate.
    ZListItemString* addText(const std::string& text, ZGraphicBase* graphicTemplate);
    // The first cell's text, empty without one.
    std::string firstText() const;
    // 1, plus the visible lines of every child row while expanded.
    int visibleLines() const;
    bool hasChildren() const { return !children.rows.empty(); }

    ZGraphicBase* icon() const { return _icon; }
    // Holds a counted reference to icon (null: the default icons).
    void setIcon(ZGraphicBase* icon);

    CPAutoPtrArray<ZListItem> cells;
    ZListModel children;
    bool expanded = false;

private:
    ZGraphicBase* _icon = nullptr;
};
