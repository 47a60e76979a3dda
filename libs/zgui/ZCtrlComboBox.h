#pragma once

#include "CPSignal.h"
#include "ZCtrlBase.h"

#include <string>

class ZCtrlComboBoxListView;
class ZCtrlList;
class ZCtrlTextEdit;

// A drop-down chooser: the closed field shows the chosen entry in its "EditText" field; a press
// on its graphics opens the drop-down (a ZCtrlComboBoxListView child holding a list of one text
// cell per row) by moving it into the window. Choosing a row, a second press or the focus
// moving elsewhere closes it again. Graphics "Hover" and "LDown" show the mouse over it and the
// press. Setters emit nothing; a row picked by the user emits itemChosen, each opening
// dropDownOpened (both with the address of a variable holding the combo box).
class ZCtrlComboBox : public ZCtrlBase {
public:
    explicit ZCtrlComboBox(ZCtrlBase* parent = nullptr, const char* name = nullptr);
    // Editable and the copied children: the copy finds its own drop-down among them.
    ZCtrlComboBox(const ZCtrlComboBox& other);
    ZCtrlComboBox& operator=(const ZCtrlComboBox&) = delete;
    // Disconnects from its list, takes an open drop-down out of the window and lets both go.
    ~ZCtrlComboBox() override;
    ZGUI_CLASS(ZCtrlComboBox, ZCtrlBase)

    // Finds the drop-down and its list and follows the list's row selection.
    void finishLoad() override;
    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    bool shouldWrite() override { return true; }
    // The list's first column follows the width.
    void setSize(const ZSize& s) override;
    ZCtrlBase* clone() const override { return new ZCtrlComboBox(*this); }
    void mouseEnter(ZMouseEvent& e) override;
    void mouseLeave(ZMouseEvent& e) override;
    void mouseDown(ZMouseEvent& e) override;
    void mouseUp(ZMouseEvent& e) override;
    // Closes the drop-down when the focus leaves the combo box and its drop-down.
    void focusChanged(ZCtrlBase* oldFocus, ZCtrlBase* newFocus) override;

    // Appends a row showing text (and the list's first column when it has none).
    void addItem(const std::string& text);
    // Flags row i and shows its text; out of range shows nothing. Not the list's selected row.
    void setSelectedIndex(int i);
    // Flags every row whose text is s and shows s.
    void setSelectedText(const std::string& s);
    // The index of the row the user chose in the list, -1 without one.
    int selectedIndex() const;
    void getSelectedText(std::string& out) const;
    std::string selectedText() const;
    int itemCount() const;
    // Moves the drop-down back into the combo box (hidden), where it was on the screen.
    void closeDropDown();
    bool isDropDownOpen() const;

    bool editable() const { return _editable; }
    void setEditable(bool editable) { _editable = editable; }
    ZCtrlComboBoxListView* listView() const { return _listView; }
    ZCtrlList* list() const { return _list; }

    CPSignal itemChosen;
    CPSignal dropDownOpened;

private:
    static void onRowSelected(void* context, void* argument);
    // Takes the first drop-down child and the first list inside it (counted, connected).
    void attachDropDown();
    void detachDropDown();
    ZCtrlTextEdit* editText() const;
    void showGraphic(const char* name, bool visible);
    // The control or one of its ancestors is root.
    static bool isWithin(const ZCtrlBase* control, const ZCtrlBase* root);

    bool _editable = true;
    ZCtrlComboBoxListView* _listView = nullptr;
    ZCtrlList* _list = nullptr;
};
