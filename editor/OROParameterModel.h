#pragma once

#include <map>
#include <string>

class OROParameterLink;
class ZCtrlBase;

// The registry and owner of the links between the editor's controls and the parameters, and
// the path from linked controls to the parameters. At most one link per index and control; an
// index may be linked to several controls and a control to several indices.
class OROParameterModel {
public:
    OROParameterModel() = default;
    OROParameterModel(const OROParameterModel&) = delete;
    OROParameterModel& operator=(const OROParameterModel&) = delete;
    // Deletes every link.
    virtual ~OROParameterModel();

    // Shows value in every control linked to index; true when one of them changed.
    virtual bool notify(int index, float value);
    virtual void setParameterText(int index, const std::string& text) = 0;
    virtual void setParameter(int index, float value) = 0;
    virtual std::string getParameterText(int index) = 0;

    // Takes ownership of link and files it under its index and control, replacing (deleting) a
    // link filed there before. A link without control is deleted and false answered.
    bool addLink(OROParameterLink* link);
    // Deletes the link filed under index and control, if there is one.
    void removeLink(int index, ZCtrlBase* control);
    void removeAllLinks();

    // The link filed under index and control, or null.
    OROParameterLink* findLink(int index, ZCtrlBase* control) const;
    // The number of links filed under index (all indices for -2).
    int linkCount(int index = -2) const;

private:
    std::map<int, std::map<ZCtrlBase*, OROParameterLink*>> _links;
};
