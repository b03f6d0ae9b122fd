// The console's status view: the lifts of the current control room drawn as state
// pictures in the equal cells of the street or provider layout, with the strip of
// control-room bookmarks along the top. Listed lifts blink, the current lift is drawn
// sunken and flashes once when it is chosen. The group view derives from it.
//
// The main frame hosts one view and reaches it through these entry points (window thread):
//     ReSetIcon(lift, true)   a lift's state changed: its cell is redrawn
//     Blik()                  one blink step after CLiftWarn::Blik
//     DrawBookMark(true)      the bookmark colours changed
//     RefreshLift(lift)       the focus-blink timer's refresh of the current lift
//     ReInsertDoc(true)       the model changed: lay out again
//     ReDraw()                providers rebuilt and laid out again
//     SetCurLift(lift)        the tree or the frame chose a lift
// It asks the rest of the console through CViewHost (views/ViewHost.h).
#pragma once

#include "base/CRect.h"
#include "layout/ProviderLayout.h"
#include "layout/StreetLayout.h"
#include "layout/TreeOrder.h"
#include "views/ViewRules.h"

#include <cairo.h>
#include <pango/pango.h>
#include <wx/bitmap.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class CLift;
class CHome;
class CStreet;
class CPunct;
class CTeam;
class CToolTip;
class wxGraphicsContext;

class StatusWnd : public wxScrolledWindow
{
public:
    static int m_hBookMark;  // 18

    explicit StatusWnd(wxWindow* parent);
    ~StatusWnd() override;

    void OnDraw(wxDC& dc) override;
    // The theme's font and colours, asked of the toolkit once: every paint context takes
    // them from the window, and the toolkit's answer costs more than painting a cell.
    wxVisualAttributes GetDefaultAttributes() const override;
    virtual void ReInsertDoc(bool refresh);
    virtual void ReSetIcon(CLift* lift, bool refresh);
    virtual CRect RectLift(CLift* lift) const;
    virtual void SetTitle();
    virtual void ReDraw();

    bool CreateImage();
    // Picture `pic` of the list at the icon size, drawn now when no cell showed it yet.
    const wxBitmap& Picture(int pic);
    void RefreshLift(CLift* lift);
    void Blik();
    void DrawBookMark(bool refresh);
    // Height of the bookmark strip: 0 with one control room, else m_hBookMark + 2.
    static int HighBookMark();

    CLift* GetCurLift() const { return m_curLift; }
    void SetCurLift(CLift* lift);
    // The node (a control room, street, house or lift) is about to be deleted: the view
    // lets go of it and of every lift below it.
    virtual void ForgetNode(const TAVRCloud::CNodeB* node);
    CLift* FindLift(const wxPoint& p);
    bool InTitle(TAVRCloud::CPoint p) const;
    bool SelBookMark(TAVRCloud::CPoint p, bool& hit);
    void ShowToolTip(const wxString& text, const wxPoint& p);
    void ClearToolTip();
    CToolTip* ToolTip() const { return m_toolTip; }
    // The pointer left the view, or a modal window took it: the tooltip goes and none
    // shows until the pointer moves over the view again.
    void ForgetPointer();

    // ---- queries for the frame, tests and benchmarks
    bool IsReady() const { return m_ready; }
    // What the window says instead of the icons when the lifts of the room do not fit in it:
    // that they do not fit, what to do, and the lifts that call now, the newest call first
    // (empty when they fit).
    std::vector<wxString> NoFitLines() const;
    // The same as drawn on `dc`: broken to the window's width and cut to its height. The calls
    // that do not fit are counted in a row above and one below those shown, and the list
    // scrolls by calls (ScrollCalls, the wheel, the arrow and page keys, Home and End).
    std::vector<wxString> NoFitRows(wxDC& dc) const;
    // Moves that list by `calls` (negative: towards the newest), kept within it.
    void ScrollCalls(long calls);
    CSize CellSize() const { return m_cell; }
    CSize IconSize() const { return CSize(m_iconW, m_iconH); }
    wxPoint IconOffset() const { return wxPoint(m_offX, m_offY); }
    // What the cell of the lift shows after its last redraw (pic -1 and no fill when it was
    // never drawn). Set by every ReSetIcon, at once, before the screen is painted.
    views::LiftPaint DrawnPaint(const CLift* lift) const;
    // The picture id the cell shows, -1 for none.
    int DrawnPicture(const CLift* lift) const { return DrawnPaint(lift).pic; }
    // Paints the whole view into a context of the client's size (screenshots, benchmarks).
    void RenderTo(wxDC& dc);
    const CStreetLayout& Streets() const { return m_streets; }
    const AllProvider& Providers() const { return m_providers; }
    const views::HouseLabel* Label(const CHome* home) const;

    // Test hook: when set, context menus built by the views are handed to it instead of
    // popping up (the toolkit's pop-up menu blocks until a choice).
    using PopupHook = std::function<void(wxWindow* view, const views::MenuSpec& menu, wxPoint p)>;
    static PopupHook s_PopupHook;
    // Test hook of the tooltip clock.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static Clock s_Clock;

    // Event handlers (public so tests can feed events).
    void OnSize(wxSizeEvent& event);
    void OnRMouseDown(wxMouseEvent& event);
    void OnLMouseDown(wxMouseEvent& event);
    void OnLMouseDblClk(wxMouseEvent& event);
    void OnMouseEvent(wxMouseEvent& event);
    void OnToolTip(wxTimerEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);

protected:
    CTeam* Team() const;
    CPunct* CurPunct() const;
    int Mode() const;
    void PopupSpec(const views::MenuSpec& spec, wxPoint p);
    // Fills the view below the bookmark strip with its background colour.
    void PaintBackground(wxDC& dc);
    // The context painting is going to, or null outside painting.
    wxDC* PaintDC() const { return m_paintDC; }
    void DrawLiftAt(wxDC& dc, CLift* lift, const wxRect& r, const views::LiftPaint& paint);
    // Decides what the lift's cell `r` shows and paints it when that lies in the region
    // being painted (invalidating it first when `refresh`, or when not painting).
    void PaintLiftIn(CLift* lift, const wxRect& r, bool refresh);
    bool InUpdate(const wxRect& r) const;
    // Decides what the cell of the layout shows, keeps it and, when the cell lies in the
    // region being painted, paints it.
    void PaintCellIn(wxDC& dc, int cell, const wxRect& r);
    void ReDrawCommon();
    void ChooseLift(CLift* lift);
    void DoColour(int id);

    CStreet* m_rStreet = nullptr;
    CHome* m_rHome = nullptr;
    CLift* m_curLift = nullptr;
    int m_offX = 2, m_offY = 2;
    CToolTip* m_toolTip = nullptr;
    wxPoint m_lastMouse{-1, -1};
    std::chrono::steady_clock::time_point m_lastMouseTime;
    wxTimer m_tipTimer;
    const TAVRCloud::CNodeB* m_lastTipItem = nullptr;
    // The picture list at the cell's icon size, each drawn the first time a cell shows it:
    // a room of one lift has cells as large as the window, and drawing all of them there
    // cost more than the whole frame.
    std::vector<wxBitmap> m_pics;
    std::unordered_map<int, wxBitmap> m_picsInverted;      // slot pictures over the cell, inverted
    CSize m_cell;
    int m_iconW = 0, m_iconH = 0;
    bool m_ready = false;
    bool m_noFit = false;  // the room has lifts and the last layout could not place them
    // When each calling lift's call was first seen (any room's), and how much news of calls
    // came: the list of a room that does not fit is ordered by these.
    mutable std::unordered_map<const CLift*, views::CallStamp> m_callSeen;
    std::uint64_t m_callSeq = 0;
    // The first call that list shows, the calls a page of it shows, and whose list it is.
    mutable std::size_t m_callFirst = 0;
    mutable std::size_t m_callPage = 1;
    mutable const CPunct* m_callRoom = nullptr;
    // Keeps the lift's call stamp up to date with its state.
    void NoteCall(const CLift* lift);
    bool m_shift = false;
    bool m_ctrl = false;

    CStreetLayout m_streets;
    AllProvider m_providers;
    CTreeOrder m_ownNames;                                 // short names when the host has none
    std::unordered_map<const CHome*, views::HouseLabel> m_labels;
    // The cells of the laid-out room's lifts in layout order (street by street), with what
    // each showed when last decided; the lifts' places in it.
    struct CellSlot
    {
        CLift* lift = nullptr;  // null once the lift was deleted
        CRect rect;
        views::LiftPaint paint;
    };
    std::vector<CellSlot> m_cells;
    std::unordered_map<const CLift*, int> m_cellOf;
    std::vector<int> m_streetFirst;                        // first cell of each street, and the end
    const CPunct* m_cellPunct = nullptr;
    // What other lifts showed when last decided (the group view's, lifts of earlier layouts).
    std::unordered_map<const CLift*, views::LiftPaint> m_drawn;
    int CellIndex(const CLift* lift) const;
    void KeepPaint(const CLift* lift, const views::LiftPaint& paint);
    wxDC* m_paintDC = nullptr;
    bool m_renderAll = false;

    // A text at its place, measured once when the layout was made. On screen its shaped
    // lines are kept with it (made at the first paint), so a repaint only draws the glyphs.
    struct PlacedText
    {
        wxString text;
        wxRect box;     // where it is drawn and how far it reaches
        int font = 0;   // index into m_fonts
        std::shared_ptr<PangoLayout> shaped;
        int shapedCellH = -1;  // the cell height of the font it was shaped with
    };
    // The label fonts at the cell height they were made for, with their line heights.
    enum
    {
        font40 = 0,
        font28,
        font24,
        font20,
        fontCount
    };
    struct LabelFonts
    {
        int cellH = -1;
        wxFont font[fontCount];
        int charH[fontCount] = {-1, -1, -1, -1};
    };
    const wxFont& LabelFont(int which);
    // Sets a label font on the context unless it is the one set last.
    void UseFont(wxDC& dc, int which);
    int m_dcFont = -1;             // the label font set last on m_dcFontOf, -1 none known
    const wxDC* m_dcFontOf = nullptr;
    int CharHeight(wxDC& dc, int which);
    // The finished picture of a cell of w x h showing `paint`, drawn once per kind and size
    // on a surface like the one `cr` paints on, s_CellMargin pixels in from its edges; null
    // where it is not used (off screen). The last column and row stay the block's.
    static constexpr int s_CellMargin = 2;
    cairo_surface_t* CellPicture(const wxGraphicsContext& like, cairo_t* cr, int w, int h,
                                 const views::LiftPaint& paint);
    // The drawing of one cell; with `cr` (the picture of a kind being made) its lift
    // picture goes straight to cairo as the screen's paint context draws pictures.
    void DrawCell(wxDC& dc, const wxRect& r, const views::LiftPaint& paint, cairo_t* cr = nullptr);

private:
    void IndexCells();
    void DrawStreets(wxDC& dc);
    void DrawProviders(wxDC& dc);
    void DrawHouseLabel(wxDC& dc, CHome* home, const CRect& rect, bool calc);
    // Splits (when `calc`) and places the lines of a house label.
    std::vector<PlacedText>& PlaceHouseLabel(wxDC& dc, CHome* home, const CRect& rect, bool calc);
    void DrawPlaced(wxDC& dc, PlacedText& t);
    void DrawBookMarkOn(wxDC& dc);
    void DrawNoFit(wxDC& dc);
    wxFont Font(double factor) const;

    LabelFonts m_fonts;
    std::unordered_map<const CHome*, std::vector<PlacedText>> m_labelText;  // placed house labels
    std::vector<PlacedText> m_streetTitles;                               // by street index
    using SurfacePtr = std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>;
    std::unordered_map<uint64_t, SurfacePtr> m_cellPics;                  // finished cells by kind
    // The text context the kept layouts are shaped in, with the screen's font options and
    // transformation it was last brought up to date with: only a change of those
    // reshapes them.
    struct TextContext
    {
        std::shared_ptr<PangoContext> context;
        std::shared_ptr<cairo_font_options_t> options;
        double matrix[4] = {0, 0, 0, 0};
    };
    TextContext m_text;
    PangoContext* TextContextFor(cairo_t* cr);
    const wxBitmap& Inverted(int pic);
    void HouseMonitor();

    // The street view as the screen shows it, kept on the X server: a paint copies the
    // region being painted from it, after redrawing there (as a paint would draw them in
    // place) only the cells whose pictures changed. It is made again when what the streets
    // look like may have changed: the layout, the colours, the text settings.
    struct BackStore
    {
        SurfacePtr surface{nullptr, &cairo_surface_destroy};
        wxSize size;
        uint64_t key = 0;
        std::vector<views::LiftPaint> shows;  // what each cell shows there
        wxRegion valid;                       // where it holds what the screen shows
        wxRect ink;                           // where anything but the background is drawn
        const wxRegion* clip = nullptr;       // where it is being drawn
        bool drawing = false;
    };
    BackStore m_back;
    unsigned m_layoutGen = 0;  // counts layouts and deleted lifts
    bool PaintFromBack(wxDC& dc);
    // The steps of a paint from the copy: the copy sized to the window (false when it cannot
    // be made), the cells of the painted region decided (those whose pictures changed), and
    // the copy put on the screen where it holds the streets' ink.
    bool SizeBack(cairo_surface_t* target, const wxSize& size);
    std::vector<int> DecideCells(const wxRegion& update);
    void CopyBack(cairo_t* cr, const wxRegion& update, const wxSize& size);
    uint64_t BackKey(cairo_t* cr) const;
    void DrawBack(cairo_t* like, const wxGraphicsContext& likeGc, const wxRegion& clip);
    void BackInk();

    wxDECLARE_EVENT_TABLE();
};

// The self-closing tooltip of the status view.
class CToolTip : public wxWindow
{
public:
    CToolTip(wxWindow* parent, const wxString& text, const wxPoint& p);
    void OnAutoCloseTimer(wxTimerEvent& event);
    wxString Text() const;

private:
    wxTimer m_timer;
    wxStaticText* m_text = nullptr;
    wxDECLARE_EVENT_TABLE();
};

class TipStaticText : public wxStaticText
{
public:
    using wxStaticText::wxStaticText;
    void OnMouseDown(wxMouseEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};

namespace views {
// Colours of the model (red in the low byte) and rectangles (left, top, right, bottom).
wxColour ColourOf(unsigned colour);
unsigned ColourTo(const wxColour& c);
wxRect RectOf(const CRect& r);
}  // namespace views
