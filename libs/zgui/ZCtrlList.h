#pragma once

#include "CPSignal.h"
#include "ZCtrlBase.h"
#include "ZListModel.h"

class ZCtrlList;
class ZGraphicText;

// The argument of the row signals (a pointer to one of these).
struct ZListRowEvent {
    ZCtrlList* list;
    ZListRow* row;
    int extra; // the click's button word for rowSelected, else 0
};

// A list and tree control: rows of cells in columns, child rows that expand and collapse, all
// drawn through the template graphics "TItem", "TSelection", "TPlus", "TMinus", "TIcon" and
// "THover" (created when the layout has none). It sizes itself to its content and asks the
// scrolling group it lives in to bring rows into view. Selections by mouse and keyboard are
// reported through its six signals; setters and clearSelection emit nothing.
class ZCtrlList : public ZCtrlBase {
public:
    enum SelectionModeBits { kSelectCells = 0x1, kSelectMany = 0x10 };
    static constexpr int kDefaultRowHeight = 16;
    static constexpr int kDefaultIndentation = 16;

    explicit ZCtrlList(ZCtrlBase* parent = nullptr, const char* name = nullptr);
    // Row height, indentation and selection mode; an empty model of its own and no connections.
    ZCtrlList(const ZCtrlList& other);
    ZCtrlList& operator=(const ZCtrlList&) = delete;
    ~ZCtrlList() override;
    ZGUI_CLASS(ZCtrlList, ZCtrlBase)

    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    bool shouldWrite() override { return true; }
    ZCtrlBase* clone() const override { return new ZCtrlList(*this); }
    void paint(ZDrawContext& dc) override;
    void mouseMove(ZMouseEvent& e) override;
    void mouseEnter(ZMouseEvent& e) override;
    void mouseHover(ZMouseEvent& e) override;
    void mouseLeave(ZMouseEvent& e) override;
    void mouseDown(ZMouseEvent& e) override;
    int keyDown(ZKeyEvent& e) override;

    // Selection and expansion steps; each emits its signal (subclasses add to them).
    virtual void rowDeselected(ZListRow* row);
    virtual void rowSelected(ZListRow* row, int buttons);
    virtual void itemDeselected(ZListItem* item);
    virtual void itemSelected(ZListRow* row, ZListItem* item);
    virtual void rowExpanded(ZListRow* row);
    virtual void rowCollapsed(ZListRow* row);
    // Expands a collapsed row with child rows, collapses an expanded one.
    virtual void toggleExpanded(ZListRow* row);

    // A column of width 100 appended to the model.
    ZListColumn* addColumn();
    // A new empty top-level row.
    ZListRow* addRow();
    // Forgets the selection and clears every row's and cell's flag (child rows too); silent.
    void clearSelection();
    // Selects the top-level row at index (limited to the rows); nothing on an empty list.
    void selectRow(int index);
    // Asks the parent group to bring the row at index into view.
    void scrollToRow(int index, bool alignBottom);
    // Takes the size of the content: the visible lines and the columns plus the icon column.
    void updateContentSize();
    // The top-level row whose block holds the list's y, and the block's top; null below the last.
    ZListRow* rowAtY(int y, int* blockTop = nullptr) const;

    // The templates, created under the list's graphics when missing.
    ZGraphicText* itemTemplate();
    ZGraphicBase* selectionTemplate();
    ZGraphicBase* plusTemplate();
    ZGraphicBase* minusTemplate();
    ZGraphicBase* iconTemplate();
    ZGraphicBase* hoverTemplate();

    ZListModel& model() { return *_model; }
    int rowCount() const { return _model->rowCount(); }
    ZListRow* row(int index) const { return _model->rowAt(index); }
    ZListRow* selectedRow() const { return _selectedRow; }
    ZListItem* selectedItem() const { return _selectedItem; }
    int selectedIndex() const { return _model->indexOfRow(_selectedRow); }
    int rowHeight() const { return _rowHeight; }
    // Limited to 0 .. the largest image side; a height of 0 shows no rows.
    void setRowHeight(int height);
    int indentation() const { return _indentation; }
    void setIndentation(int indentation);
    int selectionMode() const { return _selectionMode; }
    void setSelectionMode(int mode) { _selectionMode = mode; }

    // Argument: the address of a variable holding the item.
    CPSignal& itemSelectedSignal() { return _itemSelected; }
    CPSignal& itemDeselectedSignal() { return _itemDeselected; }
    // Argument: a ZListRowEvent*.
    CPSignal& rowSelectedSignal() { return _rowSelected; }
    CPSignal& rowDeselectedSignal() { return _rowDeselected; }
    CPSignal& rowCollapsedSignal() { return _rowCollapsed; }
    CPSignal& rowExpandedSignal() { return _rowExpanded; }

protected:
    // Paints a row's block with its origin at (x, y) of the list.
    void paintRow(ZDrawContext& dc, ZListRow* row, int x, int y);
    // A click at p relative to the block of row (one of rows); true when it was handled.
    bool clickRow(ZListRow* row, const ZPoint& p, int buttons);
    void emitRow(CPSignal& signal, ZListRow* row, int extra);
    void moveHover(const ZMouseEvent& e);
    // The template named name among the graphics; the text template only as a ZGraphicText.
    ZGraphicBase* findTemplate(const char* name, const char* cls);
    // A default template: a nine-part bump on "#SolidRect" cut 1 on each side.
    struct BumpTemplate {
        const char* name;
        unsigned colour;
        int side;
        bool drawCentre;
        int alignment;
        int hardLight; // the intensity of a ZBMHardLight blit, 0 for the default blit
        bool visible;
    };
    // The template t names, created as t describes when missing.
    ZGraphicBase* bumpTemplate(const BumpTemplate& t);

    ZListModel* _model;
    int _rowHeight = kDefaultRowHeight;
    int _indentation = kDefaultIndentation;
    ZListRow* _selectedRow = nullptr;
    ZListItem* _selectedItem = nullptr;
    int _selectionMode = 0;
    CPSignal _itemSelected;
    CPSignal _itemDeselected;
    CPSignal _rowSelected;
    CPSignal _rowDeselected;
    CPSignal _rowCollapsed;
    CPSignal _rowExpanded;
};
