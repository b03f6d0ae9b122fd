#include "TabviewPrint.h"

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/utils.h>

#include <algorithm>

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

void TabviewPrintout::OnPreparePrinting()
{
    // A year's table is laid out on its thousands of pages in some seconds: the pointer
    // tells that the viewer is at work.
    wxBusyCursor busy;
    UnroundedTextMetrics(GetDC());
    wxRichTextPrintout::OnPreparePrinting();
}

bool TabviewPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!IsPreview() || dc == nullptr) {
        UnroundedTextMetrics(dc);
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

wxRichTextPrintout* TabviewPrinting::CreatePrintout()
{
    // As the library makes its own: the header and footer, and the margins of the page
    // setup (millimetres there, tenths of them here).
    auto* p = new TabviewPrintout(GetTitle());
    p->SetHeaderFooterData(GetHeaderFooterData());
    const wxPageSetupDialogData* setup = GetPageSetupData();
    p->SetMargins(10 * setup->GetMarginTopLeft().y, 10 * setup->GetMarginBottomRight().y,
                  10 * setup->GetMarginTopLeft().x, 10 * setup->GetMarginBottomRight().x);
    return p;
}
