#pragma once

#include <string>

// A combo box as the editor's layouts build one, at (10, 10) of a 200 x 160 window, 100 x 20:
// a background, the "Hover" and "LDown" graphics, a read-only "EditText" that lets clicks
// through, and the hidden drop-down (100 x 60, right below the field) with a scrollbar, a
// viewport and the list (rows of 12 pixels) in its pane. A mouse-selectable group "other" at
// (150, 120) takes the focus away. rootClass names the window's class.
inline std::string comboBoxLayout(const std::string& rootClass) {
    auto bump = [](const char* name, const char* colour, bool visible) {
        return std::string("<ZGraphicResizeBump Name='") + name + "' Image='#SolidRect' Visible='" +
               (visible ? "True" : "False") +
               "'><ZAlignment AlignHJustify='True' AlignVJustify='True'/><ZFSColor " + colour +
               "/></ZGraphicResizeBump>";
    };
    return "<" + rootClass + "><Size width='200' height='160'/>" +
           "<ZCtrlComboBox Name='combo'><Position x='10' y='10'/><Size width='100' height='20'/>" +
           bump("Back", "R='220' G='220' B='220'", true) + bump("Hover", "R='200' G='200' B='255'", false) +
           bump("LDown", "R='150' G='150' B='255'", false) +
           "<ZCtrlTextEdit Name='EditText' Editable='False' MouseSelectable='False'>"
           "<Position x='2' y='2'/><Size width='80' height='16'/>"
           "<ZGraphicText Name='Text'><ZFSColor/></ZGraphicText></ZCtrlTextEdit>"
           "<ZCtrlComboBoxListView Name='drop' Visible='False'><Position x='0' y='20'/>"
           "<Size width='100' height='60'/>" +
           bump("DropBack", "R='255' G='255' B='255'", true) +
           "<ZCtrlVerticalScrollbar Name='bar'><Position x='90' y='0'/><Size width='10' height='60'/>"
           "</ZCtrlVerticalScrollbar>"
           "<ZCtrlScrollClipArea Name='clip'><Size width='90' height='60'/>"
           "<ZCtrlScrollArea Name='pane'><ZCtrlList Name='list' RowHeight='12'/></ZCtrlScrollArea>"
           "</ZCtrlScrollClipArea></ZCtrlComboBoxListView></ZCtrlComboBox>"
           "<ZCtrlGroup Name='other' MouseSelectable='True'><Position x='150' y='120'/>"
           "<Size width='20' height='20'/></ZCtrlGroup>"
           "</" +
           rootClass + ">";
}
