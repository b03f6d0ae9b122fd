#pragma once
// The common ground of the bus-network editor's node dialogs: they have no buttons and are
// left through the close box. An unchanged existing node closes at once; otherwise the
// dialog asks "Save" (Yes, No, Cancel): Yes validates, takes the fields over and runs the
// dialog's own checks, and only when all pass writes the node and ends with 5100; No ends
// with 16 and writes nothing; Cancel keeps the dialog open.

#include <wx/dialog.h>

class wxSizer;
class wxWindow;

class CNetNodeDialog : public wxDialog
{
public:
    static constexpr int ResultSaved = 5100;  // wxID_OK
    static constexpr int ResultLeft = 16;

    CNetNodeDialog(wxWindow* parent, unsigned short titleId, bool existing, long style = wxDEFAULT_DIALOG_STYLE);

    // The closing protocol: 5100 or 16 when the dialog ends, 0 when it stays open.
    int Confirm(bool canVeto = true);
    void OnChange(wxCommandEvent&) { m_Changed = true; }
    void OnClose(wxCloseEvent& event);

    bool m_Existing;
    bool m_Changed = false;
    bool m_CloseAtOnce = false;  // closing ends the dialog with 16 without asking

    // A message of the dialog's checks: caption "Merovax", OK, centred, no parent.
    static void Refuse(unsigned short id);
    static void Refuse(const wxString& text);
    // A right-aligned label of the given size followed by a gap of 4 and the field.
    static wxSizer* Row(wxWindow* parent, unsigned short labelId, const wxSize& labelSize, wxWindow* field);

protected:
    virtual bool getContr() = 0;
    // Sets the node's changed mark after a confirmed save.
    virtual void MarkChanged() = 0;
    // Ends the dialog with the code (modal or not).
    void Finish(int code);
};
