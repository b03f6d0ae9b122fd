// What the tables of additional inputs, outputs and service keys share: a report list
// whose rows carry their model objects, insert, edit and delete through a pop-up menu of a
// row, a double click and the Insert, Delete and Enter keys; the list dialog with its row
// of buttons; and the editor of one entry that ends only through its close box, asking
// whether to save. Window thread only.
#pragma once

#include <wx/dialog.h>
#include <wx/listctrl.h>

#include <vector>

class wxButton;

namespace service {

class CTableList : public wxListCtrl
{
public:
    // The menu's commands in the order they are listed (each id is also its text's id).
    struct Menu
    {
        int insert, edit, del;
    };

    // The first selected row (the lowest index), or -1.
    long FirstSelected() const;
    // The commands a right press at the point offers (the row under it is selected);
    // none off the rows.
    std::vector<int> MenuAt(const wxPoint& point);
    // Runs a command of the menu.
    void Command(int id);
    using wxListCtrl::Command;

    virtual void OnInsertRow() = 0;
    virtual void OnEditRow() = 0;
    virtual void OnDeleteRow() = 0;

protected:
    // consumeKeys: keys other than Insert, Delete and Enter do nothing either.
    CTableList(wxWindow* parent, long style, Menu menu, bool consumeKeys);

private:
    void OnRButtonDown(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMenu(wxCommandEvent& event);

    Menu m_Menu;
    bool m_ConsumeKeys;
};

// The list dialog: the list over the buttons Exit (when wanted), Add, Update and Delete.
class CTableDialog : public wxDialog
{
public:
    wxButton* m_pExit = nullptr;
    wxButton* m_pAdd = nullptr;
    wxButton* m_pUpdate = nullptr;
    wxButton* m_pDelete = nullptr;

protected:
    CTableDialog(wxWindow* parent, const wxString& caption);
    // Lays the list and the buttons out and fits the dialog.
    void Arrange(CTableList* list, bool exitButton);
};

// The editor of one entry: no buttons; closing asks "Save ?" (a new entry always, an
// existing one after a change); Yes validates, takes the controls over and saves, or keeps
// the editor open when that is refused. It ends with 5100 when it saved, else 5101.
class CTableEditor : public wxDialog
{
public:
    bool IsEdit() const { return m_Edit; }
    bool IsChanged() const { return m_Changed; }

protected:
    CTableEditor(wxWindow* parent, const wxString& caption, bool edit, bool alwaysAsk);
    // Every change of these controls counts as a change (call after the values are shown).
    void Watch(std::initializer_list<wxWindow*> controls);
    // Takes the controls over into the entry and saves it; false keeps the editor open
    // (having told the operator why).
    virtual bool Save() = 0;

private:
    void OnClose(wxCloseEvent& event);

    bool m_Edit;
    bool m_AlwaysAsk;
    bool m_Changed = false;
};

}  // namespace service
