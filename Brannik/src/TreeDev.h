#pragma once
// The device tree of the node tool: the units of the tool's subnet and their slots, each
// slot labelled by what it is linked to. A right click on a slot offers its panels and the
// service tools by its device type; a double click opens the panel of its kind.

#include <wx/treectrl.h>

#include <string>

class CSlot;
struct CToolCmd;

class CTreeDev : public wxTreeCtrl
{
public:
    explicit CTreeDev(wxWindow* parent);
    // Attaches the 33 pictures.
    void Init();
    // Rebuilds every item from the structure (the caller holds the structure lock); the
    // current node stays current when it still has an item.
    bool ReInsertTree(void* select);
    // The node of the current item and its level (0 none, 1 subnet, 2 unit, 3 slot).
    int GetFocus(void** node);
    bool SetSelect(void* node);
    bool SetFirst(void* node);

    // Runs the menu command on a slot (tests call it directly).
    void Command(int id, CSlot* slot);
    using wxTreeCtrl::Command;
    // The command line of a tool for the slot.
    static CToolCmd ToolFor(const char* program, const CSlot& slot, int relayPort, bool english);

    void OnRButtonDown(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    void OnMenu(wxCommandEvent& event);

private:
    class NodeData : public wxTreeItemData
    {
    public:
        explicit NodeData(void* node) : m_Node(node) {}
        void* m_Node;
    };
    wxTreeItemId Append(const wxTreeItemId& parent, const wxString& text, int image, void* node);
    CSlot* CurrentSlot();
    void OpenPanel(int id, CSlot* slot);
};
