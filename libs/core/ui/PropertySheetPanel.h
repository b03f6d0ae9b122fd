// Base of every page of a property-sheet dialog.
#pragma once

#include <wx/panel.h>

class PropertySheetPanel : public wxPanel
{
public:
    explicit PropertySheetPanel(wxWindow* parent);

    // The page becomes current: fill or refresh its controls.
    virtual void SetActive() = 0;
    // The page stops being current, or the dialog saves every page: check the
    // controls and take their values over. False keeps the user on the page
    // (or stops the save).
    virtual bool KillActive() = 0;

private:
    wxDECLARE_EVENT_TABLE();
};
