/*
 * Paints lift pictures from vector shapes at any requested size and returns them as bitmaps with
 * transparency. An id is turned into a picture name, and the name alone selects the background,
 * the symbol and its colours. The whole drawing runs twice, on a white and on a black ground, and
 * the two results are compared pixel by pixel to recover alpha and colour. Drawing must therefore
 * depend on nothing but name and size, since a difference between the two passes would be taken
 * for transparency. Symbols are laid out on a 100 by 100 grid that ArtBox fits to the bitmap.
 */
#include "views/LiftArt.h"

#include "views/ArtBox.h"
#include "views/ViewRules.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

using Art = ArtBox;

const wxColour cInk(20, 20, 30);
const wxColour cCabin(176, 196, 222);
const wxColour cDoor(120, 140, 170);

// The fill carries the state: the same cabin is drawn green, grey or in its normal blue by the
// caller.
void Cabin(Art& a, const wxColour& fill)
{
    a.Pen(cInk, 4);
    a.Brush(fill);
    a.Rect(22, 12, 56, 76, 4);
    a.Brush(cDoor);
    a.Rect(30, 30, 19, 52);
    a.Rect(51, 30, 19, 52);
}

void Arrow(Art& a, int dir, const wxColour& c)
{
    // dir: 0 up, 1 down, 2 left, 3 right
    a.Pen(cInk, 3);
    a.Brush(c);
    // The shape below is the up arrow; the other directions mirror it or swap its axes. The tip
    // (50, 8) becomes (50, 92) for down, (8, 50) for left and (92, 50) for right. Because the
    // arrow is symmetric about x = 50, a mirror looks the same as a rotation.
    auto rot = [dir](double x, double y) -> std::pair<double, double> {
        switch (dir)
        {
        case 1: return {x, 100 - y};
        case 2: return {y, x};
        case 3: return {100 - y, x};
        default: return {x, y};
        }
    };
    a.Poly({rot(50, 8), rot(88, 50), rot(64, 50), rot(64, 92), rot(36, 92), rot(36, 50), rot(12, 50)});
}

void Bell(Art& a)
{
    a.Pen(cInk, 4);
    a.Brush(wxColour(255, 215, 0));
    a.Poly({{50, 10}, {70, 22}, {74, 60}, {88, 74}, {12, 74}, {26, 60}, {30, 22}});
    a.Brush(cInk);
    a.Ellipse(42, 76, 16, 14);
}

void Flame(Art& a)
{
    a.Pen(wxColour(150, 30, 0), 3);
    a.Brush(wxColour(255, 110, 0));
    a.Poly({{50, 6}, {72, 34}, {80, 62}, {68, 88}, {32, 88}, {20, 62}, {30, 40}, {40, 52}});
    a.NoPen();
    a.Brush(wxColour(255, 230, 60));
    a.Poly({{50, 40}, {62, 62}, {58, 84}, {42, 84}, {38, 64}});
}

void Gear(Art& a)
{
    a.Pen(cInk, 3);
    a.Brush(wxColour(150, 150, 160));
    // Eight discs of radius 9 sit 45 degrees apart on a circle of radius 34, the first centred at
    // (84, 50). The body of radius 32 is painted afterwards and hides their inner parts, so just
    // the outer parts remain as teeth.
    for (int i = 0; i < 8; ++i)
    {
        const double ang = i * M_PI / 4;
        const double cx = 50 + 34 * std::cos(ang), cy = 50 + 34 * std::sin(ang);
        a.Ellipse(cx - 9, cy - 9, 18, 18);
    }
    a.Ellipse(18, 18, 64, 64);
    a.Brush(wxColour(240, 240, 240));
    a.Ellipse(38, 38, 24, 24);
}

void Shaft(Art& a)
{
    a.Pen(cInk, 4);
    a.NoBrush();
    a.Rect(28, 6, 44, 88);
    a.Line(50, 6, 50, 40);
    a.Brush(cCabin);
    a.Rect(34, 40, 32, 30, 3);
    a.Pen(wxColour(200, 0, 0), 4);
    a.Line(28, 86, 72, 86);
}

void StopKey(Art& a)
{
    a.Pen(cInk, 3);
    a.Brush(wxColour(210, 20, 20));
    a.Poly({{32, 8}, {68, 8}, {92, 32}, {92, 68}, {68, 92}, {32, 92}, {8, 68}, {8, 32}});
    a.Pen(*wxWHITE, 10);
    a.Line(30, 50, 70, 50);
}

void OpenDoor(Art& a)
{
    a.Pen(cInk, 4);
    a.Brush(wxColour(255, 255, 240));
    a.Rect(14, 12, 72, 76, 3);
    a.Brush(cDoor);
    a.Rect(16, 24, 14, 62);
    a.Rect(70, 24, 14, 62);
    a.Pen(cInk, 5);
    a.Line(36, 55, 46, 55);
    a.Line(54, 55, 64, 55);
    a.Brush(cInk);
    a.Poly({{34, 55}, {42, 47}, {42, 63}});
    a.Poly({{66, 55}, {58, 47}, {58, 63}});
}

void PowerOff(Art& a)
{
    a.Pen(cInk, 9);
    a.NoBrush();
    wxGraphicsPath p = a.m_gc->CreatePath();
    // With y pointing down, -pi/2 is the top. The arc starts 0.7 rad past it and runs clockwise to
    // 0.7 rad before it, leaving a gap of 1.4 rad for the vertical bar. The path goes straight to
    // the graphics context, so the grid values are converted by hand here.
    p.AddArc(a.X(50), a.Y(54), a.L(34), -M_PI / 2 + 0.7, -M_PI / 2 - 0.7 + 2 * M_PI, true);
    a.m_gc->StrokePath(p);
    a.Line(50, 8, 50, 50);
}

void Idle(Art& a)
{
    a.Pen(cInk, 3);
    a.Brush(wxColour(245, 245, 245));
    a.Ellipse(8, 8, 84, 84);
    a.Brush(cInk);
    a.Rect(32, 28, 12, 44);
    a.Rect(56, 28, 12, 44);
}

void Escalator(Art& a)
{
    a.Pen(cInk, 6);
    a.NoBrush();
    a.Poly({{6, 84}, {30, 84}, {70, 34}, {94, 34}}, false);
    a.Pen(wxColour(200, 0, 0), 3);
    a.Brush(wxColour(255, 230, 0));
    a.Poly({{30, 10}, {52, 48}, {8, 48}});
    a.Text(wxS("!"), 30, 34, 30, cInk);
}

void UnitFault(Art& a)
{
    a.Pen(cInk, 3);
    a.Brush(wxColour(60, 70, 80));
    a.Rect(24, 24, 52, 52, 4);
    for (int i = 0; i < 4; ++i)
    {
        // Pins stand at 30, 43, 56 and 69 on all four sides, touching the body's edges at 24 and
        // 76.
        const double v = 30 + i * 13;
        a.Line(v, 12, v, 24);
        a.Line(v, 76, v, 88);
        a.Line(12, v, 24, v);
        a.Line(76, v, 88, v);
    }
    a.Pen(wxColour(255, 60, 60), 8);
    a.Line(34, 34, 66, 66);
    a.Line(66, 34, 34, 66);
}

void NoLink(Art& a)
{
    a.Pen(cInk, 8);
    a.Line(14, 50, 40, 50);
    a.Line(60, 50, 86, 50);
    a.NoBrush();
    a.Pen(cInk, 6);
    a.Rect(30, 36, 14, 28, 6);
    a.Rect(56, 36, 14, 28, 6);
    a.Pen(wxColour(220, 0, 0), 6);
    a.Line(44, 20, 56, 80);
}

void Info(Art& a, const wxColour& c)
{
    a.Pen(cInk, 3);
    a.Brush(c);
    a.Ellipse(10, 10, 80, 80);
    a.Text(wxS("i"), 50, 52, 64, *wxWHITE);
}

void Lightning(Art& a)
{
    a.Pen(cInk, 3);
    a.Brush(wxColour(255, 200, 0));
    a.Poly({{58, 4}, {20, 56}, {46, 56}, {38, 96}, {80, 40}, {54, 40}});
}

void Question(Art& a)
{
    a.Pen(cInk, 3);
    a.Brush(wxColour(230, 230, 240));
    a.Ellipse(10, 10, 80, 80);
    a.Text(wxS("?"), 50, 52, 64, cInk);
}

void Handset(Art& a, const wxColour& c)
{
    a.Pen(cInk, 3);
    a.Brush(c);
    a.Poly({{16, 30}, {34, 14}, {46, 30}, {36, 40}, {60, 64}, {70, 54}, {86, 66}, {70, 84}, {46, 76}, {24, 54}});
}

// Background of the red and yellow forms: a rounded square behind the symbol.
void Back(Art& a, const wxColour& c)
{
    // The pen stays off after this, so a symbol drawn on top has to set its own, as they all do.
    a.NoPen();
    a.Brush(c);
    a.Rect(0, 0, 100, 100, 14);
}

bool EndsWith(const std::string& s, const char* tail)
{
    const std::string t(tail);
    // The length test comes first because the unsigned subtraction would wrap for a string shorter
    // than the tail.
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

bool StartsWith(const std::string& s, const char* head)
{
    // Searching backwards from position 0 can match at the start only, so the rest of the string
    // is not scanned.
    return s.rfind(head, 0) == 0;
}

void Draw(wxGraphicsContext* gc, const std::string& name, int w, int h)
{
    Art a(gc, w, h);
    std::string low = name;
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    std::transform(low.begin(), low.end(), low.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

    // The background goes down before the symbol, which would otherwise be covered. A name such as
    // fire_r_0 gets the red square here and the flame below.
    if (EndsWith(low, "_r") || EndsWith(low, "_r_0"))
        Back(a, wxColour(230, 40, 40));
    else if (EndsWith(low, "_y") || EndsWith(low, "_y_0") || low == "icon1")
        Back(a, wxColour(250, 205, 30));

    // Compared with its case intact: in lower case this name would fall under the stop_ prefix
    // below and get the two-bar symbol instead of the cabin.
    if (name == "STOP_0")
    {
        Cabin(a, cCabin);
        return;
    }
    // The first match wins, so an exact name has to stand above a prefix that also fits it. Names
    // that match nothing end as a question mark.
    if (low == "good_0")
        Cabin(a, wxColour(150, 220, 150));
    else if (low == "grau")
        Cabin(a, wxColour(170, 170, 170));
    else if (StartsWith(low, "ask") || low == "icon1")
        Bell(a);
    else if (StartsWith(low, "fire"))
        Flame(a);
    else if (StartsWith(low, "mp_"))
        Gear(a);
    else if (StartsWith(low, "schaht"))
        Shaft(a);
    else if (StartsWith(low, "keystp"))
        StopKey(a);
    else if (StartsWith(low, "open"))
        OpenDoor(a);
    else if (StartsWith(low, "off"))
        PowerOff(a);
    else if (StartsWith(low, "stop_"))
        Idle(a);
    else if (StartsWith(low, "emerg"))
        Escalator(a);
    else if (StartsWith(low, "errlb"))
        UnitFault(a);
    else if (StartsWith(low, "nonet"))
        NoLink(a);
    else if (low == "otis_t")
        Info(a, wxColour(40, 90, 200));
    else if (StartsWith(low, "otis"))
        Info(a, wxColour(30, 110, 220));
    else if (StartsWith(low, "power"))
        Lightning(a);
    else if (low == "arw02up_0")
        Arrow(a, 0, wxColour(60, 200, 60));
    else if (low == "arw02dn_0")
        Arrow(a, 1, wxColour(60, 200, 60));
    else if (low == "arw02lt_0")
        Arrow(a, 2, wxColour(60, 200, 60));
    else if (low == "arw02rt_0")
        Arrow(a, 3, wxColour(60, 200, 60));
    else if (low == "ggs_g")
        Handset(a, wxColour(40, 190, 60));
    else if (low == "ggs_r")
        Handset(a, wxColour(220, 40, 40));
    else
        Question(a);
}

// Draws the picture on a white and on a black ground; the difference gives the alpha.
wxImage Render(const std::string& name, int w, int h, const wxColour& ground)
{
    wxBitmap bmp(w, h, 24);
    {
        // The inner block ends the graphics context first and the memory DC second, so drawing is
        // finished and the bitmap released before it is converted. If no context can be created,
        // the plain ground is returned; both passes then differ by 255 and the picture becomes
        // fully transparent.
        wxMemoryDC dc(bmp);
        dc.SetBackground(wxBrush(ground));
        dc.Clear();
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (gc)
        {
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            Draw(gc.get(), name, w, h);
        }
    }
    return bmp.ConvertToImage();
}

}  // namespace

wxBitmap LiftArt::MakeNamed(const char* name, int w, int h)
{
    if (w < 1 || h < 1)
        return wxBitmap();
    // A std::string must not be built from a null pointer, so null is replaced first.
    const std::string n = name != nullptr ? name : "";
    return FromGrounds(Render(n, w, h, *wxWHITE), Render(n, w, h, *wxBLACK));
}

// Both images must have the same size, as only the white one is measured.
wxBitmap LiftArt::FromGrounds(const wxImage& white, const wxImage& black)
{
    const int w = white.GetWidth(), h = white.GetHeight();
    wxImage out(w, h);
    out.SetAlpha();
    const unsigned char* pw = white.GetData();
    const unsigned char* pb = black.GetData();
    unsigned char* po = out.GetData();
    unsigned char* pa = out.GetAlpha();
    for (int i = 0; i < w * h; ++i)
    {
        int diff = 0;
        for (int c = 0; c < 3; ++c)
            diff = std::max(diff, pw[3 * i + c] - pb[3 * i + c]);
        // An opaque pixel is equal on both grounds, and an untouched one differs by 255. The
        // largest channel difference is used, giving one alpha for all three channels.
        const int alpha = 255 - diff;
        pa[i] = static_cast<unsigned char>(alpha);
        // The black ground holds colour times alpha, so dividing restores the colour. For
        // half-covered orange, white gives (255, 182, 127) and black (128, 55, 0): the difference
        // is 127, alpha 128, and the colour returns as (255, 109, 0). Rounding can push a value
        // past 255, hence the limit, and alpha 0 skips the division.
        for (int c = 0; c < 3; ++c)
            po[3 * i + c] = alpha > 0 ? static_cast<unsigned char>(std::min(255, pb[3 * i + c] * 255 / alpha)) : 0;
    }
    return wxBitmap(out);
}

wxBitmap LiftArt::Make(int id, int w, int h)
{
    return MakeNamed(views::PicName(id), w, h);
}
