// What the loader's window tests share: the shown window of a kind, every tree row opened,
// and a button's click sent as the toolkit sends it.
#pragma once

#include "DeviceTree.h"

#include <wx/button.h>
#include <wx/tglbtn.h>
#include <wx/toplevel.h>

namespace ovtest {

template <class T> T* FindTop()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<T*>(w); t != nullptr && !t->IsBeingDeleted())
            return t;
    return nullptr;
}

// The tree opens no row by itself; the pictures show every row.
inline void ExpandAll(DeviceTree* tree)
{
    for (wxTreeListItem i = tree->GetFirstItem(); i.IsOk(); i = tree->GetNextItem(i))
        tree->Expand(i);
}

inline void Click(wxWindow* button)
{
    wxCommandEvent e(dynamic_cast<wxToggleButton*>(button) != nullptr ? wxEVT_TOGGLEBUTTON : wxEVT_BUTTON,
                     button->GetId());
    e.SetEventObject(button);
    if (auto* t = dynamic_cast<wxToggleButton*>(button))
        t->SetValue(!t->GetValue());
    button->GetEventHandler()->ProcessEvent(e);
}

}  // namespace ovtest
