// The structure tree in the left pane of the main frame, in every console mode: the team's
// control rooms, streets, houses and lifts, sorted by label, with their pictures. A right
// click records the clicked node and pops up the menu of its kind and the mode (in work
// mode a lift shows its own work menu); the commands act on the recorded node. A double
// click on a lift opens the lift editor (administrator mode) or the lift control dialog
// (work mode). The tree's order is the order the model's child lists and the status views
// follow. Editing commands change the model and its live document at once; the structure
// reaches the server with the console's next save.
//
// The rules (labels, pictures, menus, checks) live in TreeRules.h; what the tree needs of
// the console goes through ITreeHost (TreeHost.h).
#pragma once

#include "layout/TreeOrder.h"
#include "tree/TreeRules.h"

#include <wx/treectrl.h>

#include <functional>
#include <vector>

class ITreeHost;
class CTeam;
class CPunct;
class CStreet;
class CHome;
class CLift;

// The data of every item: the node it shows (not owned) and a kind code.
class TreeItemDataNodeB : public wxTreeItemData
{
public:
    static constexpr int s_NodeKind = 2147483647;

    explicit TreeItemDataNodeB(TAVRCloud::CNodeB* node, int kind = s_NodeKind) : m_Node(node), m_Kind(kind) {}

    TAVRCloud::CNodeB* m_Node;
    int m_Kind;
};

class TreeStruct : public wxTreeCtrl, public CTreeSource
{
public:
    TreeStruct(wxWindow* parent, ITreeHost& host);
    ~TreeStruct() override;

    // Fills the tree from the model and hands its order to the model.
    void Init();
    // Inserts the items of a street, a house or a lift and everything below it, last under
    // `parent`, without sorting.
    void Insert(TAVRCloud::CNodeB* node, wxTreeItemId parent);
    int IconLift(CLift* lift);
    void SetIconLift(CLift* lift);
    // Writes the item of the node's label anew (nothing for a node without an item).
    void SetLabel(TAVRCloud::CNodeB* node);
    // After an editor's OK: the node's label here and its place in the status window.
    void Edited(TAVRCloud::CNodeB* node);
    using wxTreeCtrl::SetLabel;
    void SetTitle();
    // The model's child lists and the short names of streets and houses in the tree's order.
    void LoadTreeOrder();
    const CTreeOrder& Order() const { return m_Order; }
    // The item a node of the team stands on (invalid when none).
    static wxTreeItemId ItemOf(const TAVRCloud::CNodeB* node);
    TAVRCloud::CNodeB* NodeOf(const wxTreeItemId& item) const;

    // CTreeSource: the nodes of an item's children, in the tree's order.
    std::vector<TAVRCloud::CNodeB*> Children(const TAVRCloud::CNodeB* node) const override;

    // ---- the right click and the menus
    // What the right button does on an item (invalid: empty space), as at the mouse.
    void RightClick(const wxTreeItemId& item);
    // The menu the tree shows now for its current node (empty space: no current node).
    std::vector<CTreeMenuEntry> MenuNow();
    // Whether a command may run now, on the current node in the mode of now: the command is
    // one the menu of now offers (or the lift work menu, in work mode). Refused commands
    // say why.
    bool Permitted(int id);
    // Test hook: the menus are handed to it instead of popping up (the toolkit's pop-up
    // menu blocks until a choice).
    using PopupHook = std::function<void(TreeStruct* tree, const std::vector<CTreeMenuEntry>& menu)>;
    static PopupHook s_PopupHook;

    // ---- the current node, moves and the last inserted lift
    CLift* m_pMoveLift = nullptr;
    CHome* m_pMoveHome = nullptr;
    CStreet* m_pMoveStreet = nullptr;
    CPunct* m_pCurPunct = nullptr;
    CStreet* m_pCurStreet = nullptr;
    CHome* m_pCurHome = nullptr;
    CLift* m_pCurLift = nullptr;
    CLift* m_pLastLift = nullptr;
    // The node of the current-node members (null for none).
    TAVRCloud::CNodeB* CurNode() const;
    // Records the node as the current one (null: none), as the right click does.
    void SetCurNode(TAVRCloud::CNodeB* node);

    // ---- mouse
    void OnRMouseDown(wxMouseEvent& event);
    void OnLMouseDown(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    // The double click's and the left press's steps on an item, without the mouse.
    void DoubleClick(const wxTreeItemId& item);
    void LeftPress(const wxTreeItemId& item);

    // ---- commands of the menus
    void OnLayoutStreetOneCol(wxCommandEvent& event);
    void OnLayoutStreetTwoCol(wxCommandEvent& event);
    void OnLayoutByProviders(wxCommandEvent& event);
    void OnLayoutByGroups(wxCommandEvent& event);
    void OnSetCoord(wxCommandEvent& event);
    void OnShowOnMap(wxCommandEvent& event);
    void OnShowDinamicsHouse(wxCommandEvent& event);
    void OnLiftCommand(wxCommandEvent& event);
    // Editing (TreeEdit.cpp).
    void OnInsertPult(wxCommandEvent& event);
    void OnInsertStreet(wxCommandEvent& event);
    void OnInsertHouse(wxCommandEvent& event);
    void OnInsertLift(wxCommandEvent& event);
    void OnInsertLiftAccess(wxCommandEvent& event);
    void OnInsertLiftLastAccess(wxCommandEvent& event);
    void OnEditPult(wxCommandEvent& event);
    void OnEditStreet(wxCommandEvent& event);
    void OnEditHouse(wxCommandEvent& event);
    void OnEditLift(wxCommandEvent& event);
    void OnParamLift(wxCommandEvent& event);
    void OnSelEventLift(wxCommandEvent& event);
    void OnDeletePult(wxCommandEvent& event);
    void OnDeleteStreet(wxCommandEvent& event);
    void OnDeleteHouse(wxCommandEvent& event);
    void OnDeleteLift(wxCommandEvent& event);
    void OnMoveStreet(wxCommandEvent& event);
    void OnMoveHouse(wxCommandEvent& event);
    void OnMoveLift(wxCommandEvent& event);
    void OnLiftToGroup(wxCommandEvent& event);
    void OnHomeToGroup(wxCommandEvent& event);
    void OnStreetToGroup(wxCommandEvent& event);
    void OnDelFromGrp(wxCommandEvent& event);
    void OnNotImplemented(wxCommandEvent& event);
    // Many lifts at once (TreeBulk.cpp).
    void OnGradOff(wxCommandEvent& event);
    void OnGradOffStreet(wxCommandEvent& event);
    void OnGradOffHouse(wxCommandEvent& event);
    void OnSetAllLiftsControl(wxCommandEvent& event);
    void OnSetAllLiftsNoControl(wxCommandEvent& event);
    void OnEnableAccessGroup(wxCommandEvent& event);
    void OnDisableAccessGroup(wxCommandEvent& event);

    ITreeHost& Host() { return m_Host; }

private:
    CTeam* Team() const;
    wxTreeItemId AddItem(const wxTreeItemId& parent, TAVRCloud::CNodeB* node, const DBString& label, int image);
    void Fill(const wxTreeItemId& parent, const CTreeItemSpec& spec);
    void ChangeView(int typView, bool twoCol, bool rebuild);
    void Refuse(unsigned short id);
    bool Ask(const DBString& text);
    // Editing helpers (TreeEdit.cpp).
    void InsertLift(int access);
    void DeleteNode(TAVRCloud::CNodeTreeB* node);
    void Drop(TAVRCloud::CNodeTreeB* node, TAVRCloud::CNodeTreeB* target);
    void Arm(CLift* lift, CHome* home, CStreet* street);
    void PlaceInGroup(CLift* lift, CHome* home, CStreet* street);
    // Many lifts (TreeBulk.cpp).
    void GradOff(TAVRCloud::CNodeB* node, unsigned short question);
    void SetAllControl(bool on);
    void AccessGroup(bool include);

    ITreeHost& m_Host;
    CTreeOrder m_Order;

    wxDECLARE_EVENT_TABLE();
};
