// Small helpers shared by the configurator's pages.
#pragma once

#include "link/TessarineCore.h"

#include "text/DBString.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <vector>

class COwn;
class wxSizer;

namespace page {

// The main frame as the pages reach it; the frame implements it.
class IFrame
{
public:
    virtual bool Connect() = 0;
    virtual bool Disconnect() = 0;
    virtual void StartLink() = 0;
    virtual void StopLink() = 0;
    virtual bool RemoveParam() = 0;
    virtual void EnableSave() = 0;
    // The own-unit page.
    virtual COwn* PageOwn() = 0;

protected:
    ~IFrame() = default;
};

// The application as the pages reach it: the configurator's shared state, the main frame
// (null while there is none) and the telling of what the settings store refused. The
// application object implements it and registers itself for its life, so that no page
// includes the shell.
class IHost
{
public:
    virtual CTessarineCore& Core() = 0;
    virtual IFrame* Frame() = 0;
    virtual void TellSettings(const wxString& refused) = 0;

protected:
    ~IHost() = default;
};

// The registered application (null: none).
void SetHost(IHost* host);
IHost& Host();
inline CTessarineCore& App() { return Host().Core(); }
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
