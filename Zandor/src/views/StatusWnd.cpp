/*
 * Lays out the lifts of the current punct as cells grouped by street or by provider, paints them
 * and answers the mouse, keys and menus over them. ReInsertDoc runs the layout, IndexCells
 * flattens it into m_cells, and a paint decides the look of the cells it touches. On an X11
 * surface the street view is painted from a kept copy in which just the changed cells are redrawn.
 * A state change comes in through ReSetIcon, which outside a paint merely invalidates the cell.
 * When the layout fails, a scrollable text list of the calling lifts stands in for the cells.
 */
#include "views/StatusWnd.h"
#include "ZandorPopup.h"

#include "cmodel/CloudStrPult.h"
#include "layout/Group.h"
#include "text/StringTable.h"
#include "ui/MenuKeys.h"
#include "ui/MessageBox.h"
#include "ui/ModalWindows.h"
#include "ui/WxText.h"
#include "views/LiftArt.h"
#include "views/ViewHost.h"

#include <pango/pangocairo.h>
#include <wx/dcclient.h>
#include <wx/fontutil.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/region.h>
#include <wx/utils.h>

#include <algorithm>

using namespace TAVRCloud;
using views::LiftPaint;

// Height of the bookmark strip without the two pixels below it. HighBookMark, the layout and the
// strip's repaint rectangle all add those 2 themselves, so a change here moves them together.
int StatusWnd::m_hBookMark = views::s_hBookMark;
// When set, PopupSpec hands the menu's description to this hook and opens no real menu.
StatusWnd::PopupHook StatusWnd::s_PopupHook;
// When set, it replaces the steady clock in Now(), so the pointer's idle time for tooltips is
// measured by it.
StatusWnd::Clock StatusWnd::s_Clock;

namespace views {

// Red sits in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue. Bits above the 24th
// are ignored.
wxColour ColourOf(unsigned c)
{
    return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The inverse of ColourOf; alpha is dropped and the top byte is zero. The green (12, 243, 122)
// becomes 0x7AF30C.
unsigned ColourTo(const wxColour& c)
{
    return static_cast<unsigned>(c.Red()) | static_cast<unsigned>(c.Green()) << 8 |
           static_cast<unsigned>(c.Blue()) << 16;
}

// Right and bottom are exclusive, so left 10 and right 30 give a width of 20. An empty CRect gives
// width 0, which the painting code tests for with "width < 1".
wxRect RectOf(const CRect& r)
{
    return wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace views

namespace {

using views::ColourOf;
using views::RectOf;

constexpr int s_TipTimerId = 6011;

// A graphics context on `c` that draws as the paint context `like` draws: its pixel offset
// of thin lines, smoothing and composition.
wxGraphicsContext* ContextLike(cairo_t* c, const wxGraphicsContext& like)
{
    // The new context is handed by both callers to a wxGCDC, which then owns and deletes it. The
    // cairo_t stays the caller's to destroy, after that wxGCDC is gone.
    wxGraphicsContext* g = wxGraphicsContext::CreateFromNative(c);
    g->EnableOffset(like.OffsetEnabled());
    g->SetAntialiasMode(like.GetAntialiasMode());
    g->SetInterpolationQuality(like.GetInterpolationQuality());
    g->SetCompositionMode(like.GetCompositionMode());
    return g;
}
constexpr int s_TipCloseId = 6010;

// While a modal window or a menu (of any window: the structure tree, the users window) is
// open the views see no mouse: the last position they hold is stale, and a tooltip shown or
// kept then would stand over the modal window or cover the menu's entries. Every view drops
// its tooltip and the pointer's place when one opens, and shows none until the last has
// closed (the window library's watches of modal windows and of menus tell).
class TipModalHook
{
public:
    // The one instance is made on first use and not deleted, so the two Track callbacks and a view
    // destroyed late can still reach it. The static initialiser also keeps the callbacks from
    // being registered twice.
    static TipModalHook& Get()
    {
        static TipModalHook* hook = [] {
            auto* h = new TipModalHook;
            TavrModalWindows::Track([h] { h->ForgetAll(); });
            TavrOpenMenus::Track([h] { h->ForgetAll(); });
            return h;
        }();
        return *hook;
    }
    // The list holds plain pointers and owns nothing: a view enters it in its constructor and must
    // leave it in its destructor.
    void Add(StatusWnd* view) { m_views.push_back(view); }
    void Remove(StatusWnd* view) { std::erase(m_views, view); }
    bool Modal() const { return TavrModalWindows::Any() || TavrOpenMenus::Any(); }
    void ForgetAll()
    {
        // The loop runs over a copy, so a change to m_views while ForgetPointer runs cannot
        // invalidate the iteration.
        for (StatusWnd* view : std::vector<StatusWnd*>(m_views))
            view->ForgetPointer();
    }

private:
    std::vector<StatusWnd*> m_views;
};

// The one time source for the pointer's idle time. The constructor and OnMouseEvent store its
// value and OnToolTip subtracts from it; a time taken from another clock would make that
// difference meaningless.
std::chrono::steady_clock::time_point Now()
{
    return StatusWnd::s_Clock ? StatusWnd::s_Clock() : std::chrono::steady_clock::now();
}

// The structure tree in the model's own order, for short names when no tree is at hand.
class ModelOrder : public CTreeSource
{
public:
    // The node is cast to CNodeTreeB without a check, so just tree nodes may be passed in. The
    // children come out in m_Child order, as pointers the model goes on owning.
    std::vector<CNodeB*> Children(const CNodeB* node) const override
    {
        std::vector<CNodeB*> out;
        for (CNodeTreeB* c : static_cast<const CNodeTreeB*>(node)->m_Child)
            out.push_back(c);
        return out;
    }
};

// Builds the menu recursively: a submenu entry is filled by the same function from its own list. A
// submenu belongs to its parent menu once appended, so it is not deleted here. The entry's text is
// a number in the string table, cut to 16 bits.
void AppendSpec(wxMenu& menu, const views::MenuSpec& spec)
{
    for (const views::MenuEntry& e : spec)
    {
        if (e.id == views::MenuEntry::s_Separator)
            menu.AppendSeparator();
        else if (e.id == views::MenuEntry::s_SubMenu)
        {
            auto* sub = new wxMenu;
            AppendSpec(*sub, e.sub);
            menu.AppendSubMenu(sub, _W_(static_cast<unsigned short>(e.text)));
        }
        else
            menu.Append(e.id, _W_(static_cast<unsigned short>(e.text)));
    }
}

}  // namespace

// The table is searched from the top, and the button handlers do not skip their events, so a press
// never reaches OnMouseEvent and does not renew the pointer's place or time. The menu range has to
// enclose the ids that OnMenu switches on, 29030 and 30001 to 30202; an id outside it would not
// arrive there.
wxBEGIN_EVENT_TABLE(StatusWnd, wxScrolledWindow)
    EVT_SIZE(StatusWnd::OnSize)
    EVT_RIGHT_DOWN(StatusWnd::OnRMouseDown)
    EVT_LEFT_DOWN(StatusWnd::OnLMouseDown)
    EVT_LEFT_DCLICK(StatusWnd::OnLMouseDblClk)
    EVT_MOUSE_EVENTS(StatusWnd::OnMouseEvent)
    EVT_KEY_DOWN(StatusWnd::OnKeyDown)
    EVT_MENU_RANGE(29000, 30299, StatusWnd::OnMenu)
    EVT_TIMER(s_TipTimerId, StatusWnd::OnToolTip)
wxEND_EVENT_TABLE()

StatusWnd::StatusWnd(wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, wxPanelNameStr),
      m_lastMouseTime(Now()), m_tipTimer(this, s_TipTimerId)
{
    // HighBookMark is static, so the same function pointer serves whichever view exists; it asks
    // the host for the current team at each call.
    CGroup::s_HighBookMark = &StatusWnd::HighBookMark;
    SetScrollRate(10, 10);
    // A virtual size smaller than the client area leaves nothing to scroll: the layout is fitted
    // to the window instead.
    SetVirtualSize(10, 10);
    // The timer ticks once a second and OnToolTip wants a little over a second of rest, so a
    // tooltip comes between about one and two seconds after the last movement.
    m_tipTimer.Start(1000);
    TipModalHook::Get().Add(this);
}

StatusWnd::~StatusWnd()
{
    // The hook keeps plain pointers; a view still listed after its destruction would be called by
    // the next ForgetAll.
    TipModalHook::Get().Remove(this);
    m_tipTimer.Stop();
}

wxVisualAttributes StatusWnd::GetDefaultAttributes() const
{
    // The base class is asked once and its answer serves all views for the whole run.
    // GetBackgroundColour comes here as long as no colour was set, and a paint asks for that
    // colour many times.
    static const wxVisualAttributes theme = wxScrolledWindow::GetDefaultAttributes();
    return theme;
}

CTeam* StatusWnd::Team() const
{
    return CViewHost::Get().Team();
}

// May be null. OnDraw and ReInsertDoc test for that before they draw or lay out anything, and the
// functions they call from there on rely on it.
CPunct* StatusWnd::CurPunct() const
{
    CTeam* t = Team();
    return t != nullptr ? t->CurPult() : nullptr;
}

int StatusWnd::Mode() const
{
    return CViewHost::Get().Mode();
}

// Zero when there is no team or just one punct: no strip is shown then, and the cells get the
// window's full height.
int StatusWnd::HighBookMark()
{
    CTeam* t = CViewHost::Get().Team();
    if (t == nullptr || t->m_Child.size() == 1)
        return 0;
    return m_hBookMark + 2;
}

// ---------------------------------------------------------------------------------------
// Layout and pictures

void StatusWnd::ReInsertDoc(bool refresh)
{
    // Both flags drop first and three outcomes are possible. m_ready means the cells are placed,
    // m_noFit means there was something to place and no room for it, and neither means there is no
    // punct or the window has no usable size yet. Painting, hit tests and keys branch on these two
    // flags.
    CPunct* punct = CurPunct();
    m_ready = false;
    m_noFit = false;
    if (punct == nullptr)
    {
        IndexCells();
        if (refresh)
            Refresh(true);
        return;
    }
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    int top = 0;
    if (HighBookMark() != 0)
    {
        // The strip is taken off the height and added to the top. If it were 20 high, a client
        // height of 600 would leave 578 pixels starting at y = 22.
        h -= m_hBookMark + 2;
        top = m_hBookMark + 2;
    }
    bool placed = false;
    if (punct->GetTypViewLift() == CPunctB::viewProviders)
    {
        // The providers hold plain lift pointers: rebuilt for every layout, since the
        // structure may have changed since the last one.
        m_providers.Create(punct);
        placed = m_providers.RePlaseTab(top, CSize(w, h));
        m_cell = m_providers.m_sizeCell;
    }
    else
    {
        // The host's tree order supplies the short names where it exists; otherwise they are
        // loaded from the model's own order. That fallback is a member and not a local because
        // PlaceHouseLabel asks it for names later, during the first paint.
        const CTreeOrder* names = CViewHost::Get().TreeOrder();
        if (names == nullptr)
        {
            m_ownNames.Clear();
            m_ownNames.LoadTreeOrder(ModelOrder(), static_cast<CPunctB*>(punct));
            names = &m_ownNames;
        }
        m_streets.Attach(punct, names);
        placed = m_streets.RePlaseTab(top, CSize(w, h));
        m_cell = m_streets.m_sizeCell;
    }
    m_ready = placed;
    // A layout fails only when there is something to place (an empty room is placed); a
    // window too small to hold anything yet (being made) says nothing.
    m_noFit = !placed && w > 0 && h > 1;
    // 0xFFFFFF stands for "no colour of its own" and leaves the window's background as it is. A
    // street's Fon is read the same way in DrawStreets.
    if (punct->FonGrp != 0xFFFFFF)
        SetBackgroundColour(ColourOf(punct->FonGrp));
    // IndexCells reads m_ready, so it has to follow the assignment above. After a failed layout it
    // leaves the index empty, and no cell is drawn or found.
    IndexCells();
    if (m_ready)
    {
        CreateImage();
        if (Mode() == views::s_ModeAdmin)
            if (CTeam* t = Team())
                t->SetStruct();
        if (refresh)
            Refresh(true);
    }
}

// Flattens the nested layout into m_cells in the order DrawStreets walks it, so that one number
// names a cell. m_streetFirst holds each street's first cell and a closing total: streets with 3
// and 2 lifts give 0, 3, 5. A street without lifts still gets its entry, because the table is
// indexed by street number. The walk here and the one in DrawStreets must stay the same.
void StatusWnd::IndexCells()
{
    // What the lifts of the last layout showed stays known for them.
    for (const CellSlot& c : m_cells)
        if (c.lift != nullptr)
            m_drawn[c.lift] = c.paint;
    m_cells.clear();
    m_cellOf.clear();
    m_streetFirst.clear();
    // Part of the key of the kept copy: every new layout makes the old copy worthless, also one
    // that ends without cells, so this is counted before the early return.
    ++m_layoutGen;
    // The punct these cells belong to. Drawing and RectLift compare it with the current one, so
    // that the cells of one punct are not used for another between a switch and the next layout.
    m_cellPunct = CurPunct();
    if (!m_ready || m_cellPunct == nullptr)
        return;
    auto add = [this](CLiftB* l, const CRect& rect) {
        auto* lift = static_cast<CLift*>(l);
        CellSlot c;
        c.lift = lift;
        c.rect = rect;
        // The last known look moves from m_drawn into the cell, so that it is held in one place.
        // KeepPaint and DrawnPaint look among the cells first and then in m_drawn.
        if (auto it = m_drawn.find(lift); it != m_drawn.end())
        {
            c.paint = it->second;
            m_drawn.erase(it);
        }
        // A lift listed twice is found at its first cell.
        m_cellOf.emplace(lift, static_cast<int>(m_cells.size()));
        m_cells.push_back(c);
    };
    if (m_cellPunct->GetTypViewLift() == CPunctB::viewProviders)
    {
        // The shorter of the two lists ends the loop, so a lift without a rectangle gets no cell.
        for (const auto& [key, p] : m_providers.Providers())
            for (size_t i = 0; i < p->lifts.size() && i < p->m_rectLifts.size(); ++i)
                add(p->lifts[i], p->m_rectLifts[i]);
    }
    else
    {
        for (const auto& s : m_streets.Streets())
        {
            m_streetFirst.push_back(static_cast<int>(m_cells.size()));
            for (const auto& hc : s.homes)
                for (const auto& lc : hc.lifts)
                    add(lc.lift, lc.rect);
        }
        m_streetFirst.push_back(static_cast<int>(m_cells.size()));
    }
}

int StatusWnd::CellIndex(const CLift* lift) const
{
    auto it = m_cellOf.find(lift);
    return it == m_cellOf.end() ? -1 : it->second;
}

// Stores the look in the lift's cell or, for a lift without one, in m_drawn, where the next
// IndexCells picks it up should the lift get a cell again.
void StatusWnd::KeepPaint(const CLift* lift, const LiftPaint& paint)
{
    const int i = CellIndex(lift);
    if (i >= 0)
        m_cells[static_cast<size_t>(i)].paint = paint;
    else
        m_drawn[lift] = paint;
}

// Draws no picture: it takes the icon's size and offset from the cell size and empties the caches,
// and Picture and Inverted then make each picture at its first use. It needs m_cell from the
// layout just made. When no icon fits the cell, size and caches stay as they were.
bool StatusWnd::CreateImage()
{
    const views::IconGeom g = views::IconFit(m_cell.cx, m_cell.cy);
    if (!g.ok)
        return m_ready;
    m_iconW = g.w;
    m_iconH = g.h;
    m_offX = g.ox;
    m_offY = g.oy;
    m_pics.assign(views::s_TotPic, wxBitmap());
    m_picsInverted.clear();
    // The key of a cell picture holds the cell's size but not the icon's size or offset, so
    // pictures made with the old ones would still be found if they were not dropped here.
    m_cellPics.clear();
    m_ready = true;
    return true;
}

// The number is not checked here: it must lie within m_pics, as DrawCell and Inverted make sure
// before they call.
const wxBitmap& StatusWnd::Picture(int pic)
{
    wxBitmap& bmp = m_pics[static_cast<size_t>(pic)];
    if (!bmp.IsOk())
        bmp = LiftArt::Make(pic, m_iconW, m_iconH);
    return bmp;
}

// The picture is first laid on the cell's grey and the whole is then inverted, so the result has
// no transparency and DrawCell draws it without a mask. A number outside m_pics gives a plain
// inverted ground.
const wxBitmap& StatusWnd::Inverted(int pic)
{
    auto it = m_picsInverted.find(pic);
    if (it != m_picsInverted.end())
        return it->second;
    wxBitmap b(m_iconW, m_iconH, 24);
    {
        // The memory DC lives in its own block because it must let go of the bitmap before the
        // bitmap is converted to an image.
        wxMemoryDC dc(b);
        dc.SetBackground(wxBrush(wxColour(192, 192, 192)));
        dc.Clear();
        if (pic >= 0 && pic < static_cast<int>(m_pics.size()))
            dc.DrawBitmap(Picture(pic), 0, 0, true);
    }
    wxImage img = b.ConvertToImage();
    unsigned char* d = img.GetData();
    // Three bytes a pixel, each turned round on its own: the ground's 192 becomes 63.
    for (int i = 0; i < m_iconW * m_iconH * 3; ++i)
        d[i] = static_cast<unsigned char>(255 - d[i]);
    return m_picsInverted[pic] = wxBitmap(img);
}

// ---------------------------------------------------------------------------------------
// Painting

wxFont StatusWnd::Font(double factor) const
{
    int cellH = m_cell.cy;
    // A fraction of the cell's height, rounded down: 30 pixels with 0.28 give 8.4 and so 8 points.
    // Very low cells would come to 0 (3 * 0.2 = 0.6), which the lower bound turns into 1.
    const int pt = std::max(1, static_cast<int>(cellH * factor));
    return wxFont(wxFontInfo(pt).Family(wxFONTFAMILY_DEFAULT).Bold());
}

// All label fonts depend on the cell's height alone, so they are made together when it changes and
// kept otherwise. A character height of -1 means not measured yet; CharHeight fills it in when
// first asked.
const wxFont& StatusWnd::LabelFont(int which)
{
    if (m_fonts.cellH != m_cell.cy)
    {
        m_fonts.cellH = m_cell.cy;
        const double factors[fontCount] = {0.4, 0.28, 0.24, 0.2};
        for (int i = 0; i < fontCount; ++i)
        {
            m_fonts.font[i] = Font(factors[i]);
            m_fonts.charH[i] = -1;
        }
    }
    return m_fonts.font[which];
}

void StatusWnd::UseFont(wxDC& dc, int which)
{
    // Setting a font makes the paint context a new font object: only a change is made.
    const wxFont& f = LabelFont(which);
    // The DC is recognised by its address, and a later DC can turn up at the same one. For that
    // reason OnDraw and DrawBack set m_dcFont to -1 when they begin, and so must any code that
    // calls SetFont on the DC directly.
    if (m_dcFont != which || m_dcFontOf != &dc)
    {
        dc.SetFont(f);
        m_dcFont = which;
        m_dcFontOf = &dc;
    }
}

// The height is measured once per cell height. Measuring selects the font in the DC but a kept
// value does not, so a caller about to draw or measure text still has to call UseFont.
int StatusWnd::CharHeight(wxDC& dc, int which)
{
    if (m_fonts.charH[which] < 0)
    {
        UseFont(dc, which);
        m_fonts.charH[which] = dc.GetCharHeight();
    }
    return m_fonts.charH[which];
}

void StatusWnd::DrawPlaced(wxDC& dc, PlacedText& t)
{
    if (!InUpdate(t.box))
        return;
    UseFont(dc, t.font);
    // Straight to the graphics context where there is one: the context's DrawText also
    // measures the text for a bounding box nobody reads, and shapes it anew every time.
    // Here the text is drawn as the context draws it (a layout of the font's description
    // and the text, its top left at the point, in the text colour), from a layout shaped
    // at the first paint: later paints only bring it up to date with the context.
    wxGraphicsContext* gc = m_renderAll ? nullptr : dc.GetGraphicsContext();
    // Just a single line on a transparent ground takes the short way with a kept layout. Empty
    // text, text with a line break, a solid text background and off-screen drawing go through the
    // DC.
    if (gc != nullptr && dc.GetBackgroundMode() == wxBRUSHSTYLE_TRANSPARENT && !t.text.empty() &&
        t.text.find('\n') == wxString::npos)
    {
        // The text is blended over what is already there; the mode found here is put back once the
        // text is drawn, so the shapes that follow are not affected.
        const wxCompositionMode mode = gc->GetCompositionMode();
        gc->SetCompositionMode(wxCOMPOSITION_OVER);
        auto* cr = static_cast<cairo_t*>(gc->GetNativeContext());
        const wxFont& font = LabelFont(t.font);
        if (cr != nullptr && font.IsOk() && font.GetNativeFontInfo() != nullptr &&
            !font.GetUnderlined() && !font.GetStrikethrough())
        {
            PangoContext* context = TextContextFor(cr);
            // The font's size follows the cell's height, so a layout shaped for another height is
            // made anew. The text itself needs no test, since a changed text comes in a new
            // PlacedText without a layout.
            if (t.shaped == nullptr || t.shapedCellH != m_fonts.cellH)
            {
                const wxCharBuffer utf8 = t.text.utf8_str();
                PangoLayout* layout = pango_layout_new(context);
                pango_layout_set_font_description(layout, font.GetNativeFontInfo()->description);
                pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.length()));
                // The deleter gives back the one reference that pango_layout_new returned; copies
                // of the PlacedText share the layout.
                t.shaped.reset(layout, [](PangoLayout* l) { g_object_unref(l); });
                t.shapedCellH = m_fonts.cellH;
            }
            const wxColour fg = dc.GetTextForeground();
            cairo_set_source_rgba(cr, fg.Red() / 255.0, fg.Green() / 255.0, fg.Blue() / 255.0, fg.Alpha() / 255.0);
            cairo_move_to(cr, t.box.x, t.box.y);
            pango_cairo_show_layout(cr, t.shaped.get());
        }
        else
            gc->DrawText(t.text, t.box.x, t.box.y);
        gc->SetCompositionMode(mode);
    }
    else
        dc.DrawText(t.text, t.box.x, t.box.y);
}

// Returns the one text context kept in m_text, which goes on owning it. It is updated just when
// the merged font options or the scale differ from those of the last update, so that the layouts
// kept in PlacedText stay valid from paint to paint.
PangoContext* StatusWnd::TextContextFor(cairo_t* cr)
{
    // What a layout made for this paint context would be made with: the surface's font
    // options merged with the context's, and its transformation without the shift. The
    // text library's own update marks the context changed even when nothing is, which
    // would reshape every kept layout on every paint.
    std::shared_ptr<cairo_font_options_t> options(cairo_font_options_create(), &cairo_font_options_destroy);
    cairo_surface_get_font_options(cairo_get_target(cr), options.get());
    {
        cairo_font_options_t* own = cairo_font_options_create();
        cairo_get_font_options(cr, own);
        // The context's own settings are merged second, so where both are set they win over the
        // surface's.
        cairo_font_options_merge(options.get(), own);
        cairo_font_options_destroy(own);
    }
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const double matrix[4] = {m.xx, m.yx, m.xy, m.yy};
    if (m_text.context == nullptr || !cairo_font_options_equal(options.get(), m_text.options.get()) ||
        !std::equal(matrix, matrix + 4, m_text.matrix))
    {
        if (m_text.context == nullptr)
            m_text.context.reset(pango_font_map_create_context(pango_cairo_font_map_get_default()),
                                 [](PangoContext* c) { g_object_unref(c); });
        pango_cairo_update_context(cr, m_text.context.get());
        m_text.options = options;
        std::copy(matrix, matrix + 4, m_text.matrix);
    }
    return m_text.context.get();
}

// Whether a rectangle needs drawing, in three situations: while the kept copy is drawn its clip
// decides, off screen or outside a paint everything counts, and in a paint event the window's
// update region decides. A partial overlap is enough.
bool StatusWnd::InUpdate(const wxRect& r) const
{
    if (m_back.drawing)
        return m_back.clip == nullptr || m_back.clip->Contains(r) != wxOutRegion;
    if (m_renderAll || m_paintDC == nullptr)
        return true;
    return GetUpdateRegion().Contains(r) != wxOutRegion;
}

void StatusWnd::PaintBackground(wxDC& dc)
{
    // The view paints all of itself: what the toolkit leaves below a paint is not always
    // the window's background (with a window manager and without, parts right of a short
    // street were left black).
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    // Starts below the strip, which has painted its own ground by now; a window no higher than the
    // strip has nothing to fill.
    const int top = HighBookMark();
    if (w < 1 || h <= top)
        return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(0, top, w, h - top);
}

void StatusWnd::RenderTo(wxDC& dc)
{
    // The flag makes InUpdate accept everything and turns off the kept copy, the kept text layouts
    // and the cell pictures, so the DC need not belong to the screen. It has to be cleared again,
    // or window paints would lose all of these too.
    m_renderAll = true;
    OnDraw(dc);
    m_renderAll = false;
}

void StatusWnd::OnDraw(wxDC& dc)
{
    // Set for the length of the paint: PaintLiftIn and DrawBookMark tell by it whether they may
    // draw now or must invalidate. Each way out of this function clears it, since the DC is gone
    // afterwards.
    m_paintDC = &dc;
    m_dcFont = -1;
    if (InUpdate(wxRect(0, 0, GetClientSize().GetWidth(), m_hBookMark + 2)))
        DrawBookMarkOn(dc);
    m_dcFont = -1;  // the strip has its own font
    CPunct* punct = CurPunct();
    if (!m_ready || punct == nullptr)
    {
        PaintBackground(dc);
        if (m_noFit && punct != nullptr)
            DrawNoFit(dc);
        m_paintDC = nullptr;
        return;
    }
    // A colour set now was not the one the window was erased with: drawn in place.
    const bool newColour = punct->FonGrp != 0xFFFFFF && SetBackgroundColour(ColourOf(punct->FonGrp));
    PaintBackground(dc);
    // False means nothing was drawn from the copy, and the view is drawn in place below.
    if (!newColour && PaintFromBack(dc))
    {
        m_paintDC = nullptr;
        return;
    }
    dc.SetPen(wxPen(*wxBLACK, 2));
    if (punct->GetTypViewLift() == CPunctB::viewProviders)
        DrawProviders(dc);
    else
        DrawStreets(dc);
    // The first paint after a layout goes this way, because PaintFromBack declines while m_bCalc
    // is set. That paint measures and places the titles and labels, and clearing the flag lets the
    // following paints use the copy.
    m_streets.m_bCalc = false;
    m_providers.m_bCalc = false;
    m_paintDC = nullptr;
}

// A hash of what the copy's look depends on; a different value makes PaintFromBack drop the copy.
// Cell states are left out, as DecideCells follows them one by one. Anything new that DrawStreets
// reads, apart from layout and cells, has to be mixed in here.
uint64_t StatusWnd::BackKey(cairo_t* cr) const
{
    // Everything the streets' drawing takes beside the layout and the cells.
    uint64_t k = 1469598103934665603ull;
    auto mix = [&k](uint64_t v) { k = (k ^ v) * 1099511628211ull; };
    mix(m_layoutGen);
    // Width in the upper half, height in the lower; the cast to 32 bits first keeps a negative
    // height from spilling into the width.
    mix(static_cast<uint64_t>(m_cell.cx) << 32 | static_cast<uint32_t>(m_cell.cy));
    mix(views::ColourTo(GetBackgroundColour()));
    // DoColour changes a street's Fon with a mere Refresh and no new layout, so without the
    // colours in the key the old ones would stay in the copy.
    for (const auto& st : m_streets.Streets())
        mix(st.street != nullptr ? st.street->Fon : 0);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_surface_get_font_options(cairo_get_target(cr), options);
    mix(cairo_font_options_hash(options));
    cairo_get_font_options(cr, options);
    mix(cairo_font_options_hash(options));
    cairo_font_options_destroy(options);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The scale is compared in steps of 1/4096, 1.5 giving 6144. The shift is left out because the
    // copy is drawn without it.
    for (double v : {m.xx, m.yx, m.xy, m.yy})
        mix(static_cast<uint64_t>(static_cast<int64_t>(v * 4096)));
    return k;
}

// Redraws the part of the copy inside the clip, background first and streets over it. It runs the
// same DrawStreets as a paint in place; m_back.drawing makes InUpdate test this clip and makes
// PaintCellIn show the looks already decided.
void StatusWnd::DrawBack(cairo_t* like, const wxGraphicsContext& likeGc, const wxRegion& clip)
{
    cairo_t* c = cairo_create(m_back.surface.get());
    {
        // The paint context's text settings and scale; the copy's pixels are the window's.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_get_font_options(like, options);
        cairo_set_font_options(c, options);
        cairo_font_options_destroy(options);
        cairo_matrix_t m;
        cairo_get_matrix(like, &m);
        m.x0 = 0;
        m.y0 = 0;
        cairo_set_matrix(c, &m);
        // The rectangles are added after the matrix is set, so the region is taken in the window's
        // logical units and scaled like the drawing.
        for (wxRegionIterator it(clip); it; ++it)
        {
            const wxRect r = it.GetRect();
            cairo_rectangle(c, r.x, r.y, r.width, r.height);
        }
        cairo_clip(c);
        // What the streets are drawn over: the view's background.
        const wxColour bg = GetBackgroundColour();
        cairo_set_source_rgb(c, bg.Red() / 255.0, bg.Green() / 255.0, bg.Blue() / 255.0);
        cairo_paint(c);
    }
    {
        // The block ends the wxGCDC, and with it its context, before the cairo context is
        // destroyed and the surface flushed. The font memory is reset on both sides because it
        // would otherwise speak of another DC.
        wxGCDC gdc(ContextLike(c, likeGc));
        m_back.clip = &clip;
        m_back.drawing = true;
        m_dcFont = -1;
        gdc.SetPen(wxPen(*wxBLACK, 2));
        DrawStreets(gdc);
        m_back.drawing = false;
        m_back.clip = nullptr;
        m_dcFont = -1;
    }
    cairo_destroy(c);
    cairo_surface_flush(m_back.surface.get());
}

void StatusWnd::BackInk()
{
    // The blocks with their outlines, and the texts with room for glyphs reaching past
    // their measured boxes: outside them the copy holds the background only, which the
    // toolkit has already given the window.
    constexpr int s_InkMargin = 8;
    m_back.ink = wxRect();
    auto add = [this](const wxRect& r) { m_back.ink = m_back.ink.IsEmpty() ? r : m_back.ink.Union(r); };
    // Streets without lifts are not drawn and add nothing. The 2 pixels cover the outline, whose
    // pen is 2 wide and reaches outside the rectangle, the same margin as in DrawStreets.
    for (const auto& st : m_streets.Streets())
        if (st.lifts != 0)
            add(RectOf(st.rect).Inflate(2));
    for (const PlacedText& t : m_streetTitles)
        if (!t.box.IsEmpty())
            add(wxRect(t.box).Inflate(s_InkMargin));
    for (const auto& [home, lines] : m_labelText)
        for (const PlacedText& t : lines)
            add(wxRect(t.box).Inflate(s_InkMargin));
}

// Brings the copy up to date for the region being painted and then copies it to the window. It
// returns false before anything has been drawn, so the caller can draw in place instead. The order
// matters: the key check resets what is known of the copy, DecideCells compares against that, and
// just then is the region to redraw known.
bool StatusWnd::PaintFromBack(wxDC& dc)
{
    // The street view on the screen, once its labels are placed; other views and pictures
    // of the view are drawn in place.
    CPunct* punct = CurPunct();
    // The last test asks for the closing entry of m_streetFirst: without it the index does not
    // match the streets, and cell numbers would be wrong.
    if (m_renderAll || punct == nullptr || punct != m_cellPunct || punct->GetTypViewLift() == CPunctB::viewProviders ||
        m_streets.m_bCalc || m_streetFirst.size() != m_streets.Streets().size() + 1)
        return false;
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    auto* cr = gc != nullptr ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    cairo_surface_t* target = cr != nullptr ? cairo_get_target(cr) : nullptr;
    if (target == nullptr || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_XLIB)
        return false;
    const wxSize size = GetClientSize();
    if (size.x < 1 || size.y < 1 || size.x > 16384 || size.y > 16384)
        return false;
    if (!SizeBack(target, size))
        return false;
    // Nothing of the copy holds when what the streets look like may have changed. It is
    // made up where the paints need it, taking its background from the paint's surface,
    // which holds it in the region being painted.
    const uint64_t key = BackKey(cr);
    if (key != m_back.key || m_back.shows.size() != m_cells.size())
    {
        m_back.key = key;
        m_back.valid.Clear();
        LiftPaint none;
        // CellPicture takes -1 as the lowest picture number, for a cell without one; -2 lies below
        // that and marks a cell whose place in the copy is unknown, so that it counts as changed.
        none.pic = -2;
        m_back.shows.assign(m_cells.size(), none);
        BackInk();
    }
    const wxRegion& update = GetUpdateRegion();
    // To be redrawn is what the paint needs and the copy lacks, plus the changed cells within it.
    // With a valid copy and one changed lift that is a single cell, even when the whole window is
    // painted.
    wxRegion redraw(update);
    redraw.Subtract(m_back.valid);

    const std::vector<int> changed = DecideCells(update);
    constexpr size_t s_ManyChanged = 256;
    // With more than 256 changed cells the whole region is redrawn rather than a region pieced
    // together from so many rectangles.
    if (changed.size() > s_ManyChanged)
        redraw = update;
    else
    {
        wxRegion cells;
        for (int n : changed)
            cells.Union(RectOf(m_cells[static_cast<size_t>(n)].rect));
        cells.Intersect(update);
        redraw.Union(cells);
    }
    if (!redraw.IsEmpty())
    {
        DrawBack(cr, *gc, redraw);
        // All of the update region may be marked valid: its missing part was just redrawn and the
        // rest was valid before.
        m_back.valid.Union(update);
        // A changed cell only partly in the region painted is drawn whole the next time.
        for (int n : changed)
            if (update.Contains(RectOf(m_cells[static_cast<size_t>(n)].rect)) != wxInRegion)
                m_back.shows[static_cast<size_t>(n)].pic = -2;
    }

    CopyBack(cr, update, size);
    return true;
}

// Makes sure there is a copy of the right size and kind. False means the surface could not be
// made; the view is then drawn in place, and the next paint tries again because no surface is
// kept.
bool StatusWnd::SizeBack(cairo_surface_t* target, const wxSize& size)
{
    // The copy is made anew, empty, when the window's size or the screen's content changed.
    if (!(m_back.surface == nullptr || m_back.size != size ||
          cairo_surface_get_content(m_back.surface.get()) != cairo_surface_get_content(target)))
        return true;
    m_back.surface.reset();
    cairo_surface_t* s = cairo_surface_create_similar(target, cairo_surface_get_content(target), size.x, size.y);
    if (s == nullptr || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
    {
        if (s != nullptr)
            cairo_surface_destroy(s);
        return false;
    }
    m_back.surface.reset(s);
    m_back.size = size;
    // The new surface is empty, so the old key must not match it: the next comparison with BackKey
    // then clears the valid region and the remembered looks.
    m_back.key = 0;
    return true;
}

// Decides the look of each cell the region touches, stores it in the cell, and returns the numbers
// of those that look different in the copy.
std::vector<int> StatusWnd::DecideCells(const wxRegion& update)
{
    // The cells in the region being painted are decided (those of the streets it touches,
    // as when drawing in place); those whose pictures changed are drawn again in the copy.
    const wxRect box = update.GetBox();
    // When the region is a single rectangle, plain rectangle arithmetic replaces a region query
    // for each cell. An empty region has an empty box, which intersects nothing.
    bool oneRect = true;
    {
        wxRegionIterator it(update);
        if (it)
            ++it;
        oneRect = !it;
    }
    auto inUpdate = [&](const wxRect& r) { return oneRect ? box.Intersects(r) : update.Contains(r) != wxOutRegion; };
    const CLiftWarn* warn = CModelHost::Get().LiftWarn();
    std::vector<int> changed;
    const auto& streets = m_streets.Streets();
    for (size_t i = 0; i < streets.size(); ++i)
    {
        if (streets[i].lifts == 0 || !inUpdate(RectOf(streets[i].rect).Inflate(2)))
            continue;
        for (int n = m_streetFirst[i]; n < m_streetFirst[i + 1]; ++n)
        {
            CellSlot& c = m_cells[static_cast<size_t>(n)];
            const wxRect r = RectOf(c.rect);
            if (c.lift == nullptr || r.width < 1 || r.height < 1 || !inUpdate(r))
                continue;
            c.paint = views::DecideLift(views::MarksOf(*c.lift, warn, c.lift == m_curLift));
            // The flash is spent once it is decided, since the cell's paint now carries the cyan
            // to the copy. Left set, it would be decided again at the next paint.
            if (c.paint.fill == LiftPaint::fillCyan)
                c.lift->m_focusFlash = false;
            // Compared with what the copy shows and not with the cell's former look: ReSetIcon may
            // already have stored the new look in the cell, which would then seem unchanged while
            // the copy still holds the old one.
            if (!(m_back.shows[static_cast<size_t>(n)] == c.paint))
                changed.push_back(n);
        }
    }
    return changed;
}

void StatusWnd::CopyBack(cairo_t* cr, const wxRegion& update, const wxSize& size)
{
    // The region being painted below the bookmarks, copied where it is not background.
    // Only what the copy holds up to date is copied: the toolkit may let a paint draw
    // beyond the region it reports, and there the copy may hold nothing yet (black).
    const int top = HighBookMark();
    wxRegion copy(update);
    copy.Intersect(m_back.valid);
    // The drawn area is cut to below the strip, so the bookmarks painted just before are not
    // overwritten.
    copy.Intersect(m_back.ink.Intersect(wxRect(0, top, size.x, size.y - top)));
    if (!copy.IsEmpty())
    {
        cairo_save(cr);
        cairo_set_source_surface(cr, m_back.surface.get(), 0, 0);
        for (wxRegionIterator it(copy); it; ++it)
            cairo_rectangle(cr, it.GetX(), it.GetY(), it.GetW(), it.GetH());
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

void StatusWnd::DrawProviders(wxDC& dc)
{
    CPunct* punct = CurPunct();
    UseFont(dc, font40);
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // When the cells belong to another punct's layout, the provider blocks and titles are drawn
    // without lifts.
    const bool cells = punct == m_cellPunct;
    for (const auto& [key, p] : m_providers.Providers())
    {
        const wxRect r = RectOf(p->m_rect);
        if (!InUpdate(wxRect(r).Inflate(2)))
            continue;
        wxColour fill = GetBackgroundColour();
        // A block of kind provCLB turns light red when the lift found by its SubNet, UM and Slot
        // has a slot object and reports a slot fault. In all other cases it keeps the view's
        // background.
        if (p->kind == Provider::provCLB)
            if (CLift* slot = punct->FindLift(p->SubNet, p->UM, p->Slot, 32))
                if (slot->m_pSlot != nullptr && slot->SlotFault())
                    fill = wxColour(255, 128, 128);
        dc.SetPen(wxPen(*wxBLACK, 2));
        dc.SetBrush(wxBrush(fill));
        dc.DrawRoundedRectangle(r, 6);
        const wxString title = wxString(p->Title().c_str());
        UseFont(dc, font40);
        const int ch = CharHeight(dc, font40);
        // Centred on the title's rectangle: from top 10 to bottom 40 with letters 20 high, the
        // text starts at 10 + 15 - 10 = 15.
        dc.DrawText(title, p->m_rectTitle.left,
                    p->m_rectTitle.top + (p->m_rectTitle.bottom - p->m_rectTitle.top) / 2 - ch / 2);
        // Only the cells in the region being painted are decided and drawn.
        if (!cells)
            continue;
        for (size_t i = 0; i < p->lifts.size() && i < p->m_rectLifts.size(); ++i)
        {
            const wxRect cell = RectOf(p->m_rectLifts[i]);
            // Called without refresh: this runs inside a paint, and an invalidation here would
            // bring the next paint, and so on without end.
            if (cell.width >= 1 && cell.height >= 1 && InUpdate(cell))
                PaintLiftIn(static_cast<CLift*>(p->lifts[i]), cell, false);
        }
    }
}

// Draws streets, labels and cells either to the window or, through DrawBack, into the copy. While
// m_bCalc is set the streets outside the update region are walked too, because their titles and
// labels must be placed now for later paints and for BackInk.
void StatusWnd::DrawStreets(wxDC& dc)
{
    // Titles and labels are measured and placed when the layout was made (the first paint
    // after it); later paints draw what lies in the region being painted.
    const bool calc = m_streets.m_bCalc;
    const auto& streets = m_streets.Streets();
    if (calc || m_streetTitles.size() != streets.size())
    {
        m_streetTitles.assign(streets.size(), PlacedText());
        if (calc)
            m_labelText.clear();
    }
    const bool cells = CurPunct() == m_cellPunct && m_streetFirst.size() == streets.size() + 1;
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    for (size_t i = 0; i < streets.size(); ++i)
    {
        const auto& s = streets[i];
        if (s.lifts == 0)
            continue;
        const wxRect r = RectOf(s.rect);
        if (!calc && !InUpdate(wxRect(r).Inflate(2)))
            continue;
        // A street passed over above does no harm to the count, because each street starts from
        // its own entry and not from where the last one ended.
        int cell = cells ? m_streetFirst[i] : 0;
        const unsigned fon = s.street->Fon;
        dc.SetPen(wxPen(*wxBLACK, 2));
        dc.SetBrush(wxBrush(fon == 0xFFFFFF ? GetBackgroundColour() : ColourOf(fon)));
        dc.DrawRoundedRectangle(r, 6);
        PlacedText& title = m_streetTitles[i];
        // A fresh entry has an empty box and is measured here. The box is made at least 1 by 1
        // below, so that even an empty title is not measured again at each paint.
        if (title.font != font40 || title.box.IsEmpty())
        {
            title.text = wxString(s.shortName.c_str());
            title.font = font40;
            const int ch = CharHeight(dc, font40);
            UseFont(dc, font40);
            title.box = wxRect(s.rectTitle.left, s.rectTitle.top + (s.rectTitle.bottom - s.rectTitle.top) / 2 - ch / 2,
                               std::max(1, dc.GetTextExtent(title.text).GetWidth()), std::max(1, ch));
        }
        DrawPlaced(dc, title);
        for (const auto& hc : s.homes)
        {
            if (hc.lifts.empty())
                continue;
            DrawHouseLabel(dc, static_cast<CHome*>(hc.home), hc.rect, calc);
            // Only the cells in the region being painted are decided and drawn.
            if (!cells)
            {
                // The cell number moves on past lifts that are not drawn, here and at the end of
                // the loop below; otherwise the following lifts would be painted with their
                // neighbours' looks.
                cell += static_cast<int>(hc.lifts.size());
                continue;
            }
            for (const auto& lc : hc.lifts)
            {
                const wxRect r = RectOf(lc.rect);
                if (r.width >= 1 && r.height >= 1 && InUpdate(r))
                    PaintCellIn(dc, cell, r);
                ++cell;
            }
        }
    }
    UseFont(dc, font28);
}

// Null until a paint has placed the label of that house.
const views::HouseLabel* StatusWnd::Label(const CHome* home) const
{
    auto it = m_labels.find(home);
    return it == m_labels.end() ? nullptr : &it->second;
}

void StatusWnd::DrawHouseLabel(wxDC& dc, CHome* home, const CRect& rc, bool calc)
{
    auto it = m_labelText.find(home);
    std::vector<PlacedText>& lines = calc || it == m_labelText.end() ? PlaceHouseLabel(dc, home, rc, calc) : it->second;
    for (PlacedText& t : lines)
        DrawPlaced(dc, t);
}

// Works in two steps. When calc is set, the house's short name is split into one to three lines
// that suit the width, with a callback measuring text in the fonts tried; then each line gets its
// font and box. Without calc the split kept in m_labels is used again and just the boxes are
// renewed.
std::vector<StatusWnd::PlacedText>& StatusWnd::PlaceHouseLabel(wxDC& dc, CHome* home, const CRect& rc, bool calc)
{
    const int lw = rc.right - rc.left;
    views::HouseLabel& lab = m_labels[home];
    if (calc)
    {
        const CTreeOrder* names = CViewHost::Get().TreeOrder();
        const DBString shortName = (names != nullptr ? names : &m_ownNames)->ShortName(home);
        auto measure = [&](views::typFont f, const DBString& t) {
            int which = font28;
            switch (f)
            {
            case views::fontF40: which = font40; break;
            case views::fontF24: which = font24; break;
            case views::fontF20: which = font20; break;
            default: break;
            }
            UseFont(dc, which);
            return dc.GetTextExtent(wxString(t.c_str())).GetWidth();
        };
        lab = views::CalcHouseLabel(shortName, lw, LabelFont(font24).GetPointSize(), measure);
    }
    std::vector<PlacedText>& lines = m_labelText[home];
    lines.clear();
    int font = font28;
    // The x counts for left-aligned lines alone. A right-aligned line ends at the right edge, so
    // one wider than the rectangle runs out on the left, away from the house's cells.
    auto place = [&](const DBString& t, int x, int y, bool rightAligned) {
        PlacedText p;
        p.text = wxString(t.c_str());
        p.font = font;
        UseFont(dc, font);
        const int w = dc.GetTextExtent(p.text).GetWidth();
        p.box = wxRect(rightAligned ? rc.right - w : x, y, std::max(1, w), std::max(1, CharHeight(dc, font)));
        lines.push_back(p);
    };
    if (lab.line2.empty())
    {
        // A name on one line gets the bigger font up to three characters: "12A" is drawn in
        // font40, "12/3" already in font28.
        font = lab.line1.size() < 4 ? font40 : font28;
        const int ch = CharHeight(dc, font);
        place(lab.line1, 0, rc.top + (rc.bottom - rc.top) / 2 - ch / 2, true);
    }
    else if (lab.line3.empty())
    {
        font = lab.wrap3 ? font24 : font28;
        const int ch = CharHeight(dc, font);
        place(lab.line1, 0, rc.top, true);
        // The last line stands right like the others unless it is a wrapped remainder, which
        // starts at the left edge. The three-line case does the same with wrap3.
        place(lab.line2, rc.left, rc.bottom - ch, !lab.wrap2);
    }
    else
    {
        font = lab.font20 ? font20 : font24;
        const int ch = CharHeight(dc, font);
        place(lab.line1, 0, rc.top, true);
        place(lab.line2, 0, rc.top + (rc.bottom - rc.top) / 2 - ch / 2, true);
        place(lab.line3, rc.left, rc.bottom - ch, !lab.wrap3);
    }
    return lines;
}

// The look decided last, from the cell or, for a lift without one, from m_drawn; a lift never
// decided yields a default LiftPaint.
views::LiftPaint StatusWnd::DrawnPaint(const CLift* lift) const
{
    const int i = CellIndex(lift);
    if (i >= 0)
        return m_cells[static_cast<size_t>(i)].paint;
    auto it = m_drawn.find(lift);
    return it == m_drawn.end() ? LiftPaint() : it->second;
}

// When there is anything to tell, four fixed lines come first: the heading, the advice, a blank,
// and the number of calls or the notice that there are none. The calls follow, one line each.
// NoFitRows counts on exactly four, so a line added here must be added there too.
std::vector<wxString> StatusWnd::NoFitLines() const
{
    std::vector<wxString> lines;
    CPunct* punct = CurPunct();
    if (m_ready || !m_noFit || punct == nullptr)
        return lines;
    int lifts = 0;
    std::vector<const CLift*> calling;
    punct->ForLifts([&](CLift* l) {
        ++lifts;
        if (l->ShowsCall())
        {
            calling.push_back(l);
            // A call the view was not told of came before it looked: its time is the lift's
            // state's, and it has no place among the news.
            m_callSeen.try_emplace(l, views::CallStamp{l->m_TimeSost.GetTime(), 0});
        }
        else if (!m_callSeen.empty())
            m_callSeen.erase(l);
        return false;
    });
    DBString head;
    head.Format(_S_(36201).c_str(), punct->m_Name.c_str(), lifts);
    lines.emplace_back(head.c_str());
    lines.emplace_back(_S_(36202).c_str());
    lines.emplace_back();
    // The scroll position belongs to one punct; on another one the list starts at the top.
    if (m_callRoom != punct)
        m_callFirst = 0;
    m_callRoom = punct;
    if (calling.empty())
    {
        lines.emplace_back(_S_(36204).c_str());
        return lines;
    }
    DBString calls;
    calls.Format(_S_(36203).c_str(), static_cast<int>(calling.size()));
    lines.emplace_back(calls.c_str());
    // The newest call on top by the calls' own times: the list is cut to the window's lines,
    // and a call placed by its address among fifty others would only be counted, not seen.
    const auto stamp = [this](const CLift* l) { return m_callSeen[l]; };
    for (const CLift* l : views::KeepNewestFirst(calling, stamp))
        lines.emplace_back((l->Adr() + l->NetAddr()).c_str());
    return lines;
}

// try_emplace keeps the first stamp for as long as the call lasts, and the end of the call erases
// it, so the next call counts as new. The running number orders calls whose times are equal.
void StatusWnd::NoteCall(const CLift* lift)
{
    if (!lift->ShowsCall())
        m_callSeen.erase(lift);
    else if (auto [it, fresh] = m_callSeen.try_emplace(lift); fresh)
        // The call is news now: a call told by its icon alone leaves the lift's state time
        // as it was, which may be hours old.
        it->second = views::CallStamp{DBTime::CurDateTime().GetTime(), ++m_callSeq};
}

// The lifts of the room do not fit: instead of an empty window the dispatcher reads why and
// what to do, and which lifts call, so that no call goes unseen.
std::vector<wxString> StatusWnd::NoFitRows(wxDC& dc) const
{
    // Besides building the rows this sets the DC's font, which DrawNoFit goes on to draw and space
    // with, and it corrects m_callFirst and m_callPage, although the method is const.
    std::vector<wxString> out;
    const std::vector<wxString> lines = NoFitLines();
    if (lines.empty())
        return out;
    const wxSize client = GetClientSize();
    const int margin = FromDIP(8);
    dc.SetFont(GetFont());
    const int step = dc.GetCharHeight() + FromDIP(2);
    // Rows that fit between the margins. With a client height of 400, a strip of 22, margins of 8
    // and a step of 18, (400 - 22 - 16) / 18 gives 20. The bounds keep at least one row and rule
    // out a division by zero.
    const int room = std::max(1, (client.y - HighBookMark() - 2 * margin) / std::max(1, step));
    // Each line broken to the window's width (English text ran past the edge at 1024
    // pixels), each row remembering the line it came from.
    const int width = std::max(1, client.x - 2 * margin);
    const auto measure = [&dc](const DBString& t) { return dc.GetTextExtent(wxString(t.c_str())).GetWidth(); };
    const auto wrap = [&](const wxString& line) {
        std::vector<wxString> rows;
        for (const DBString& row : views::WrapText(DBString(line.ToStdWstring()), width, measure))
            rows.emplace_back(row.c_str());
        return rows;
    };
    // What the room is and what to do stay on top; the calls below them scroll.
    const size_t head = std::min<size_t>(4, lines.size());
    std::vector<std::pair<wxString, size_t>> rows;
    for (size_t i = 0; i < head; ++i)
        for (const wxString& row : wrap(lines[i]))
            rows.emplace_back(row, i);
    if (static_cast<int>(rows.size()) >= room && rows.size() + (lines.size() - head) > static_cast<size_t>(room))
    {
        // Not even the head fits: the lines that do not are counted in the last row.
        for (size_t r = 0; r + 1 < static_cast<size_t>(room); ++r)
            out.push_back(rows[r].first);
        DBString more;
        // The row at room - 1 is the first one not shown, and its line number is the count of
        // lines shown whole. With room for 3 rows, a first line broken in two and 6 lines in all,
        // two rows appear and the last reports 6 - 1 = 5.
        more.Format(_S_(36205).c_str(), static_cast<int>(lines.size() - rows[static_cast<size_t>(room) - 1].second));
        out.emplace_back(more.c_str());
        return out;
    }
    for (const auto& r : rows)
        out.push_back(r.first);
    std::vector<std::vector<wxString>> calls;
    std::vector<int> heights;
    for (size_t i = head; i < lines.size(); ++i)
    {
        calls.push_back(wrap(lines[i]));
        heights.push_back(static_cast<int>(calls.back().size()));
    }
    const views::ListPage page = views::PageList(heights, room - static_cast<int>(rows.size()), m_callFirst);
    // ScrollCalls may have moved the position past the end; the value that comes back from the
    // paging is kept, so the next key or wheel step starts from what is really shown. The page
    // size is at least 1, or the page keys would stand still.
    m_callFirst = page.first;
    m_callPage = std::max<size_t>(1, page.count);
    const wxString hint = wxString(L" ") + _S_(36207).c_str();
    if (page.above)
    {
        DBString more;
        more.Format(_S_(36206).c_str(), static_cast<int>(page.first));
        // The hint on scrolling appears once: on the lower row if calls follow below, otherwise on
        // this one.
        out.push_back(wxString(more.c_str()) + (page.below ? wxString() : hint));
    }
    for (size_t i = page.first; i < page.first + page.count; ++i)
        out.insert(out.end(), calls[i].begin(), calls[i].end());
    if (page.below)
    {
        DBString more;
        // With 20 calls, the page starting at 5 and holding 8, this row reports 20 - 5 - 8 = 7;
        // the upper one reports 5.
        more.Format(_S_(36205).c_str(), static_cast<int>(calls.size() - page.first - page.count));
        out.push_back(wxString(more.c_str()) + hint);
    }
    return out;
}

void StatusWnd::ScrollCalls(long calls)
{
    // Counted in signed numbers, so that scrolling up past the start gives a negative value and
    // ends at 0 instead of wrapping round to a huge one.
    const long first = static_cast<long>(m_callFirst) + calls;
    // Kept within the list when it is next laid out.
    m_callFirst = first < 0 ? 0 : static_cast<size_t>(first);
    Refresh(false);
}

void StatusWnd::DrawNoFit(wxDC& dc)
{
    const std::vector<wxString> rows = NoFitRows(dc);
    if (rows.empty())
        return;
    const int margin = FromDIP(8);
    // Readable on whatever colour the room's background was given.
    const wxColour back = GetBackgroundColour();
    // Perceived brightness from 0 to 255. Pure green gives 149 and gets black text, pure red gives
    // 76 and gets white.
    const int light = (back.Red() * 299 + back.Green() * 587 + back.Blue() * 114) / 1000;
    dc.SetTextForeground(light < 128 ? *wxWHITE : *wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const int step = dc.GetCharHeight() + FromDIP(2);
    int y = HighBookMark() + margin;
    for (const wxString& row : rows)
    {
        dc.DrawText(row, margin, y);
        y += step;
    }
}

void StatusWnd::ReSetIcon(CLift* lift, bool refresh)
{
    // Noted before any of the returns below, so a call is stamped when it comes even if its lift
    // belongs to another punct or has no cell at the moment.
    if (lift != nullptr)
        NoteCall(lift);
    // A lift's call shows in the list of the window that could not place the icons.
    if (lift != nullptr && !m_ready && m_noFit && lift->PunctZ() == CurPunct())
    {
        if (refresh)
            Refresh(false);
        return;
    }
    if (lift == nullptr || !m_ready)
        return;
    // Empty for a lift without a cell in the current layout; such a lift ends here, and its look
    // is decided once it has a cell.
    const wxRect r = RectOf(RectLift(lift));
    if (r.width < 1 || r.height < 1)
        return;
    PaintLiftIn(lift, r, refresh);
}

// Decides the look and keeps it, then draws it if a paint is running and invalidates the cell if
// not.
void StatusWnd::PaintLiftIn(CLift* lift, const wxRect& r, bool refresh)
{
    const CLiftWarn* warn = CModelHost::Get().LiftWarn();
    const LiftPaint paint = views::DecideLift(views::MarksOf(*lift, warn, lift == m_curLift));
    KeepPaint(lift, paint);
    if (m_paintDC != nullptr)
    {
        if (InUpdate(r))
        {
            DrawLiftAt(*m_paintDC, lift, r, paint);
            // Cleared just when the cell was really drawn. Outside a paint the flag has to survive
            // until the paint that the invalidation brings, or the flash would never be seen.
            if (paint.fill == LiftPaint::fillCyan)
                lift->m_focusFlash = false;
        }
        if (refresh)
            RefreshRect(r, true);
    }
    else
    {
        // Painting outside a paint event does not last on every display; the cell is
        // painted by the paint that the invalidation brings.
        RefreshRect(r, true);
    }
}

void StatusWnd::PaintCellIn(wxDC& dc, int cell, const wxRect& r)
{
    CellSlot& c = m_cells[static_cast<size_t>(cell)];
    // While the copy is drawn nothing is decided: DecideCells has done that for this region
    // already. What was drawn is recorded, and that record is what the next DecideCells compares
    // with.
    if (m_back.drawing)
    {
        // The kept view shows what the cell showed when it was decided last.
        DrawLiftAt(dc, c.lift, r, c.paint);
        m_back.shows[static_cast<size_t>(cell)] = c.paint;
        return;
    }
    if (c.lift == nullptr)
        return;
    c.paint = views::DecideLift(views::MarksOf(*c.lift, CModelHost::Get().LiftWarn(), c.lift == m_curLift));
    if (m_paintDC != nullptr && InUpdate(r))
    {
        DrawLiftAt(*m_paintDC, c.lift, r, c.paint);
        if (c.paint.fill == LiftPaint::fillCyan)
            c.lift->m_focusFlash = false;
    }
}

void StatusWnd::DrawLiftAt(wxDC& dc, CLift* /*lift*/, const wxRect& r, const LiftPaint& p)
{
    // On screen a cell is a copy of its kind's picture, made once with the same drawing on
    // a surface of the screen's own kind; off screen (pictures of the view) it is drawn.
    cairo_t* cr = nullptr;
    if (!m_renderAll)
        if (wxGraphicsContext* gc = dc.GetGraphicsContext())
            cr = static_cast<cairo_t*>(gc->GetNativeContext());
    cairo_surface_t* pic = cr != nullptr ? CellPicture(*dc.GetGraphicsContext(), cr, r.width, r.height, p) : nullptr;
    if (pic == nullptr)
    {
        DrawCell(dc, r, p);
        return;
    }
    cairo_save(cr);
    // The cell inside the picture begins s_CellMargin from its corner, so the source is shifted
    // back by as much to bring it onto r.
    cairo_set_source_surface(cr, pic, r.x - s_CellMargin, r.y - s_CellMargin);
    // One less each way, as DrawCell fills just w - 1 by h - 1 pixels; copying more would bring in
    // the picture's margin.
    cairo_rectangle(cr, r.x, r.y, r.width - 1, r.height - 1);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Returns the kept picture of a cell with this size and look, making it at first need. The surface
// stays owned by m_cellPics and dies when that is cleared, so the caller must use it at once and
// not hold on to it. Null tells DrawLiftAt to draw the cell directly.
cairo_surface_t* StatusWnd::CellPicture(const wxGraphicsContext& like, cairo_t* cr, int w, int h, const LiftPaint& p)
{
    if (w < 2 || h < 2 || w > 4096 || h > 4096 || p.pic < -1 || p.pic >= 255)
        return nullptr;
    cairo_surface_t* target = cairo_get_target(cr);
    // Only where the screen is drawn on by the X server: a picture made there is what the
    // drawing would give in place.
    if (target == nullptr || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_XLIB)
        return nullptr;
    // Packs size and look into one number. Adding 1 turns the -1 of a cell without a picture into
    // 0, and since pictures from 255 up were refused above, the sum fits its 8 bits below the
    // invert bit: picture 4 adds 5 << 29.
    const uint64_t key = static_cast<uint64_t>(w) | static_cast<uint64_t>(h) << 12 |
                         static_cast<uint64_t>(p.fill & 7) << 24 | static_cast<uint64_t>(p.frame & 3) << 27 |
                         static_cast<uint64_t>(p.pic + 1) << 29 | static_cast<uint64_t>(p.invert) << 37;
    auto it = m_cellPics.find(key);
    if (it != m_cellPics.end())
        return it->second.get();
    // The kinds a room shows are few; a view whose cells keep changing size starts over.
    if (m_cellPics.size() >= 1024)
        m_cellPics.clear();
    cairo_surface_t* s = cairo_surface_create_similar(target, CAIRO_CONTENT_COLOR, w + 2 * s_CellMargin,
                                                      h + 2 * s_CellMargin);
    if (s == nullptr || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
    {
        if (s != nullptr)
            cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_t* c = cairo_create(s);
    {
        wxGCDC gdc(ContextLike(c, like));
        DrawCell(gdc, wxRect(s_CellMargin, s_CellMargin, w, h), p, c);
    }
    cairo_destroy(c);
    cairo_surface_flush(s);
    return m_cellPics.emplace(key, SurfacePtr(s, &cairo_surface_destroy)).first->second.get();
}

// Lays the cell up in order: grey ground, frame lines, the state's colour inside the frame, the
// icon on top. It serves both ways of drawing; cr is given when a cell picture is being made and
// is null when the DC is drawn on directly.
void StatusWnd::DrawCell(wxDC& dc, const wxRect& r, const LiftPaint& p, cairo_t* cr)
{
    const int x = r.x, y = r.y, w = r.width, h = r.height;
    const wxColour grey192(192, 192, 192);
    dc.SetPen(wxPen(grey192, 1));
    dc.SetBrush(wxBrush(grey192));
    dc.DrawRectangle(x, y, w - 1, h - 1);

    // The cell's visible edge lies at w - 2 and h - 2: in a 20 by 20 cell at the origin the lines
    // run at 18. The two lines share the lower left and upper right corners, where the one drawn
    // second, the upper left, wins.
    const wxPoint lowerRight[3] = {{x, y + h - 2}, {x + w - 2, y + h - 2}, {x + w - 2, y}};
    const wxPoint upperLeft[3] = {{x, y + h - 2}, {x, y}, {x + w - 2, y}};
    if (p.frame == LiftPaint::frameDotted)
    {
        dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
        dc.DrawLines(3, lowerRight);
        dc.DrawLines(3, upperLeft);
    }
    else
    {
        const bool sunken = p.frame == LiftPaint::frameSunken;
        dc.SetPen(wxPen(sunken ? *wxWHITE : *wxBLACK, 1));
        dc.DrawLines(3, lowerRight);
        dc.SetPen(wxPen(sunken ? *wxBLACK : *wxWHITE, 1));
        dc.DrawLines(3, upperLeft);
    }

    const wxRect inner(x + 1, y + 1, w - 2, h - 2);
    wxColour fill;
    switch (p.fill)
    {
    case LiftPaint::fillGrey: fill = wxColour(128, 128, 128); break;
    case LiftPaint::fillCyan: fill = wxColour(128, 255, 255); break;
    case LiftPaint::fillBlue: fill = wxColour(64, 64, 128); break;
    case LiftPaint::fillGreen: fill = wxColour(12, 243, 122); break;
    default: break;
    }
    // A fill outside the cases above leaves the colour unset, and the grey ground stays.
    if (fill.IsOk())
    {
        dc.SetPen(wxPen(fill, 1));
        dc.SetBrush(wxBrush(fill));
        dc.DrawRectangle(inner);
    }
    if (p.pic >= 0 && p.pic < static_cast<int>(m_pics.size()))
    {
        // An inverted picture is opaque and contains its own ground, so it is drawn without
        // transparency; a plain one lets the cell's fill show through.
        const wxBitmap& bmp = p.invert ? Inverted(p.pic) : Picture(p.pic);
        if (cr != nullptr)
        {
            // What the screen's paint context does with a picture.
            const wxColour fg = dc.GetTextForeground(), bg = dc.GetTextBackground();
            cairo_save(cr);
            bmp.Draw(cr, x + m_offX, y + m_offY, !p.invert, &fg, &bg);
            cairo_restore(cr);
        }
        else
            dc.DrawBitmap(bmp, x + m_offX, y + m_offY, !p.invert);
    }
}

// Empty when the lift is null, the layout is not ready, the punct has changed since it was made,
// or the lift has no cell. Callers take an empty rectangle for "not shown here".
CRect StatusWnd::RectLift(CLift* lift) const
{
    if (lift == nullptr || !m_ready || CurPunct() != m_cellPunct)
        return CRect();
    const int i = CellIndex(lift);
    return i < 0 ? CRect() : m_cells[static_cast<size_t>(i)].rect;
}

void StatusWnd::RefreshLift(CLift* lift)
{
    const CRect r = RectLift(lift);
    if (r.right - r.left > 0 && r.bottom - r.top > 0)
    {
        ReSetIcon(lift, true);
    }
}

void StatusWnd::Blik()
{
    if (!m_ready)
        return;
    CLiftWarn* warn = CModelHost::Get().LiftWarn();
    if (warn == nullptr)
        return;
    // The map may hold lifts that have no cell in this view; their rectangle is empty and they are
    // passed over.
    for (auto& [id, lift] : warn->m_Map)
    {
        const CRect r = RectLift(lift);
        if (r.right > r.left && r.bottom > r.top)
            ReSetIcon(lift, true);
    }
}

// ---------------------------------------------------------------------------------------
// Bookmark strip

void StatusWnd::DrawBookMark(bool refresh)
{
    if (m_paintDC != nullptr)
        DrawBookMarkOn(*m_paintDC);
    CTeam* t = Team();
    // Within a paint the strip is drawn at once, and invalidated as well just on request. Outside
    // a paint nothing can be drawn, so it is invalidated in any case.
    if ((refresh || m_paintDC == nullptr) && t != nullptr && t->m_Child.size() > 1)
        RefreshRect(wxRect(0, 0, GetClientSize().GetWidth(), m_hBookMark + 2), true);
}

void StatusWnd::DrawBookMarkOn(wxDC& dc)
{
    CTeam* t = Team();
    if (t == nullptr || t->m_Child.size() <= 1)
        return;
    const int n = static_cast<int>(t->m_Child.size());
    const int W = GetClientSize().GetWidth();
    // One strip height is kept back for the slanted end of the last bookmark. With a width of 820,
    // a strip of 20 and 4 bookmarks each is 200 wide, and the last runs from 600 to 600 + 200 + 20
    // = 820.
    const int bw = (W - m_hBookMark) / n;
    const int hb = m_hBookMark;
    const CLiftWarn* warn = CModelHost::Get().LiftWarn();
    dc.SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_DEFAULT).Bold()));
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The strip's own background first, so the slanted ends stand on the window colour.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(0, 0, W, hb + 2);
    CPunct* cur = t->CurPult();
    auto draw = [&](int i, bool current) {
        CPunct* p = t->Punct(static_cast<size_t>(i));
        const int x = i * bw;
        const views::typBookState st = views::BookMarkState(warn, p);
        wxColour fill = GetBackgroundColour();
        // Any alarm state paints the bookmark red. Without one, a punct that shows new errors
        // keeps the window's colour, and one that does not is light grey when current and dark
        // grey otherwise.
        if (st != views::bookNone)
            fill = wxColour(255, 0, 0);
        else if (!p->ShowNewError())
            fill = current ? wxColour(192, 192, 192) : wxColour(128, 128, 128);
        dc.SetTextBackground(fill);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(fill));
        if (current)
        {
            const wxPoint poly[5] = {{x, hb}, {x + hb, 0}, {x + bw, 0}, {x + bw + hb, hb}, {x + bw + hb, hb + 1}};
            dc.DrawPolygon(5, poly, 0, 0, wxODDEVEN_RULE);
        }
        else
        {
            const wxPoint poly[4] = {{x, hb}, {x + hb, 0}, {x + bw, 0}, {x + bw + hb, hb}};
            dc.DrawPolygon(4, poly, 0, 0, wxODDEVEN_RULE);
        }
        if (st == views::bookFault)
        {
            dc.SetBrush(wxBrush(*wxWHITE, wxBRUSHSTYLE_CROSSDIAG_HATCH));
            const wxPoint poly[4] = {{x, hb}, {x + hb, 0}, {x + bw, 0}, {x + bw + hb, hb}};
            dc.DrawPolygon(4, poly, 0, 0, wxODDEVEN_RULE);
        }
        // The name stands on the plain fill, not across the hatch, so that it can be read;
        // the outline is drawn over it.
        dc.SetBackgroundMode(st == views::bookFault ? wxBRUSHSTYLE_SOLID : wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawText(wxString(p->m_Name.c_str()), x + hb, 0);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetPen(wxPen(current ? *wxBLACK : wxColour(192, 192, 192), 2));
        if (current)
        {
            const wxPoint line[4] = {{x, hb}, {x + hb, 0}, {x + bw, 0}, {x + bw + hb, hb}};
            dc.DrawLines(4, line);
        }
        else
        {
            const wxPoint line[5] = {{x, hb}, {x + hb, 0}, {x + bw, 0}, {x + bw + hb, hb}, {x, hb}};
            dc.DrawLines(5, line);
        }
    };
    // Neighbouring bookmarks overlap by their slants. The current one is left out of the loop and
    // drawn last, so that it lies whole on top of both neighbours.
    int curIndex = -1;
    for (int i = 0; i < n; ++i)
    {
        if (t->Punct(static_cast<size_t>(i)) == cur)
        {
            curIndex = i;
            continue;
        }
        draw(i, false);
    }
    if (curIndex >= 0)
        draw(curIndex, true);
}

// ---------------------------------------------------------------------------------------
// Title and redraw

void StatusWnd::SetTitle()
{
    CTeam* t = Team();
    if (t == nullptr)
        return;
    const DBString title = DBString(L"Zandor - ") + t->TitlePanel(_S_(33194));
    CViewHost::Get().SetFrameTitle(wxString(title.c_str()));
}

void StatusWnd::ReDraw()
{
    wxBusyCursor busy;
    if (CPunct* p = CurPunct())
        m_providers.Create(p);
    ReInsertDoc(true);
}

void StatusWnd::OnSize(wxSizeEvent& /*event*/)
{
    ReInsertDoc(true);
}

// ---------------------------------------------------------------------------------------
// Interaction

bool StatusWnd::InTitle(CPoint p) const
{
    CTeam* t = Team();
    return t != nullptr && t->m_Child.size() > 1 && 0 < p.y && p.y < m_hBookMark;
}

// Gives two answers: hit tells whether a bookmark lies under the point, the return value whether
// the current punct was changed. A click on the bookmark already current sets hit and returns
// false, which the right button needs to offer the menu there.
bool StatusWnd::SelBookMark(CPoint p, bool& hit)
{
    hit = false;
    CTeam* t = Team();
    if (t == nullptr || t->m_Child.size() <= 1)
        return false;
    const int i = views::BookMarkHit(p.x, p.y, GetClientSize().GetWidth(), static_cast<int>(t->m_Child.size()));
    if (i < 0)
        return false;
    hit = true;
    CPunct* p2 = t->Punct(static_cast<size_t>(i));
    if (p2 == t->CurPult())
        return false;
    t->SetCurPult(p2);
    ReDraw();
    return true;
}

// Takes client coordinates and asks the layout that is on show; null while no layout stands.
CLift* StatusWnd::FindLift(const wxPoint& p)
{
    CPunct* punct = CurPunct();
    if (punct == nullptr || !m_ready)
        return nullptr;
    const CPoint pt{p.x, p.y};
    if (punct->GetTypViewLift() == CPunctB::viewProviders)
        return static_cast<CLift*>(m_providers.FindToolTipLift(pt, nullptr));
    return static_cast<CLift*>(m_streets.FindToolTipLift(pt, nullptr));
}

void StatusWnd::ChooseLift(CLift* lift)
{
    CLift* old = m_curLift;
    // Set before the old lift is refreshed: the look depends on whether the lift equals m_curLift,
    // so the old one would otherwise be painted as still chosen. The lift must not be null, as
    // SetCurLift checks.
    m_curLift = lift;
    if (old != nullptr && old != lift)
        RefreshLift(old);
    CTeam* t = Team();
    if (t != nullptr && lift->PunctZ() != t->CurPult())
    {
        // A lift of another punct has no cell here yet. The switch and the new layout come first,
        // so that the refresh below finds one.
        t->SetCurPult(lift->PunctZ());
        ReDraw();
    }
    lift->m_focusFlash = true;
    RefreshLift(lift);
    if (t != nullptr)
        t->SetCurLift(lift);
    CViewHost::Get().BlinkFocus();
    SetTitle();
}

void StatusWnd::SetCurLift(CLift* lift)
{
    if (lift == nullptr || !m_ready)
        return;
    ChooseLift(lift);
}

void StatusWnd::OnMouseEvent(wxMouseEvent& event)
{
    if (event.Leaving())
    {
        // Onto the tooltip the pointer is still over the view; anywhere else it is gone.
        if (m_toolTip == nullptr || !m_toolTip->GetRect().Contains(event.GetPosition()))
            ForgetPointer();
        return;
    }
    if (event.GetEventType() == wxEVT_MOUSEWHEEL && !m_ready && m_noFit)
    {
        // A notch moves the list of calls by as many as the toolkit scrolls lines.
        const int notches = event.GetWheelRotation() / std::max(1, event.GetWheelDelta());
        // Turning the wheel up moves towards the start of the list: one notch down at 3 lines a
        // notch gives notches = -1 and moves 3 calls on.
        ScrollCalls(-static_cast<long>(notches) * std::max(1, event.GetLinesPerAction()));
        return;
    }
    if (event.Moving() || event.Dragging())
        TavrOpenMenus::PointerMoved();
    m_lastMouse = event.GetPosition();
    m_lastMouseTime = Now();
}

void StatusWnd::ForgetPointer()
{
    ClearToolTip();
    // An x below 1 keeps OnToolTip quiet until the mouse moves over the view again. Forgetting the
    // last item as well lets the same node show its tooltip anew.
    m_lastMouse = wxPoint(-1, -1);
    m_lastTipItem = nullptr;
}

void StatusWnd::OnKeyDown(wxKeyEvent& event)
{
    // The keys belong to the view just while the list of calls is on show; otherwise they pass on
    // to the default handling.
    if (m_ready || !m_noFit)
    {
        event.Skip();
        return;
    }
    const long page = static_cast<long>(m_callPage);
    switch (event.GetKeyCode())
    {
    case WXK_UP: ScrollCalls(-1); break;
    case WXK_DOWN: ScrollCalls(1); break;
    case WXK_PAGEUP: ScrollCalls(-page); break;
    case WXK_PAGEDOWN: ScrollCalls(page); break;
    case WXK_HOME: ScrollCalls(-static_cast<long>(m_callFirst)); break;
    // m_callSeen holds at least the calls listed, so this jumps past the end on purpose; the next
    // paint brings the position back to the last page.
    case WXK_END: ScrollCalls(static_cast<long>(m_callSeen.size()) + 1); break;
    default: event.Skip(); break;
    }
}

void StatusWnd::OnLMouseDown(wxMouseEvent& event)
{
    ClearToolTip();
    // The list of calls of a room that does not fit answers the keys once clicked.
    if (!m_ready && m_noFit)
        SetFocus();
    const wxPoint p = event.GetPosition();
    if (CLift* lift = FindLift(p))
    {
        if (m_ready)
            SetCurLift(lift);
        return;
    }
    bool hit = false;
    SelBookMark(CPoint{p.x, p.y}, hit);
}

void StatusWnd::OnLMouseDblClk(wxMouseEvent& event)
{
    ClearToolTip();
    CLift* lift = FindLift(event.GetPosition());
    if (lift == nullptr)
        return;
    // In admin mode a double click opens the lift's editor, in work mode it dials the lift if
    // m_InsContr is not zero; in other modes it does nothing.
    const int mode = Mode();
    if (mode == views::s_ModeAdmin)
    {
        if (CViewHost::Get().EditLift(this, 1, lift) == 5100)
        {
            if (m_ready)
                SetCurLift(lift);
            CViewHost::Get().SetTreeLabel(lift, lift->AdrTree());
        }
    }
    else if (mode == views::s_ModeWork && lift->m_InsContr != 0)
        CViewHost::Get().DialDrivLift(lift);
}

void StatusWnd::OnRMouseDown(wxMouseEvent& event)
{
    ClearToolTip();
    const wxPoint p = event.GetPosition();
    const CPoint pt{p.x, p.y};
    CPunct* punct = CurPunct();
    if (punct == nullptr)
        return;
    const int mode = Mode();
    auto liftMenu = [&](CLift* lift) {
        if (m_ready)
            ChooseLift(lift);
        else
            m_curLift = lift;
        CViewHost::Get().PopupLiftMenu(this, lift, p, mode);
    };
    bool hit = false;
    if (punct->GetTypViewLift() == CPunctB::viewProviders)
    {
        if (CLift* lift = m_ready ? static_cast<CLift*>(m_providers.FindToolTipLift(pt, nullptr)) : nullptr)
        {
            liftMenu(lift);
            return;
        }
        // Off a lift no lift is chosen any more, so OnMenu finds none for the commands that need
        // one.
        m_curLift = nullptr;
        SelBookMark(pt, hit);
        if (!hit)
        {
            if (mode != views::s_ModeWork && m_providers.FindToolTipProviders(pt, nullptr) == nullptr)
                PopupSpec(views::PanelMenu(false), p);
            return;
        }
    }
    else
    {
        CNodeB* node = m_ready ? m_streets.FindToolTip(pt, nullptr) : nullptr;
        if (node != nullptr && node->TypNode() == CNodeB::nodeLift)
        {
            liftMenu(static_cast<CLift*>(node));
            return;
        }
        if (node != nullptr && node->TypNode() == CNodeB::nodeHome)
        {
            // The menu's command comes back through OnMenu with nothing but an id, so the house is
            // remembered here for it, as the street is further down.
            m_rHome = static_cast<CHome*>(node);
            PopupSpec(views::HouseMenu(m_rHome->Lat() != 0 || m_rHome->Long() != 0), p);
            return;
        }
        SelBookMark(pt, hit);
        if (!hit)
        {
            if (mode == views::s_ModeWork)
                return;
            m_rStreet = static_cast<CStreet*>(m_ready ? m_streets.FindStreet(pt) : nullptr);
            PopupSpec(m_rStreet != nullptr ? views::StreetMenu() : views::PanelMenu(true), p);
            return;
        }
    }
    // Reached just when a bookmark was hit. SelBookMark may have changed the current punct, so it
    // is asked for again and the menu describes the one now on show.
    CPunct* now = CurPunct();
    if (now == nullptr)
        return;
    PopupSpec(views::ViewMenu(now->GetTypViewLift(), now->TwoCol, CViewHost::Get().GroupsEnabled(),
                              now->ShowNewError(), CModelHost::Get().OptionN()),
              p);
}

void StatusWnd::PopupSpec(const views::MenuSpec& spec, wxPoint p)
{
    if (s_PopupHook)
    {
        s_PopupHook(this, spec, p);
        return;
    }
    wxMenu menu;
    AppendSpec(menu, spec);
    AssignMnemonics(&menu);
    CZandorPopup::Popup(this, menu, p);
}

// ---------------------------------------------------------------------------------------
// Tooltips

void StatusWnd::OnToolTip(wxTimerEvent& /*event*/)
{
    if (TipModalHook::Get().Modal())
    {
        ForgetPointer();
        return;
    }
    // The pointer must have rested for 1.001 seconds. The test on x also catches the place (-1,
    // -1) that ForgetPointer leaves behind.
    if (Now() - m_lastMouseTime < std::chrono::nanoseconds(1001000000) || m_lastMouse.x < 1)
        return;
    CPunct* punct = CurPunct();
    const CNodeB* item = nullptr;
    DBString text;
    if (punct != nullptr && m_ready)
    {
        const CPoint pt{m_lastMouse.x, m_lastMouse.y};
        if (punct->GetTypViewLift() == CPunctB::viewProviders)
        {
            if (CLift* lift = static_cast<CLift*>(m_providers.FindToolTipLift(pt, nullptr)))
            {
                item = lift;
                text = lift->AddrToolTip();
            }
        }
        else if (CNodeB* node = m_streets.FindToolTip(pt, nullptr))
        {
            if (node->TypNode() == CNodeB::nodeLift)
            {
                item = node;
                text = static_cast<CLift*>(node)->AddrToolTip();
            }
            else if (node->TypNode() == CNodeB::nodeHome)
            {
                item = node;
                text = static_cast<CHome*>(node)->StreetZ()->m_Name + L"," + node->m_Name;
            }
            else if (node->TypNode() == CNodeB::nodeStreet)
            {
                item = node;
                text = node->m_Name;
            }
        }
    }
    if (item != nullptr && item != m_lastTipItem)
    {
        ShowToolTip(wxString(text.c_str()), m_lastMouse);
        m_lastTipItem = item;
    }
    else
        m_lastTipItem = nullptr;
}

void StatusWnd::ShowToolTip(const wxString& text, const wxPoint& p)
{
    // One tooltip at a time: the old one goes first, since m_toolTip holds a single pointer and
    // the earlier window could no longer be reached through it.
    ClearToolTip();
    m_toolTip = new CToolTip(this, text, p);
    m_toolTip->Show();
}

void StatusWnd::ClearToolTip()
{
    if (m_toolTip != nullptr)
    {
        // Destroys the window, so this must not run from within one of the tooltip's own event
        // handlers; those go through CallAfter.
        m_toolTip->Destroy();
        m_toolTip = nullptr;
    }
}

wxBEGIN_EVENT_TABLE(CToolTip, wxWindow)
    EVT_TIMER(s_TipCloseId, CToolTip::OnAutoCloseTimer)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(TipStaticText, wxStaticText)
    EVT_RIGHT_DOWN(TipStaticText::OnMouseDown)
    EVT_LEFT_DOWN(TipStaticText::OnMouseDown)
wxEND_EVENT_TABLE()

CToolTip::CToolTip(wxWindow* parent, const wxString& text, const wxPoint& p)
    : wxWindow(parent, wxID_ANY, p, wxSize(400, 200), 0), m_timer(this, s_TipCloseId)
{
    SetBackgroundColour(wxColour(64, 64, 64));
    SetForegroundColour(wxColour(255, 255, 255));
    m_text = new TipStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0x20);
    m_text->SetForegroundColour(wxColour(255, 255, 255));
    // The size given to the constructor is provisional: window and label both shrink to the text,
    // and just then can TipPlace move the corner to suit the parent's client area.
    const wxSize ts = m_text->GetBestSize();
    m_text->SetSize(ts);
    SetSize(ts);
    int x = p.x, y = p.y;
    const wxSize ps = parent->GetClientSize();
    views::TipPlace(x, y, ts.GetWidth(), ts.GetHeight(), ps.GetWidth(), ps.GetHeight());
    Move(x, y);
    m_timer.StartOnce(5000);
    // The pointer leaving the tooltip for somewhere outside the view leaves the view too.
    auto left = [this](wxMouseEvent& event) {
        event.Skip();
        auto* from = static_cast<wxWindow*>(event.GetEventObject());
        auto* view = dynamic_cast<StatusWnd*>(GetParent());
        if (from == nullptr || view == nullptr)
            return;
        // The event's position is relative to the window that sent it, the tooltip or its label,
        // so it is brought to the view's coordinates by way of the screen.
        const wxPoint p = view->ScreenToClient(from->ClientToScreen(event.GetPosition()));
        // Put off until this handler has returned, because ForgetPointer destroys the tooltip
        // whose event is being handled.
        if (!wxRect(view->GetClientSize()).Contains(p))
            view->CallAfter([view] { view->ForgetPointer(); });
    };
    Bind(wxEVT_LEAVE_WINDOW, left);
    // The label covers the whole tooltip, so the pointer may leave from either window and both are
    // watched.
    m_text->Bind(wxEVT_LEAVE_WINDOW, left);
}

wxString CToolTip::Text() const
{
    return m_text != nullptr ? m_text->GetLabel() : wxString();
}

namespace {

// Closes the tooltip after the event that asked for it has been handled.
void CloseTipLater(wxWindow* tip)
{
    auto* view = dynamic_cast<StatusWnd*>(tip->GetParent());
    if (view == nullptr)
        return;
    view->CallAfter([view, tip]() {
        // By the time this runs the tooltip may have been closed or replaced; the comparison keeps
        // a newer one from being closed in its place.
        if (view->ToolTip() == tip)
            view->ClearToolTip();
    });
}

}  // namespace

void CToolTip::OnAutoCloseTimer(wxTimerEvent& /*event*/)
{
    CloseTipLater(this);
}

void TipStaticText::OnMouseDown(wxMouseEvent& /*event*/)
{
    CloseTipLater(GetParent());
}

// ---------------------------------------------------------------------------------------
// Commands

void StatusWnd::DoColour(int id)
{
    CPunct* punct = CurPunct();
    if (punct == nullptr)
        return;
    unsigned colour = 0;
    // 30201 colours the street clicked last, 30200 the punct and 30202 all streets of the punct.
    // The last two both open the colour choice on the punct's own colour.
    if (id == 30201)
    {
        if (m_rStreet == nullptr)
            return;
        colour = m_rStreet->Fon;
    }
    else
        colour = punct->FonGrp;
    if (!CViewHost::Get().ChooseColour(this, colour))
        return;
    // Exact black is refused, as titles and house labels are drawn in black and would vanish on
    // it. The mask leaves out the top byte; the darkest neighbour, such as 0x000001, is accepted.
    if ((colour & 0xFFFFFF) == 0)
    {
        TavrMessageBox(_W_(30236), wxS("Zandor"), wxOK | wxCENTRE, nullptr);
        return;
    }
    if (id == 30200)
    {
        punct->FonGrp = colour;
        punct->m_Modify = true;
        punct->XMLUpdateG();
    }
    else if (id == 30201)
    {
        m_rStreet->Fon = colour;
        m_rStreet->m_Modify = true;
        m_rStreet->XMLUpdateG();
    }
    else
        for (CNodeTreeB* s : punct->m_Child)
        {
            auto* st = static_cast<CStreet*>(s);
            st->Fon = colour;
            st->m_Modify = true;
            st->XMLUpdateG();
        }
    Refresh(true);
}

void StatusWnd::HouseMonitor()
{
    if (m_rHome == nullptr)
        return;
    for (size_t i = 0; i < m_rHome->m_Child.size(); ++i)
    {
        CLift* lift = m_rHome->Lift(i);
        if (lift->m_InsContr == 0)
            continue;
        // Half a second, if the host counts in milliseconds, would be a guess; what the code fixes
        // is that the wait stands before each start except that of child 0, and that lifts with
        // m_InsContr zero cause none.
        if (i != 0)
            CViewHost::Get().WaitBetweenStarts(500);
        CViewHost::Get().ViewDinamic(lift);
    }
}

void StatusWnd::ReDrawCommon()
{
    ReDraw();
}

void StatusWnd::OnMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    CPunct* punct = CurPunct();
    CViewHost& host = CViewHost::Get();
    // The first switch takes the commands for a punct, street or house, which need no chosen lift
    // and return when done. What is left falls through to the second switch, which works on
    // m_curLift.
    switch (id)
    {
    case 30001:
    case 30002:
    case 30003:
        if (punct == nullptr)
            return;
        // 30001 clears the two-column setting and 30002 sets it. The change to the provider view,
        // 30003, leaves it alone, so it still holds when the streets come back.
        if (id != 30003)
            punct->TwoCol = id == 30002;
        punct->SetTypViewLift(id == 30003 ? CPunctB::viewProviders : CPunctB::viewStreets);
        ReDrawCommon();
        return;
    case 29030:
        if (punct == nullptr)
            return;
        punct->SetTypViewLift(CPunctB::viewGroups);
        host.RebuildFrame(this);
        return;
    case 30004:
        if (punct != nullptr)
            punct->SetShowNewError();
        DrawBookMark(true);
        return;
    case 30005:
        if (punct != nullptr)
            punct->ClrShowNewError();
        DrawBookMark(true);
        return;
    case 30200:
    case 30201:
    case 30202:
        DoColour(id);
        return;
    case 30142:
        HouseMonitor();
        return;
    case 30140:
        if (m_rHome != nullptr)
            host.ShowOnMap(m_rHome->Lat(), m_rHome->Long());
        return;
    case 30158:
    case 30159:
    case 30160:
        TavrMessageBox(_W_(36008), wxMessageBoxCaptionStr, wxOK | wxCENTRE, nullptr);
        return;
    default:
        break;
    }
    CLift* lift = m_curLift;
    if (lift == nullptr)
        return;
    switch (id)
    {
    case 30185:
    case 30186:
        lift->MngSelect();
        break;
    case 30145:
        host.EditLift(this, 1, lift);
        break;
    case 30184:
        host.SelEvent(this, lift);
        break;
    case 30187:
        host.ViewDinamic(lift);
        break;
    // These ids are passed to the host unchanged. A new lift command must be listed here as well
    // as offered in the menu, or it ends in the default branch and does nothing.
    case 30150:
    case 30149:
    case 30148:
    case 30151:
    case 30182:
    case 30183:
    case 30153:
    case 30154:
    case 30156:
    case 30155:
    case 30157:
    case 30013:
    case 30024:
    case 30161:
    case 30152:
    case 30162:
    case 30188:  // the lift's parameters, offered in every lift menu, open as from the menu
        host.LiftCommand(this, lift, id);
        break;
    default:
        event.Skip();
        break;
    }
}
