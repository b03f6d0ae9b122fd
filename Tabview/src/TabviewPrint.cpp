#include "TabviewPrint.h"

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/graphics.h>
#include <wx/print.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

#include "TabviewProgress.h"
#include "TabviewText.h"

#include <wx/app.h>

#ifdef __WXGTK3__
#include <cairo.h>
#endif

void UnroundedTextMetrics(wxDC* dc)
{
#ifdef __WXGTK3__
    // Memory and window contexts are cairo contexts on an image surface, which hint font
    // metrics; a printer's context draws on a vector surface, which does not.
    wxGraphicsContext* gc = dc != nullptr ? dc->GetGraphicsContext() : nullptr;
    auto* cr = gc != nullptr ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    if (cr == nullptr)
        return;
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_get_font_options(cr, options);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
#else
    (void)dc;
#endif
}

wxString PagesProgressText(int pages)
{
    return wxString::Format(wxString::FromUTF8("Вёрстка страниц для просмотра: %d"), pages);
}

bool SheetOriginShift(double xx, double yx, double xy, double yy, double x0, double y0, int ppi, wxSize sheet,
                      wxPoint& shift)
{
    if (ppi <= 0 || sheet.x <= 0 || sheet.y <= 0)
        return false;
    // Points a unit of the context: nothing but that scale, the page upright or turned a
    // quarter either way (a landscape page), and a move within the margins a printer keeps
    // (a quarter of an inch is common, an inch is the most).
    const double unit = 72.0 / ppi;
    auto near = [](double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b)); };
    const bool upright = near(xx, unit) && near(yy, unit) && yx == 0.0 && xy == 0.0;
    const bool turned = xx == 0.0 && yy == 0.0 && ((near(xy, unit) && near(yx, -unit)) || (near(xy, -unit) && near(yx, unit)));
    if (!upright && !turned)
        return false;
    // Where the sheet's corner belongs on the device: the page, turned as the context turns
    // it, lies on the sheet from there, inside it.
    double cx = 0, cy = 0;
    for (const double px : {0.0, static_cast<double>(sheet.x)})
        for (const double py : {0.0, static_cast<double>(sheet.y)}) {
            cx = std::max(cx, -(xx * px + xy * py));
            cy = std::max(cy, -(yx * px + yy * py));
        }
    // How far the context's origin stands from there, in the context's own units (the
    // inverse of the turn, which is its transpose over the scale squared).
    const double dx = x0 - cx, dy = y0 - cy;
    if (std::abs(dx) > 72.0 || std::abs(dy) > 72.0)
        return false;
    const double ux = (xx * dx + yx * dy) / (unit * unit);
    const double uy = (xy * dx + yy * dy) / (unit * unit);
    shift = wxPoint(static_cast<int>(std::lround(ux)), static_cast<int>(std::lround(uy)));
    return shift != wxPoint(0, 0);
}

namespace {

// Puts the origin of a printer's context back at the sheet's corner, for the page at hand.
void OriginAtSheetCorner(wxDC* dc, int ppi, wxSize sheet)
{
#ifdef __WXGTK3__
    // A printer's context, or a graphics context drawing on cairo.
    void* native = dc != nullptr ? dc->GetImpl()->GetCairoContext() : nullptr;
    if (native == nullptr && dc != nullptr && dc->GetGraphicsContext() != nullptr)
        native = dc->GetGraphicsContext()->GetNativeContext();
    if (native == nullptr && dc != nullptr)
        native = dc->GetHandle();
    auto* cr = static_cast<cairo_t*>(native);
    if (cr == nullptr)
        return;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    wxPoint shift;
    if (SheetOriginShift(m.xx, m.yx, m.xy, m.yy, m.x0, m.y0, ppi, sheet, shift))
        dc->SetDeviceOrigin(-shift.x, -shift.y);
#else
    (void)dc;
    (void)ppi;
    (void)sheet;
#endif
}

} // namespace

void TabviewPrintout::OnPreparePrinting()
{
    // A year's table is laid out on its thousands of pages in some seconds: the pointer
    // tells that the viewer is at work, and for a preview a box how many pages there are so
    // far.
    wxBusyCursor busy;
    UnroundedTextMetrics(GetDC());
    m_Cancelled = false;
    wxRichTextBuffer* buffer = GetRichTextBuffer();
    // Measures taken on another context (the preview's, where this is the printer's) do not hold here.
    if (auto* text = dynamic_cast<TabviewText*>(buffer != nullptr ? buffer->GetRichTextCtrl() : nullptr))
        text->StartPaperLayout();
    if (!IsPreview() || buffer == nullptr || GetDC() == nullptr) {
        wxRichTextPrintout::OnPreparePrinting();
        return;
    }
    // The page's text area in the units the layout places the paragraphs in.
    wxRect text, header, footer;
    CalculateScaling(GetDC(), text, header, footer);
    const int top = text.y;
    const int height = std::max(1, text.height);
    const long total = static_cast<long>(buffer->GetChildCount());
    TabviewProgress progress(m_BoxParent, PagesProgressText(1));
    TabviewLayoutWatch watch(buffer, [&](long laid, int y) {
        // The box is asked now and then: a paragraph is laid out in a fraction of a millisecond.
        if (laid % 128 != 0)
            return true;
        return progress.Update(laid, total, PagesProgressText(std::max(0, y - top) / height + 1));
    });
    wxRichTextPrintout::OnPreparePrinting();
    m_Cancelled = watch.GivenUp();
}

bool TabviewPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!IsPreview() || dc == nullptr) {
        UnroundedTextMetrics(dc);
        // The desktop's printing sets each page's context up as the page comes.
        int ppi = 0, ppiY = 0;
        GetPPIPrinter(&ppi, &ppiY);
        int w = 0, h = 0;
        GetPageSizePixels(&w, &h);
        OriginAtSheetCorner(dc, ppi, wxSize(w, h));
        return wxRichTextPrintout::OnPrintPage(page);
    }
    // A preview's page is a small bitmap: glyphs drawn at its few pixels each take a whole
    // number of them, by script, and the columns of a row of Cyrillic labels would stand a
    // few pixels off those of a row of figures. The page is drawn at up to three times the size
    // and scaled down, as the printer's many pixels would show it. A page zoomed large has
    // pixels enough of its own: the factor shrinks so that the bitmap stays some 4000
    // pixels a side (a page at the largest zoom would otherwise take hundreds of megabytes).
    int w = 0, h = 0;
    dc->GetSize(&w, &h);
    if (w <= 0 || h <= 0)
        return false;
    const int k = std::clamp(4000 / std::max(w, h), 1, 3);
    wxBitmap large(w * k, h * k);
    bool drawn = false;
    {
        wxMemoryDC mem(large);
        mem.SetBackground(*wxWHITE_BRUSH);
        mem.Clear();
        SetDC(&mem);
        UnroundedTextMetrics(&mem);
        drawn = wxRichTextPrintout::OnPrintPage(page);
        SetDC(dc);
    }
    // In the device's own pixels: the layout of the page may have left its scale on the
    // context.
    dc->SetUserScale(1.0, 1.0);
    dc->SetLogicalOrigin(0, 0);
    dc->DrawBitmap(wxBitmap(large.ConvertToImage().Scale(w, h, wxIMAGE_QUALITY_HIGH)), 0, 0);
    return drawn;
}

void TabviewPrinting::SetLandscape(bool landscape)
{
    const wxPrintOrientation o = landscape ? wxLANDSCAPE : wxPORTRAIT;
    GetPrintData()->SetOrientation(o);
    GetPageSetupData()->GetPrintData().SetOrientation(o);
}

int FooterRoom(const wxRichTextHeaderFooterData& data)
{
    bool any = false;
    for (const wxRichTextOddEvenPage page : {wxRICHTEXT_PAGE_ODD, wxRICHTEXT_PAGE_EVEN})
        for (const wxRichTextPageLocation place : {wxRICHTEXT_PAGE_LEFT, wxRICHTEXT_PAGE_CENTRE, wxRICHTEXT_PAGE_RIGHT})
            any = any || !data.GetFooterText(page, place).empty();
    if (!any)
        return 0;
    // As the library measures it: a line of the footer's font on the screen, and the gap
    // above it; a millimetre more, for a printer's rounding of the font.
    wxScreenDC screen;
    screen.SetFont(data.GetFont().IsOk() ? data.GetFont() : *wxNORMAL_FONT);
    const int ppi = std::max(1, screen.GetPPI().y);
    return (screen.GetCharHeight() * 254 + ppi - 1) / ppi + data.GetFooterMargin() + 10;
}

wxRichTextPrintout* TabviewPrinting::CreatePrintout()
{
    // As the library makes its own: the header and footer, and the margins of the page
    // setup (millimetres there, tenths of them here).
    auto* p = new TabviewPrintout(GetTitle());
    p->SetBoxParent(GetParentWindow());
    p->SetHeaderFooterData(GetHeaderFooterData());
    // The library puts the footer (the page number) below the text, into the bottom margin,
    // where it stood a few points from the sheet's edge: the text leaves room for it, so that
    // the footer ends at the margin.
    const wxPageSetupDialogData* setup = GetPageSetupData();
    p->SetMargins(10 * setup->GetMarginTopLeft().y, 10 * setup->GetMarginBottomRight().y + FooterRoom(GetHeaderFooterData()),
                  10 * setup->GetMarginTopLeft().x, 10 * setup->GetMarginBottomRight().x);
    return p;
}

TabviewPrinting* TabviewPrinting::s_Live = nullptr;

TabviewPrinting::TabviewPrinting(const wxString& name, wxWindow* parent) : wxRichTextPrinting(name, parent)
{
    s_Live = this;
}

TabviewPrinting::~TabviewPrinting()
{
    if (s_Live == this)
        s_Live = nullptr;
}

bool TabviewPrinting::PreviewText(TabviewText& text)
{
    // What an earlier preview or print of a copy left goes first.
    SetRichTextBufferPreview(nullptr);
    SetRichTextBufferPrinting(nullptr);
    wxRichTextPrintout* preview = CreatePrintout();
    preview->SetRichTextBuffer(&text.GetBuffer());
    wxRichTextPrintout* print = CreatePrintout();
    print->SetRichTextBuffer(&text.GetBuffer());
    m_OnPaper = &text;
    text.OnPaper(true);
    const bool shown = DoPreview(preview, print);
    if (!shown)
        EndPaper();
    return shown;
}

bool TabviewPrinting::PrintText(TabviewText& text, bool showPrintDialog)
{
    SetRichTextBufferPrinting(nullptr);
    wxRichTextPrintout* print = CreatePrintout();
    print->SetRichTextBuffer(&text.GetBuffer());
    // A print started from the preview lays out the same text the preview shows.
    const bool own = m_OnPaper == nullptr;
    if (own) {
        m_OnPaper = &text;
        text.OnPaper(true);
    }
    const bool printed = DoPrint(print, showPrintDialog);
    if (own)
        EndPaper();
    return printed;
}

void TabviewPrinting::EndPaper()
{
    if (TabviewText* text = m_OnPaper.get())
        text->OnPaper(false);
    m_OnPaper = nullptr;
}

bool TabviewPrinting::DoPreview(wxRichTextPrintout* preview, wxRichTextPrintout* print)
{
    // As the library opens its preview, but for when the pages are laid out: the library lays
    // them out as the window first paints, and a year's table left it blank, with no count of
    // pages, for many seconds.
    wxPrintDialogData data(*GetPrintData());
    auto* pages = new wxPrintPreview(preview, print, &data);
    if (!pages->IsOk()) {
        delete pages;
        return false;
    }
    auto* frame = new wxPreviewFrame(pages, GetParentWindow(), GetTitle() + _(" Preview"), GetPreviewRect().GetPosition(),
                                     GetPreviewRect().GetSize());
    frame->Centre(wxBOTH);
    // The text is the window's again once the preview, and the printouts it owns, are gone.
    // (Not through this object: a viewer ending with its preview open has none left by then.)
    frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == frame)
            wxTheApp->CallAfter([] {
                if (s_Live != nullptr)
                    s_Live->EndPaper();
            });
    });
    frame->Initialize();
    pages->RenderPage(pages->GetCurrentPage());
    if (auto* own = dynamic_cast<TabviewPrintout*>(preview); own != nullptr && own->Cancelled()) {
        // As its close box closes it: the other windows are enabled again.
        frame->Close(true);
        return false;
    }
    frame->Show(true);
    return true;
}
