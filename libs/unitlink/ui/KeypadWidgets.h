// The display and the keys of the two virtual keypads, drawn by hand.
//
// Both keypads build the same classes; the control-station keypad's variant
// (typKeypad::Station) has a text-only display, one-line main labels in a smaller font, bold
// second-function labels and a shift key without a letter.
//
// A key does not know what it does: it shows a pressed bevel while the left button is held
// on it and, on release, queues one command event of the type it was given to its parent.
#pragma once

#include "link/KeypadDisplay.h"

#include <wx/dc.h>
#include <wx/event.h>
#include <wx/window.h>

enum class typKeypad
{
    Unit,     // the lift unit's keypad (RMEM)
    Station,  // the control station's service device (MECS)
};

class CDisplay : public wxWindow
{
public:
    CDisplay(wxWindow* parent, typKeypad variant);

    void SetTextLine1(const wxString& text);
    void SetTextLine2(const wxString& text);
    void SetGrafic(bool chart);
    void SetSost(int word);
    void SetKvalifat(char qualifier);
    void SetIncNumBit();
    void SetDecNumBit();
    void SetPosNumBit(int digit);

    virtual void OnDraw(wxDC& dc);
    const CDisplayState& State() const { return m_State; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnLMouseDown(wxMouseEvent& event);
    void RepaintErase();
    void DrawChart(wxDC& dc);

    typKeypad m_Variant;
    CDisplayState m_State;
};

// Rounded body and bevel shared by the three keys.
class CKeyBase : public wxWindow
{
public:
    CKeyBase(wxWindow* parent, wxEventType type, typKeypad variant);

    virtual void OnDraw(wxDC& dc) = 0;
    bool IsPressed() const { return m_Pressed; }
    // False when the last drawing had a label wider than the key even at the smallest font.
    bool LabelsWhole() const { return m_Whole; }
    wxEventType Type() const { return m_Type; }

protected:
    // The body over the client rectangle shrunk by one pixel, in the outline and face
    // colours; the bevel (pressed: top and left, else right and bottom).
    void DrawBody(wxDC& dc, const wxColour& outline, const wxColour& face);
    void DrawBevel(wxDC& dc);
    // A label at height k (tenths of the body), centred horizontally; a label wider than the
    // room inside the outline and bevel is drawn in a smaller font.
    void DrawAt(wxDC& dc, const wxString& text, int k);
    void DrawCentred(wxDC& dc, const wxString& text);
    wxRect Body() const;

    typKeypad m_Variant;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLMouseDown(wxMouseEvent& event);
    void OnLMouseUp(wxMouseEvent& event);

    // Steps the font down (not below 6 points) until the text fits the width; its extent.
    wxSize FitFont(wxDC& dc, const wxString& text, int width);

    bool m_Pressed = false;
    bool m_Whole = true;
    wxEventType m_Type;
};

// A key with fixed labels: title 1 alone centred; titles 1 and 2 at heights 3 and 5;
// three titles at heights 2, 4 and 6.
class CFunc : public CKeyBase
{
public:
    CFunc(wxWindow* parent, wxEventType type, const wxString& title1, const wxString& title2 = wxString(),
          const wxString& title3 = wxString(), typKeypad variant = typKeypad::Unit);
    void OnDraw(wxDC& dc) override;

private:
    wxString m_Title1, m_Title2, m_Title3;
};

// A key with a main function (titles 1 and 2, upper half) and a second function reached
// through shift (titles 3 and 4, lower half). The station variant has one main title and
// two second-function titles (its titles 2 and 3; title 4 unused).
class CTwoFunc : public CKeyBase
{
public:
    CTwoFunc(wxWindow* parent, wxEventType type, const wxString& title1, const wxString& title2,
             const wxString& title3, const wxString& title4, typKeypad variant = typKeypad::Unit);
    void OnDraw(wxDC& dc) override;
    // Stores the shift state and repaints.
    void SetShift(bool shift);
    bool Shift() const { return m_Shift; }
    // Replaces the titles; shown at the next repaint.
    void SetTitle(const wxString& title1, const wxString& title2, const wxString& title3, const wxString& title4);
    wxString Title(int n) const;

private:
    wxString m_Title[4];
    bool m_Shift = false;
};

class CShift : public CKeyBase
{
public:
    CShift(wxWindow* parent, wxEventType type, typKeypad variant = typKeypad::Unit);
    void OnDraw(wxDC& dc) override;
};
