// Stand-ins for the windows and dialogs of the console that this build does not have yet:
// a pane that says so in place of a missing view, and a box that says so in place of a
// missing dialog.
#pragma once

#include <wx/panel.h>
#include <wx/string.h>

class wxWindow;

class CPanelUnavailable : public wxPanel
{
public:
    CPanelUnavailable(wxWindow* parent, const wxString& what);
    const wxString& What() const { return m_What; }

private:
    wxString m_What;
};

// The text of a command or window that is not in this build.
wxString NotAvailableText(const wxString& what);
// Tells the operator that what was asked for is not in this build (an information box).
void NotAvailable(const wxString& what, wxWindow* parent);
