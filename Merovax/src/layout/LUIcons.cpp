#include "layout/LUIcons.h"

#include <wx/dcmemory.h>
#include <wx/pen.h>

namespace LUIcons {

namespace {

const wxColour kMask(255, 0, 255);

}  // namespace

wxBitmap Make(Kind kind)
{
    wxBitmap bmp(16, 16, 24);
    {
        wxMemoryDC dc(bmp);
        dc.SetBackground(wxBrush(kMask));
        dc.Clear();
        switch (kind)
        {
        case Link: {
            dc.SetPen(wxPen(wxColour(0, 150, 0), 3));
            const wxPoint tick[] = {{2, 8}, {6, 12}, {13, 3}};
            dc.DrawLines(3, tick);
            break;
        }
        case NoLink:
            dc.SetPen(wxPen(wxColour(150, 0, 0)));
            dc.SetBrush(wxBrush(wxColour(220, 20, 20)));
            dc.DrawEllipse(2, 2, 12, 12);
            break;
        case App:
            dc.SetPen(wxPen(wxColour(0, 40, 140)));
            dc.SetBrush(wxBrush(wxColour(230, 240, 255)));
            dc.DrawRectangle(1, 2, 14, 12);
            dc.SetBrush(wxBrush(wxColour(40, 90, 210)));
            dc.DrawRectangle(1, 2, 14, 4);
            break;
        case Add:
            dc.SetPen(wxPen(wxColour(150, 120, 0)));
            dc.SetBrush(wxBrush(wxColour(250, 210, 0)));
            dc.DrawRectangle(6, 1, 4, 14);
            dc.DrawRectangle(1, 6, 14, 4);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(7, 7, 2, 2);
            break;
        case Edit: {
            dc.SetPen(wxPen(wxColour(60, 60, 60)));
            dc.SetBrush(wxBrush(wxColour(240, 180, 40)));
            const wxPoint body[] = {{3, 11}, {11, 3}, {13, 5}, {5, 13}};
            dc.DrawPolygon(4, body);
            dc.SetBrush(wxBrush(wxColour(60, 60, 60)));
            const wxPoint tip[] = {{3, 11}, {5, 13}, {1, 15}};
            dc.DrawPolygon(3, tip);
            break;
        }
        case Delete:
            dc.SetPen(wxPen(wxColour(210, 0, 0), 3));
            dc.DrawLine(3, 3, 13, 13);
            dc.DrawLine(13, 3, 3, 13);
            break;
        case NoEntry:
            dc.SetPen(wxPen(wxColour(170, 50, 0)));
            dc.SetBrush(wxBrush(wxColour(240, 80, 20)));
            dc.DrawEllipse(1, 1, 14, 14);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(*wxWHITE_BRUSH);
            dc.DrawRectangle(4, 7, 8, 3);
            break;
        }
    }
    bmp.SetMask(new wxMask(bmp, kMask));
    return bmp;
}

}  // namespace LUIcons
