// Small helpers shared by the configurator's pages.
#pragma once

#include "shell/TessarineApp.h"
#include "shell/TessarineFrame.h"

#include "text/DBString.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <vector>

class wxSizer;

namespace page {

inline TessarineApp& App() { return wxGetApp(); }
// Enables the frame's Save button (a page has changes).
void EnableSave();
// A page that is left hands its changes to the Save button and forgets them.
void HandOver(bool& change);
// A static text of a string-table row, right-aligned unless `left`.
wxStaticText* Label(wxWindow* parent, unsigned short id, const wxSize& size, bool left = false);
wxStaticText* LabelText(wxWindow* parent, const wxString& text, const wxSize& size, bool left = false);
// A read-only text field.
wxTextCtrl* ReadOnly(wxWindow* parent, const wxSize& size);
// A row: label then control, added to `sizer` expanded with a 4-pixel border.
wxSizer* Row(wxSizer* sizer, wxWindow* label, wxWindow* control, wxWindow* third = nullptr);
// The program's refusal box (OK, exclamation icon).
void Refuse(const wxString& text);
// The unit's answers refresh only these controls (through their validators): a setting the
// person is typing is never put back to its old value by a status that arrives meanwhile.
void TransferStatus(const std::vector<wxWindow*>& controls);
// A field's text through the window's transfer without a change event.
void SetQuiet(wxTextCtrl* ctrl, const wxString& text);

}  // namespace page
