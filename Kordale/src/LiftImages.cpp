#include "LiftImages.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const wxColour kFrame(0, 149, 72);       // dark green: frames, seams, jamb edges
const wxColour kLeaf(152, 253, 0);       // light green door leaves and jambs
const wxColour kOpening(162, 217, 247);  // light blue opening of open doors
const wxColour kArrow(255, 237, 0);      // yellow arrows
const wxColour kDark(43, 42, 41);        // near black: figures, outlines
const wxColour kRed(255, 0, 0);
const wxColour kTile(192, 192, 192);     // mode picture tile
const wxColour kLabel(4, 4, 4);          // mode picture lettering

enum Figure
{
    none,
    small,
    large,
    red
};

void Fill(wxDC& dc, const wxColour& c, int x, int y, int w, int h)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(c));
    dc.DrawRectangle(x, y, w, h);
}

void FrameAround(wxDC& dc, int size, const wxColour& c, int width)
{
    Fill(dc, c, 0, 0, size, width);
    Fill(dc, c, 0, size - width, size, width);
    Fill(dc, c, 0, 0, width, size);
    Fill(dc, c, size - width, 0, width, size);
}

// Closed doors: two leaves with a seam in the middle, in a frame.
void ClosedDoors(wxDC& dc, const wxColour& leaf = kLeaf)
{
    Fill(dc, leaf, 0, 0, 64, 64);
    FrameAround(dc, 64, kFrame, 2);
    Fill(dc, kFrame, 31, 2, 2, 60);
}

// Open doors: the opening between two jambs, each edged by a dark line.
void OpenDoors(wxDC& dc)
{
    Fill(dc, kOpening, 0, 0, 64, 64);
    FrameAround(dc, 64, kFrame, 2);
    Fill(dc, kLeaf, 2, 2, 3, 60);
    Fill(dc, kFrame, 5, 2, 2, 60);
    Fill(dc, kFrame, 57, 2, 2, 60);
    Fill(dc, kLeaf, 59, 2, 3, 60);
}

// An upright passenger standing on y `feet`, centred on `cx`.
void Passenger(wxDC& dc, Figure f, int cx, int feet)
{
    if (f == none)
        return;
    const wxColour c = f == red ? kRed : kDark;
    const double k = f == small ? 0.62 : 1.0;  // the large figure is 38 pixels high
    auto s = [&](double v) { return static_cast<int>(std::lround(v * k)); };
    dc.SetPen(wxPen(c, 1));
    dc.SetBrush(wxBrush(c));
    const int top = feet - s(38);
    dc.DrawEllipse(cx - s(4), top, s(9), s(9));                               // head
    dc.DrawRoundedRectangle(cx - s(6), top + s(10), s(13), s(15), s(3));     // body
    dc.DrawRectangle(cx - s(9), top + s(11), s(3), s(12));                    // arms
    dc.DrawRectangle(cx + s(7), top + s(11), s(3), s(12));
    dc.DrawRectangle(cx - s(5), top + s(24), s(4), feet - (top + s(24)));     // legs
    dc.DrawRectangle(cx + s(2), top + s(24), s(4), feet - (top + s(24)));
}

// A yellow arrow with a dark outline pointing along (dx, dy), centred on (cx, cy).
void Arrow(wxDC& dc, int cx, int cy, int dx, int dy, int len = 22)
{
    const int half = len / 2, head = 7, shaft = 3;
    // Drawn pointing right, then turned.
    std::vector<wxPoint> p = {{-half, -shaft}, {half - head, -shaft}, {half - head, -head}, {half, 0},
                              {half - head, head},  {half - head, shaft}, {-half, shaft}};
    for (wxPoint& q : p) {
        const int x = q.x, y = q.y;
        q = {cx + x * dx - y * dy, cy + x * dy + y * dx};
    }
    dc.SetPen(wxPen(kDark, 1));
    dc.SetBrush(wxBrush(kArrow));
    dc.DrawPolygon(static_cast<int>(p.size()), p.data());
}

// A two-way up and down arrow.
void TwoWayArrow(wxDC& dc, int cx, int cy, const wxColour& fill = kArrow)
{
    std::vector<wxPoint> p = {{0, -16}, {7, -8}, {3, -8}, {3, 8}, {7, 8},   {0, 16},
                              {-7, 8},  {-3, 8}, {-3, -8}, {-7, -8}};
    for (wxPoint& q : p)
        q += wxPoint(cx, cy);
    dc.SetPen(wxPen(kDark, 1));
    dc.SetBrush(wxBrush(fill));
    dc.DrawPolygon(static_cast<int>(p.size()), p.data());
}

// Arrows in the upper part of the doors: outwards (opening) or inwards (closing).
void DoorArrows(wxDC& dc, bool outwards, bool withFigure)
{
    const int y = withFigure ? 12 : 32;
    const int len = withFigure ? 18 : 22;
    if (outwards) {
        Arrow(dc, 17, y, -1, 0, len);
        Arrow(dc, 47, y, 1, 0, len);
    } else {
        Arrow(dc, withFigure ? 18 : 20, y, 1, 0, len);
        Arrow(dc, withFigure ? 46 : 44, y, -1, 0, len);
    }
}

// The small 32-pixel door pictures with a cyan seam.
void SmallDoors(wxDC& dc, const wxColour& leaf, const wxColour& frame)
{
    Fill(dc, leaf, 0, 0, 32, 32);
    FrameAround(dc, 32, frame, 2);
    Fill(dc, wxColour(0, 255, 255), 15, 2, 2, 28);
}

void DrawState(wxDC& dc, int n)
{
    static const Figure byLoad[4] = {none, small, large, red};
    auto loadOf = [](int first, int k) { return byLoad[k - first + 1]; };
    switch (n) {
    case 0:
        Fill(dc, *wxWHITE, 0, 0, 64, 64);
        return;
    case 1:
        ClosedDoors(dc, wxColour(253, 1, 0));
        return;
    case 2:
        ClosedDoors(dc);
        return;
    case 3:
        OpenDoors(dc);
        return;
    case 4:
        ClosedDoors(dc);
        Arrow(dc, 16, 32, 0, 1, 30);
        Arrow(dc, 48, 32, 0, -1, 30);
        return;
    case 5: {
        Fill(dc, kRed, 0, 0, 64, 64);
        wxPoint bolt[] = {{38, 4}, {16, 36}, {30, 36}, {22, 60}, {48, 24}, {34, 24}, {44, 4}};
        dc.SetPen(wxPen(kDark, 1));
        dc.SetBrush(wxBrush(kDark));
        dc.DrawPolygon(7, bolt);
        return;
    }
    case 6:
        SmallDoors(dc, kLeaf, kFrame);
        Passenger(dc, small, 8, 29);
        return;
    case 7:
        SmallDoors(dc, kLeaf, kFrame);
        Passenger(dc, small, 8, 29);
        TwoWayArrow(dc, 24, 16, wxColour(0, 80, 255));
        return;
    case 8:
        SmallDoors(dc, wxColour(200, 120, 200), kFrame);
        return;
    case 9:
        SmallDoors(dc, wxColour(128, 128, 0), kRed);
        return;
    case 10: {
        Fill(dc, kArrow, 0, 0, 64, 64);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(kFrame));
        dc.DrawCircle(32, 32, 26);
        dc.SetFont(wxFontInfo(wxSize(0, 40)).Family(wxFONTFAMILY_SWISS).Bold());
        dc.SetTextForeground(*wxWHITE);
        const wxSize t = dc.GetTextExtent("?");
        dc.DrawText("?", 32 - t.x / 2, 32 - t.y / 2);
        return;
    }
    case 11: {
        Fill(dc, kRed, 0, 0, 64, 64);
        dc.SetPen(wxPen(kOpening, 6));
        dc.DrawLine(6, 58, 28, 36);
        dc.DrawLine(36, 28, 58, 6);
        return;
    }
    case 12:
        SmallDoors(dc, kLeaf, kFrame);
        dc.SetPen(wxPen(wxColour(255, 128, 0), 4));
        dc.DrawLine(4, 4, 28, 28);
        dc.DrawLine(28, 4, 4, 28);
        return;
    case 13:
        ClosedDoors(dc);
        DoorArrows(dc, true, false);
        return;
    case 14:
        OpenDoors(dc);
        DoorArrows(dc, false, false);
        return;
    case 15:
        ClosedDoors(dc);
        Arrow(dc, 48, 32, 0, -1, 30);
        return;
    case 16:
        ClosedDoors(dc);
        Arrow(dc, 48, 32, 0, 1, 30);
        return;
    case 17:
    case 18:
    case 19: {
        static const Figure f[] = {large, small, red};
        ClosedDoors(dc);
        Passenger(dc, f[n - 17], 17, 58);
        return;
    }
    default:
        break;
    }
    if (n >= 20 && n <= 28) {
        // Moving with a passenger: the figure on the left leaf, the motion on the right.
        static const Figure f[] = {small, large, red};
        ClosedDoors(dc);
        Passenger(dc, f[(n - 20) % 3], 17, 58);
        if (n <= 22)
            TwoWayArrow(dc, 47, 32);
        else
            Arrow(dc, 47, 32, 0, n <= 25 ? -1 : 1, 30);
        return;
    }
    if (n >= 29 && n <= 34) {
        OpenDoors(dc);
        Passenger(dc, loadOf(29, 29 + (n - 29) % 3), 32, 58);
        if (n >= 32)
            DoorArrows(dc, false, true);
        return;
    }
    if (n >= 35 && n <= 37) {
        ClosedDoors(dc);
        Passenger(dc, loadOf(35, n), 17, 60);
        DoorArrows(dc, true, true);
    }
}

// The labels of the mode pictures, lines separated by '\n'.
const wchar_t* const kModeLabels[CLiftImages::Modes] = {
    L"НР",           L"Погру-\nзка",  L"Пожар",          L"Реви-\nзия",       L"Из МП",         L"МП1",
    L"Ввод\nпарам.", L"МП2",          L"Кор-\nректи-\nровка", L"Утро",      L"Вечер",         L"С про-\nводни-\nком",
    L"Дист.\nвыкл.", L"Авария",       L"Сейсмо\nопасн.", nullptr};

void DrawMode(wxDC& dc, int n)
{
    const bool danger = n == 2 || n == 14;
    Fill(dc, danger ? kRed : kTile, 0, 0, 48, 48);
    if (n == 15) {
        FrameAround(dc, 48, wxColour(134, 134, 134), 3);
        dc.SetPen(wxPen(kRed, 6));
        dc.DrawLine(10, 10, 38, 38);
        dc.DrawLine(38, 10, 10, 38);
        return;
    }
    const wxString label(kModeLabels[n]);
    wxArrayString lines = wxSplit(label, '\n', 0);
    // The largest letters with which every line fits the tile.
    for (int px = 16; px >= 6; --px) {
        dc.SetFont(wxFontInfo(wxSize(0, px)).Family(wxFONTFAMILY_SWISS).Bold());
        int widest = 0, lineH = 0;
        for (const wxString& l : lines) {
            const wxSize t = dc.GetTextExtent(l);
            widest = std::max(widest, t.x);
            lineH = std::max(lineH, t.y);
        }
        const int total = lineH * static_cast<int>(lines.size());
        if ((widest <= 46 && total <= 46) || px == 6) {
            dc.SetTextForeground(kLabel);
            int y = (48 - total) / 2;
            for (const wxString& l : lines) {
                dc.DrawText(l, (48 - dc.GetTextExtent(l).x) / 2, y);
                y += lineH;
            }
            return;
        }
    }
}

void DrawBell(wxDC& dc)
{
    Fill(dc, kRed, 0, 0, 32, 32);
    const wxColour bell(232, 232, 232), edge(120, 120, 120);
    dc.SetPen(wxPen(edge, 1));
    dc.SetBrush(wxBrush(bell));
    wxPoint body[] = {{10, 10}, {8, 20}, {4, 24}, {28, 24}, {24, 20}, {22, 10}};
    dc.DrawEllipse(10, 4, 12, 12);
    dc.DrawPolygon(6, body);
    dc.DrawCircle(16, 26, 3);
    dc.DrawRectangle(15, 2, 2, 3);
}

wxImage Drawn(int size, const std::function<void(wxDC&)>& draw)
{
    wxBitmap bmp(size, size, 24);
    {
        wxMemoryDC dc(bmp);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        draw(dc);
    }
    return bmp.ConvertToImage();
}

wxBitmap Scaled(wxImage image, int size)
{
    if (image.GetWidth() != size || image.GetHeight() != size)
        image.Rescale(size, size, wxIMAGE_QUALITY_NORMAL);
    return wxBitmap(image);
}

} // namespace

wxImage CLiftImages::StateSource(int n)
{
    const bool small = (n >= 6 && n <= 9) || n == 12;
    return Drawn(small ? 32 : 64, [n](wxDC& dc) { DrawState(dc, n); });
}

wxImage CLiftImages::ModeSource(int n) { return Drawn(48, [n](wxDC& dc) { DrawMode(dc, n); }); }

wxImage CLiftImages::BellSource() { return Drawn(32, DrawBell); }

wxIcon CLiftImages::ProgramIcon()
{
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(StateSource(30)));
    return icon;
}

void CLiftImages::Create(int sizeSost, int sizeMode)
{
    m_Sost = std::make_unique<wxGenericImageList>(sizeSost, sizeSost, true, States);
    for (int n = 0; n < States; ++n)
        IndxSost[n] = m_Sost->Add(Scaled(StateSource(n), sizeSost));
    m_Mode = std::make_unique<wxGenericImageList>(sizeMode, sizeMode, true, Modes + 1);
    for (int n = 0; n < Modes; ++n)
        IndxMode[n] = m_Mode->Add(Scaled(ModeSource(n), sizeMode));
    IndxAsk = m_Mode->Add(Scaled(BellSource(), sizeMode));
}
