#pragma once
// The device tree of the driver page: the bus structure of the server's driver as subnets,
// their units, the units' slots and the external links of outgoing link slots, each item
// pointing at its node and each node's block at its item. A right click offers the node's
// menu; a double click runs a slot's main command. The commands open the node dialogs, the
// node parameter panels, the bus-controller configuration, the internal-link editors and the
// service tools, change the structure (insert, update, delete, the SOFTWARE mark), and Apply
// sends the structure to the server.

#include "network/DispCfg.h"
#include "network/StructEdit.h"
#include "network/TreeRules.h"

#include <string>
#include <vector>

#include <wx/treectrl.h>

// The page that holds the tree: after a save of the structure it shows what the server holds
// (`text`; empty: as it is), counted from `base`, with the tree's changes still over it when
// the server did not take them (`pending`).
class CTreeDevHost
{
public:
    virtual void TakeServers(const std::string& text, const std::string& base, bool pending) = 0;

protected:
    ~CTreeDevHost() = default;
};

class TreeItemDataNodeB : public wxTreeItemData
{
public:
    explicit TreeItemDataNodeB(void* node) : m_pNode(node) {}
    void* m_pNode;
};

class CTreeDev : public wxTreeCtrl
{
public:
    CTreeDev(wxWindow* parent, CTreeDevHost& host);

    void Init();
    bool ReInsertTree(void* select);
    int GetFocus(void*& node);
    bool SetSelect(void* node);
    bool SetFirst(void* node);
    void* GetPointer(const wxTreeItemId& item) const;
    wxString GetFocusStr();
    wxString GetFirstStr() { return GetFocusStr(); }
    void SetFocusStr(const wxString& path);
    void SetFirstStr(const wxString& path);

    // The menu of the current item (0 a separator); empty when it shows none.
    std::vector<int> MenuOfFocus();
    // Runs a command as its menu item does.
    void RunCommand(int id);

    void OnRButtonDown(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);

    // Commands that open dialogs, panels and tools.
    void OnLinkAdrEth(wxCommandEvent&);
    void OnParSlot(wxCommandEvent&);
    void OnParamCLB(wxCommandEvent&);
    void OnPanelCLB(wxCommandEvent&);
    void OnParamCEU(wxCommandEvent&);
    void OnParMOD(wxCommandEvent&);
    void OnLinkGSM(wxCommandEvent&);
    void OnLinkSoftEth(wxCommandEvent&);
    void OnInsInnerLink(wxCommandEvent&);
    void OnUpdInnerLink(wxCommandEvent&);
    void OnInsOrUpdInnerLink(wxCommandEvent&);
    void OnDelInnerLink(wxCommandEvent&);
    void OnInsInnerLinks(wxCommandEvent&);
    void OnUpdInnerLinks(wxCommandEvent&);
    void OnInsOrUpdInnerLinks(wxCommandEvent&);
    void OnDelInnerLinks(wxCommandEvent&);
    void OnLoadProgIAP(wxCommandEvent&);
    void OnLoadNVRAM(wxCommandEvent&);
    void OnTestBattery(wxCommandEvent&);
    void OnBnClickedApply(wxCommandEvent&);
    // Structure editing.
    void OnInsertPult(wxCommandEvent&);
    void OnEditPult(wxCommandEvent&);
    void OnDeletePult(wxCommandEvent&);
    void OnInsertUM(wxCommandEvent&);
    void OnEditUM(wxCommandEvent&);
    void OnDeleteUM(wxCommandEvent&);
    void OnInsertSlot(wxCommandEvent&);
    void OnDeleteSlot(wxCommandEvent&);
    void OnInsertLink(wxCommandEvent&);
    void OnDeleteLink(wxCommandEvent&);
    void OnSetSoftDev(wxCommandEvent&);
    void OnClrSoftDev(wxCommandEvent&);

    bool m_Modify = false;

private:
    CTreeDevHost& m_Host;
    CDispCfg& Disp() const;
    // The current slot, or null.
    CSlot* FocusSlot();
    // The current slot when it may be worked on (its new-slot mark refused with 10186).
    CSlot* SavedSlot();
    bool Modified() const;
    void Panel(unsigned short titleId, bool checkNew);
    void Inner(int mode);
    void Batch(int mode);
    void Tool(const char* program, bool portFirst);
    void SendClones(const std::vector<CStructEdit::Clone>& clones);
    void AppendSlot(const wxTreeItemId& parent, CSlot* slot, const CTreeLabel& label, const CTreeTexts& texts);
    static int Ask(const wxString& text);
    static void Error(const wxString& text);
    static void Report(ErrorXML& e);
};
