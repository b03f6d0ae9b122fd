#include "ui/KeypadWidgets.h"

#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/pen.h>
#include <wx/brush.h>
#include <wx/settings.h>

// ---- display ------------------------------------------------------------------------------

CDisplay::CDisplay(wxWindow* parent, typKeypad variant)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(320, 80), 0, wxPanelNameStr), m_Variant(variant)
{
    SetMinSize(wxSize(320, 80));
    // The whole picture is painted here, in the widget's own background colour.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CDisplay::OnPaint, this);
    if (m_Variant == typKeypad::Unit)
        Bind(wxEVT_LEFT_DOWN, &CDisplay::OnLMouseDown, this);
}

void CDisplay::RepaintErase() { Refresh(true); }

void CDisplay::SetTextLine1(const wxString& text)
{
    m_State.SetLine1(text.ToStdWstring());
    RepaintErase();
}

void CDisplay::SetTextLine2(const wxString& text)
{
    m_State.SetLine2(text.ToStdWstring());
    RepaintErase();
}

void CDisplay::SetGrafic(bool chart)
{
    if (m_State.SetGrafic(chart))
        RepaintErase();
}

void CDisplay::SetSost(int word)
{
    m_State.SetSost(word);
    Refresh(false);
}

void CDisplay::SetKvalifat(char qualifier)
{
    if (m_State.SetKvalifat(qualifier))
        RepaintErase();
}

void CDisplay::SetIncNumBit()
{
    m_State.SetIncNumBit();
    RepaintErase();
}

void CDisplay::SetDecNumBit()
{
    m_State.SetDecNumBit();
    RepaintErase();
}

void CDisplay::SetPosNumBit(int digit)
{
    m_State.SetPosNumBit(digit);
    RepaintErase();
}

void CDisplay::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    OnDraw(dc);
}

void CDisplay::OnLMouseDown(wxMouseEvent& event)
{
    const wxSize size = GetClientSize();
    if (m_State.Click(CChartGeom::Make(size.x, size.y), event.GetX(), event.GetY()))
        RepaintErase();
}

void CDisplay::OnDraw(wxDC& dc)
{
    dc.SetFont(wxFont(wxFontInfo(20).Family(wxFONTFAMILY_TELETYPE).Bold()));
    dc.SetTextForeground(GetForegroundColour());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxSize size = GetClientSize();
    if (m_Variant == typKeypad::Unit && m_State.m_Chart) {
        DrawChart(dc);
        return;
    }
    if (!m_State.m_Line1.empty())
        dc.DrawText(wxString(m_State.m_Line1), 0, 0);
    if (!m_State.m_Line2.empty())
        dc.DrawText(wxString(m_State.m_Line2), 0, size.y / 2);
}

void CDisplay::DrawChart(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const CChartGeom g = CChartGeom::Make(size.x, size.y);
    const wxPen fore(GetForegroundColour(), 1, wxPENSTYLE_SOLID);
    const wxPen back(GetBackgroundColour(), 1, wxPENSTYLE_SOLID);
    auto line = [&](const wxPen& pen, int x1, int x2, int y) {
        if (x2 <= x1)
            return;
        dc.SetPen(pen);
        dc.DrawLine(x1, y, x2, y);
    };
    dc.DrawText(wxString::FromUTF8(m_State.Header()), 0, 0);

    // Ruler: dashes on two rows.
    for (int row : {g.B - 2, g.B - 3}) {
        int x = g.X0;
        for (int n = 1; n <= 32; ++n) {
            const int d = g.DashX(n);
            line(back, x, d, row);
            line(fore, d, d + g.L, row);
            x = d + g.L;
        }
    }
    // Cursor band.
    for (int row = g.B - 4; row >= g.B - 11; --row) {
        line(back, g.X0, g.XR - g.L, row);
        if (m_State.m_NumBit >= 1 && m_State.m_NumBit <= 32) {
            const int d = g.DashX(m_State.m_NumBit);
            line(fore, d, d + g.L, row);
        }
    }
    // Separator.
    line(back, g.X0, g.XR, g.B - 12);
    // History, newest lowest.
    for (int i = 0; i < CDisplayState::s_History; ++i) {
        const int row = g.HistoryRow(i);
        int x = g.X0;
        for (int n = 1; n <= 32; ++n) {
            const int d = g.DashX(n);
            line(back, x, d, row);
            line(m_State.Bit(i, n) ? fore : back, d, d + g.L, row);
            x = d + g.L;
        }
    }
    dc.DrawText("1", 5, 2 * g.H / 3);
    dc.DrawText("32", g.W - g.M - 2, 2 * g.H / 3);
}

// ---- keys ---------------------------------------------------------------------------------

CKeyBase::CKeyBase(wxWindow* parent, wxEventType type, typKeypad variant)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(80, 80), 0, wxPanelNameStr), m_Variant(variant),
      m_Type(type)
{
    SetMinSize(wxSize(80, 80));
    Bind(wxEVT_LEFT_DOWN, &CKeyBase::OnLMouseDown, this);
    Bind(wxEVT_LEFT_UP, &CKeyBase::OnLMouseUp, this);
    Bind(wxEVT_PAINT, &CKeyBase::OnPaint, this);
}

void CKeyBase::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    OnDraw(dc);
}

void CKeyBase::OnLMouseDown(wxMouseEvent&)
{
    m_Pressed = true;
    Refresh(true);
}

void CKeyBase::OnLMouseUp(wxMouseEvent&)
{
    m_Pressed = false;
    Refresh(true);
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->QueueEvent(new wxCommandEvent(m_Type, wxID_ANY));
}

wxRect CKeyBase::Body() const
{
    const wxSize size = GetClientSize();
    return wxRect(1, 1, size.x - 2, size.y - 2);
}

void CKeyBase::DrawBody(wxDC& dc, const wxColour& outline, const wxColour& face)
{
    m_Whole = true;
    dc.SetPen(wxPen(outline, 3, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(face, wxBRUSHSTYLE_SOLID));
    dc.DrawRoundedRectangle(Body(), 8.0);
}

void CKeyBase::DrawBevel(wxDC& dc)
{
    const wxRect r = Body();
    dc.SetPen(wxPen(wxColour(192, 192, 192), 3, wxPENSTYLE_SOLID));
    if (m_Pressed) {
        dc.DrawLine(r.x + r.width - 6, r.y + 3, r.x + 5, r.y + 3);
        dc.DrawLine(r.x + 3, r.y + 5, r.x + 3, r.y + r.height - 6);
    } else {
        dc.DrawLine(r.x + r.width - 4, r.y + 5, r.x + r.width - 4, r.y + r.height - 6);
        dc.DrawLine(r.x + r.width - 6, r.y + r.height - 4, r.x + 5, r.y + r.height - 4);
    }
}

void CKeyBase::DrawAt(wxDC& dc, const wxString& text, int k)
{
    if (text.empty())
        return;
    const wxRect r = Body();
    const wxFont font = dc.GetFont();
    const wxSize ext = FitFont(dc, text, r.width - 12);
    dc.DrawText(text, r.width / 2 - ext.x / 2, r.height * k / 10);
    dc.SetFont(font);
}

void CKeyBase::DrawCentred(wxDC& dc, const wxString& text)
{
    if (text.empty())
        return;
    const wxFont font = dc.GetFont();
    FitFont(dc, text, Body().width - 12);
    dc.DrawLabel(text, Body(), wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
    dc.SetFont(font);
}

wxSize CKeyBase::FitFont(wxDC& dc, const wxString& text, int width)
{
    wxSize ext = dc.GetTextExtent(text);
    if (ext.x > width && dc.GetFont().IsOk()) {
        wxFont smaller = dc.GetFont();
        while (ext.x > width && smaller.GetPointSize() > 6) {
            smaller.SetPointSize(smaller.GetPointSize() - 1);
            dc.SetFont(smaller);
            ext = dc.GetTextExtent(text);
        }
    }
    m_Whole = m_Whole && ext.x <= width;
    return ext;
}

CFunc::CFunc(wxWindow* parent, wxEventType type, const wxString& title1, const wxString& title2,
             const wxString& title3, typKeypad variant)
    : CKeyBase(parent, type, variant), m_Title1(title1), m_Title2(title2), m_Title3(title3)
{
}

void CFunc::OnDraw(wxDC& dc)
{
    const wxColour fore = GetForegroundColour();
    DrawBody(dc, fore, GetBackgroundColour());
    dc.SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_DEFAULT)));
    dc.SetTextForeground(fore);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    if (!m_Title3.empty()) {
        DrawAt(dc, m_Title1, 2);
        DrawAt(dc, m_Title2, 4);
        DrawAt(dc, m_Title3, 6);
    } else if (!m_Title2.empty()) {
        DrawAt(dc, m_Title1, 3);
        DrawAt(dc, m_Title2, 5);
    } else {
        DrawCentred(dc, m_Title1);
    }
    DrawBevel(dc);
}

CTwoFunc::CTwoFunc(wxWindow* parent, wxEventType type, const wxString& title1, const wxString& title2,
                   const wxString& title3, const wxString& title4, typKeypad variant)
    : CKeyBase(parent, type, variant), m_Title{title1, title2, title3, title4}
{
}

void CTwoFunc::SetShift(bool shift)
{
    m_Shift = shift;
    Refresh(true);
}

void CTwoFunc::SetTitle(const wxString& title1, const wxString& title2, const wxString& title3,
                        const wxString& title4)
{
    m_Title[0] = title1;
    m_Title[1] = title2;
    m_Title[2] = title3;
    m_Title[3] = title4;
}

wxString CTwoFunc::Title(int n) const { return n >= 1 && n <= 4 ? m_Title[n - 1] : wxString(); }

void CTwoFunc::OnDraw(wxDC& dc)
{
    const wxColour fore = GetForegroundColour();
    const wxColour blue(0, 0, 255);
    DrawBody(dc, fore, m_Shift ? blue : GetBackgroundColour());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(m_Shift ? wxColour(128, 128, 128) : fore);
    const wxFont normal(wxFontInfo(10).Family(wxFONTFAMILY_DEFAULT));
    if (m_Variant == typKeypad::Station) {
        dc.SetFont(wxFont(wxFontInfo(14).Family(wxFONTFAMILY_DEFAULT).Bold()));
        DrawAt(dc, m_Title[0], 1);
        dc.SetTextForeground(m_Shift ? wxColour(255, 255, 255) : wxColour(192, 192, 255));
        dc.SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_DEFAULT).Bold()));
        if (m_Title[2].empty()) {
            DrawAt(dc, m_Title[1], 6);
        } else {
            DrawAt(dc, m_Title[1], 5);
            DrawAt(dc, m_Title[2], 7);
        }
    } else {
        if (m_Title[1].empty()) {
            dc.SetFont(wxFont(wxFontInfo(18).Family(wxFONTFAMILY_DEFAULT).Bold()));
            DrawAt(dc, m_Title[0], 1);
        } else {
            dc.SetFont(normal);
            DrawAt(dc, m_Title[0], 1);
            DrawAt(dc, m_Title[1], 3);
        }
        dc.SetTextForeground(m_Shift ? wxColour(255, 255, 255) : wxColour(192, 192, 255));
        dc.SetFont(normal);
        if (m_Title[3].empty()) {
            DrawAt(dc, m_Title[2], 6);
        } else {
            DrawAt(dc, m_Title[2], 5);
            DrawAt(dc, m_Title[3], 7);
        }
    }
    DrawBevel(dc);
}

CShift::CShift(wxWindow* parent, wxEventType type, typKeypad variant) : CKeyBase(parent, type, variant) {}

void CShift::OnDraw(wxDC& dc)
{
    DrawBody(dc, wxColour(0, 0, 0), wxColour(0, 0, 255));
    if (m_Variant == typKeypad::Station) {
        const wxRect r = Body();
        const wxColour back = GetBackgroundColour();
        dc.SetPen(wxPen(back, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(back, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(r.x + 4, r.y + 4, r.width - 8, (r.height - 8) / 2);
    } else {
        dc.SetFont(wxFont(wxFontInfo(24).Family(wxFONTFAMILY_DEFAULT).Bold()));
        dc.SetTextForeground(GetForegroundColour());
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        DrawCentred(dc, "F");
    }
    DrawBevel(dc);
}
