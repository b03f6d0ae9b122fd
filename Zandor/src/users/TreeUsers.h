// The users window: the tree of the dispatch team's common profiles, its users (with the
// lift groups each reaches, the rights held on each, the user's own profiles and its
// notification rules) and its lift groups (with the users of each and their rights), and
// the administrator's commands on them from the context menu. Every command changes the
// model and its live document at once, marks what it changed and rebuilds the tree; the
// console's save sends the document to the server.
#pragma once

#include "users/UserRules.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/treectrl.h>

#include <functional>
#include <vector>

class CTeam;

namespace users {

class CUsersHost;

// The item data of the users window's trees: the model node an item shows (not owned;
// none on the hidden root, a folder or a right) and a kind code.
class TreeItemDataNodeB : public wxTreeItemData
{
public:
    static constexpr int s_Node = 2147483647;

    TreeItemDataNodeB(TAVRCloud::CNodeB* node, int code) : m_Node(node), m_Code(code) {}

    TAVRCloud::CNodeB* m_Node;
    int m_Code;
};

class CTreeUsers : public wxTreeCtrl
{
public:
    CTreeUsers(wxWindow* parent, CUsersHost& host);
    ~CTreeUsers() override;

    // Loads the pictures and builds the tree.
    void Init();
    // Builds the tree anew from the model and selects what was selected; always true.
    bool ReInsertTree();

    int GetTypNode(wxTreeItemId item, CUserTeam*& user, CGroupTeam*& group, int& right, CNodeTreeB*& profile,
                   CAlertMsg*& rule, CAlertLift*& entry, int* image = nullptr) const;
    wxTreeItemId FindTypNode(int kind, const CUserTeam* user, const CGroupTeam* group, int right,
                             const CNodeTreeB* profile, const CAlertMsg* rule, const CAlertLift* entry) const;
    bool SetSelect(int kind, const CUserTeam* user, const CGroupTeam* group, int right, const CNodeTreeB* profile,
                   const CAlertMsg* rule, const CAlertLift* entry);
    bool SetFirst(int kind, const CUserTeam* user, const CGroupTeam* group, int right, const CNodeTreeB* profile,
                  const CAlertMsg* rule, const CAlertLift* entry);
    int GetFirst(CUserTeam*& user, CGroupTeam*& group, int& right, CNodeTreeB*& profile, CAlertMsg*& rule,
                 CAlertLift*& entry) const;

    int OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) override;

    // What a right click on the item does before its menu pops up: the item is selected
    // and decoded into the context; the menu's commands and labels are returned.
    struct MenuEntry
    {
        int id;
        wxString label;
        int picture;
    };
    std::vector<MenuEntry> ContextMenu(wxTreeItemId item);
    // Runs a command of the context menu as its choice would.
    void Command(int id);
    using wxTreeCtrl::Command;

    const CMenuContext& Context() const { return m_Ctx; }
    wxTreeItemId UsersItem() const { return m_Users; }
    wxTreeItemId GroupsItem() const { return m_Groups; }
    wxTreeItemId ProfilesItem() const { return m_Profiles; }
    CTeam* Team() const;

private:
    int Code(const wxTreeItemId& item) const;
    TAVRCloud::CNodeB* Node(const wxTreeItemId& item) const;
    wxTreeItemId Add(const wxTreeItemId& parent, const DBString& text, int picture, TAVRCloud::CNodeB* node,
                     int code = TreeItemDataNodeB::s_Node);
    wxTreeItemId Child(const wxTreeItemId& parent, const std::function<bool(const wxTreeItemId&)>& match) const;
    void AddUser(CTeam& team, CUserTeam& user);
    void AddRules(CTeam& team, const wxTreeItemId& folder, CUserTeam& owner, bool own);
    void RecomputeContext();
    void SortGroups();

    // ---- events
    void OnRButtonDown(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    void OnSortGroupByName();
    void OnSortGroupByNumber();
    void OnMenu(wxCommandEvent& event);

    // ---- the commands (TreeUsersCommands.cpp)
    bool Ask(const DBString& text);
    void Refuse(const DBString& text);
    void OnAccessibleLifts(bool inside);
    void OnLiftsUser(int mode, bool chooseRights, bool all);
    void OnInsertUser();
    void OnUpdPass();
    void OnDeleteUser();
    void OnFlags(int32_t set, int32_t clear);
    void OnMakeClone();
    void OnDeleteClone();
    void OnUpdateDefaultProfil();
    void OnClearDefaultProfil();
    void OnDelCommonProfil();
    void OnDelUserProfil();
    void OnAddAccessGroup();
    void OnDelAccess();
    void OnDelAccessAllUser();
    void OnAddUsersToGroup();
    void OnAddRightOneGroup();
    void OnAddRightAllGroup();
    // Rights for the context's user on the groups of the mask, through the add-right dialog.
    void AddRights(unsigned groups);
    void OnAddRightAllUser();
    void OnDelRight();
    void OnDelRightAllGroup();
    void OnDelRightAllUser();
    void OnAccessRigthGroups();
    void OnAccessRigthUsers();
    void OnUpdateGroup();
    void OnAddNotify();
    void OnUpdateNotify(bool viewOnly);
    void OnDeleteNotify();
    void OnAddNotifyLift();
    void OnAddNotifyGroups();
    void OnDelNotifyGroups();
    void OnDelNotifyLift();

    CUsersHost& m_Host;
    wxTreeItemId m_Root, m_Profiles, m_Users, m_Groups;
    wxBitmap m_BmpDel, m_BmpAdd, m_BmpEdit, m_BmpInfo;
    // The right-click context: the item and what it decoded into.
    wxTreeItemId m_Item;
    CMenuContext m_Ctx;
    int m_SortGroup = 0;  // 1 by name, 0 by number
};

// The modal window that hosts the users tree.
class DialTreeUsers : public wxDialog
{
public:
    DialTreeUsers(wxWindow* parent, CUsersHost& host);

    CTreeUsers* Tree() const { return m_Tree; }

private:
    CTreeUsers* m_Tree;
};

}  // namespace users
