// The eye beside a password entry: a click shows or hides the typed text.
#pragma once

#include <wx/window.h>

class wxDC;

class COnOffPassWD : public wxWindow
{
public:
    // A 48 x 32 child of `parent` that switches the password style of
    // `target` (not owned; normally the password entry to its left).
    COnOffPassWD(wxWindow* parent, wxWindow* target);

    void OnLMouseDown(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    // The eye, struck through while the text is visible; nothing when disabled.
    virtual void OnDraw(wxDC& dc);

private:
    wxWindow* m_target;

    wxDECLARE_EVENT_TABLE();
};
