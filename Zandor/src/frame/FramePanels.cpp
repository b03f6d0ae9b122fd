#include "frame/FramePanels.h"

#include "ui/MessageBox.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

CPanelUnavailable::CPanelUnavailable(wxWindow* parent, const wxString& what)
    : wxPanel(parent, wxID_ANY), m_What(what)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, what + ":\nnot available in this build yet"), 0, wxALL, 8);
    SetSizer(sizer);
}

wxString NotAvailableText(const wxString& what)
{
    return what + ": not available in this build yet";
}

void NotAvailable(const wxString& what, wxWindow* parent)
{
    TavrMessageBox(NotAvailableText(what), "Zandor", wxOK | wxICON_INFORMATION | wxCENTRE, parent);
}
