// The lift trees of the users window: the lifts a user reaches (or cannot reach) and the
// lifts inside (or outside) one lift group, each a private, filtered copy of the team's
// control rooms, streets, houses and lifts made of the console's own node classes, so the
// team's finders work on it. The user's tree hands a double-clicked lift to its dialog;
// the group's tree moves lifts, houses, streets or control rooms into or out of the group
// from its context menu. And the lift group's name and note editor.
#pragma once

#include "cmodel/CloudStrPult.h"
#include "users/UserRules.h"

#include <wx/dialog.h>
#include <wx/treectrl.h>

wxDECLARE_EVENT(TAVR_SELECTED_LIFT, wxCommandEvent);

namespace users {

// A lift of a private copy, pointing back at the console's lift it was made from.
class CLiftUser : public CLift
{
public:
    CLiftUser(TAVRCloud::CHomeB* house, CLift* source) : CLift(house), m_Source(source) {}
    ~CLiftUser() override = default;

    CLift* m_Source;  // not owned
};

using CLiftGroup = CLiftUser;

// What both lift trees share: the private copy and its items.
class CTreeLiftCopy : public wxTreeCtrl
{
public:
    explicit CTreeLiftCopy(wxWindow* parent);
    ~CTreeLiftCopy() override;

    // Items from the private copy; `node`, when found, is shown with its parent expanded.
    bool ReInsertTree(void* node);
    // Kind (0 none, 1 control room, 2 street, 3 house, 4 lift) and node of the selection.
    int GetFocus(void*& node) const;
    int GetFirst(void*& node) const;
    bool SetSelect(void* node);
    bool SetFirst(void* node);
    static int IconLift(const CLift* lift);

    CTeam* CopiedTeam() const { return m_Team; }
    // The item of a copied node (empty when it has none).
    wxTreeItemId ItemOf(const TAVRCloud::CNodeB* node) const;

protected:
    // Copies the console's team, keeping the lifts `pass` accepts, and prunes empty places.
    void Copy(CTeam* source, const std::function<bool(const CLift&)>& pass);
    int Kind(const wxTreeItemId& item, void*& node) const;

    CTeam* m_Team = nullptr;  // owned by m_Root
    CCloud m_Root;
};

class CTreeUserStruct : public CTreeLiftCopy
{
public:
    explicit CTreeUserStruct(wxWindow* parent);

    bool Init(CTeam* team, CUserTeam* user, int mode, const bool* chosen);
    CLiftUser* CurrentLift() const { return m_CurLift; }
    // A double click on the item as the mouse gives it.
    void DoubleClick(const wxTreeItemId& item);

private:
    void OnRButtonDown(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);

    CLiftUser* m_CurLift = nullptr;
    CUserTeam* m_User = nullptr;
    int m_Mode = reachNone;
    bool m_Chosen[s_Rights] = {};
};

// The lifts a user reaches under the mode and the chosen rights; a double click on a lift
// ends it with 5100 and that lift.
class CUserStruct : public wxDialog
{
public:
    CUserStruct(CTeam* team, CUserTeam* user, int mode, wxWindow* parent);
    CUserStruct(CTeam* team, CUserTeam* user, int mode, const bool* chosen, wxWindow* parent);

    CLift* m_Lift = nullptr;
    CTreeUserStruct* Tree() const { return m_Tree; }

private:
    void Build(CTeam* team, CUserTeam* user, int mode, const bool* chosen);
    void OnSelectedLift(wxCommandEvent& event);
    CTreeUserStruct* m_Tree = nullptr;
};

class CTreeGroupStruct : public CTreeLiftCopy
{
public:
    explicit CTreeGroupStruct(wxWindow* parent);

    bool Init(CTeam* team, CGroupTeam* group, bool include);
    // What a right click on the item sets up: the menu's one command (0 for none).
    int ContextMenu(const wxTreeItemId& item);
    // Runs the command as its choice would.
    void Command(int id);
    using CTreeLiftCopy::Command;

private:
    void OnRButtonDown(wxMouseEvent& event);
    void OnMenu(wxCommandEvent& event);
    // Moves one lift copy's source into or out of the group; whether it changed.
    bool Move(CLiftUser& lift);

    CPunct* m_Punct = nullptr;
    CStreet* m_Street = nullptr;
    CHome* m_Home = nullptr;
    CLiftUser* m_Lift = nullptr;
    CGroupTeam* m_Group = nullptr;
    unsigned m_Bit = 0;
    bool m_Include = true;
};

class CGroupStruct : public wxDialog
{
public:
    CGroupStruct(CTeam* team, CGroupTeam* group, bool include, wxWindow* parent);

    CTreeGroupStruct* Tree() const { return m_Tree; }

private:
    CTreeGroupStruct* m_Tree;
};

// A lift group's name and note.
class CUpdateGroup : public wxDialog
{
public:
    CUpdateGroup(CGroupTeam* group, wxWindow* parent);

    bool getContr();
    wxTextCtrl* NameCtrl() const { return m_NameCtrl; }
    wxTextCtrl* NoteCtrl() const { return m_NoteCtrl; }

private:
    void OnClose(wxCloseEvent& event);

    CGroupTeam* m_Group;
    wxString m_NameText;
    wxString m_NoteText;
    bool m_Modify = false;
    wxTextCtrl* m_NameCtrl;
    wxTextCtrl* m_NoteCtrl;
};

}  // namespace users
