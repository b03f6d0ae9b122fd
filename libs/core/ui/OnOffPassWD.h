// The eye beside a password entry: a click shows or hides the typed text. A password the
// program was given (from its environment, or by its own restart) and put into the entry is
// never shown: the eye stays shut until the user has replaced it with one of their own.
#pragma once

#include <wx/clipbrd.h>
#include <wx/window.h>

class wxDC;

class COnOffPassWD : public wxWindow
{
public:
    // A 48 x 32 child of `parent` that switches the password style of
    // `target` (not owned; normally the password entry to its left).
    COnOffPassWD(wxWindow* parent, wxWindow* target);

    // The entry now holds a text the user did not type (true) or only what they typed
    // (false). While given, the entry stays hidden and the eye does nothing; the first edit
    // the user makes empties the entry and lets the eye show from then on.
    void SetGiven(bool given);
    bool IsGiven() const { return m_given; }
    // What an edit of the given text `given` that left `now` in the entry put in: the text
    // between the unchanged start and end of the given one.
    static wxString Typed(const wxString& given, const wxString& now);

    void OnLMouseDown(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    // The eye, struck through while the text is visible; nothing when disabled.
    virtual void OnDraw(wxDC& dc);

private:
    // The user's first edit of a given text replaces all of it.
    void OnTargetChar(wxKeyEvent& event);
    void OnTargetPaste(wxClipboardTextEvent& event);
    void OnTargetText(wxCommandEvent& event);
    void DropGiven();

    wxWindow* m_target;
    bool m_given = false;
    wxString m_givenText;  // what the entry held when it was given, to tell an edit

    wxDECLARE_EVENT_TABLE();
};
