#pragma once
// Small builders the settings pages share: a labelled row (a right-aligned label of a fixed
// width that wraps instead of being cut, then the control), the configurator's message box
// with its caption, and the application's settings document.

#include "documents/ConfigDomain.h"

#include <wx/sizer.h>
#include <wx/string.h>

#include <vector>

class CCfgPort;
class wxCloseEvent;
class wxDialog;
class wxListCtrl;
class wxMouseEvent;
class wxWindow;
class wxStaticText;
class wxTextCtrl;

namespace MerovaxPage {

// The text with line breaks where it would grow wider than the width in the window's font
// (for labels and check boxes, which do not wrap by themselves).
wxString Wrapped(wxWindow* window, const wxString& text, int width);
// A right-aligned label of the given width (its height follows its lines).
wxStaticText* Label(wxWindow* parent, const wxString& text, int width);
// A horizontal row added to the column with expand and the border on all sides, holding
// the label (4 pixels to its right) when the text is not empty.
wxBoxSizer* Row(wxWindow* parent, wxSizer* column, const wxString& label, int labelWidth, int border = 2);
// The control added to a row, centred vertically.
void Add(wxBoxSizer* row, wxWindow* control, int flags = 0, int border = 0);
// A text field of the width (default height) with a length limit (0: none).
wxTextCtrl* Field(wxWindow* parent, int width, unsigned long maxLength = 0, long style = 0);
// A masked field followed by its show/hide eye.
wxTextCtrl* PasswordField(wxWindow* parent, wxBoxSizer* row, int width, unsigned long maxLength = 0);

// A message box captioned "Merovax".
int Box(const wxString& text, long style, wxWindow* parent);
inline int Warn(const wxString& text, wxWindow* parent)
{
    return Box(text, wxOK | wxICON_WARNING, parent);
}

// The headline of a failed act in a box: the page's name, then what could not be done
// (a string-table id); with the request that failed, why on the next line.
wxString Failed(const wxString& page, int act);
wxString Failed(const wxString& page, int act, const CCfgPort& port);

// The row of a list under the mouse; wxNOT_FOUND beside the rows.
long RowAt(wxListCtrl* list, const wxMouseEvent& event);
// Widens each column of a report list that is narrower than its header's text.
void FitColumnHeads(wxListCtrl* list);
// A context menu at the point: the entries' command ids are the ids of their texts; 0 is a
// separator. Nothing for no entries.
void PopupIds(wxWindow* window, const std::vector<int>& ids, const wxPoint& at);
// The close box of an entry dialog, which has no OK or Cancel: true when the administrator
// wants the entry saved (Yes to the question, TavrSaveOnClose's). Otherwise the dialog has
// ended with Cancel (nothing changed, No, or a close that cannot be refused) or stays open
// (Cancel).
bool CloseToSave(wxDialog* dialog, wxCloseEvent& event, bool unchanged, const wxString& question);

// The application's settings document.
TAVRDomain::CDomainCFG& Domain();
// A control changed: the application's settings-changed mark and the Save button.
void MarkDomain();

}  // namespace MerovaxPage
