#include "TabviewPrint.h"

#include "TabviewLinesStyles.h"

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/graphics.h>
#include <wx/print.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include <wx/filename.h>
#include <wx/gtk/print.h>
#include "ui/MessageBox.h"
#include <wx/numformatter.h>
#include <wx/paper.h>

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include "TabviewProgress.h"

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

bool PagesAsked(const std::vector<std::pair<int, int>>& ranges, int pages, std::vector<int>& asked, int& beyond)
{
    asked.clear();
    beyond = 0;
    std::set<int> seen;
    for (auto [from, to] : ranges) {
        if (to < from)
            std::swap(from, to);
        for (int page = std::max(0, from) + 1; page <= to + 1; ++page) {
            if (page > pages) {
                beyond = page;
                asked.clear();
                return false;
            }
            if (seen.insert(page).second)
                asked.push_back(page);
        }
    }
    return true;
}

wxString PagesBeyondText(int beyond, int pages)
{
    return wxString::Format(wxString::FromUTF8("Печать не выполнена: страницы %d нет в документе, в нём страниц: %d."),
                            beyond, pages);
}

bool NeedsLandscape(int widest, int upright, int turned)
{
    return widest > upright && turned > upright;
}

void PageTextWidths(const wxPageSetupDialogData& setup, int& upright, int& turned)
{
    wxSize paper = setup.GetPaperSize();  // millimetres, upright
    if (paper.x <= 0 || paper.y <= 0)
        paper = wxSize(210, 297);
    const int margins = setup.GetMarginTopLeft().x + setup.GetMarginBottomRight().x;
    const double ppi = std::max(1, wxGetDisplayPPI().x);
    upright = static_cast<int>((std::min(paper.x, paper.y) - margins) / 25.4 * ppi);
    turned = static_cast<int>((std::max(paper.x, paper.y) - margins) / 25.4 * ppi);
}

wxString PrintProgressText(int done, int total)
{
    return wxString::Format(wxString::FromUTF8("Печать: страница %d из %d"), done, total);
}

wxString PagesProgressText(int pages)
{
    return wxString::Format(wxString::FromUTF8("Вёрстка страниц для просмотра: %d"), pages);
}

wxSize PaperTenths(wxSize mm)
{
    wxSize best(10 * mm.x, 10 * mm.y);
    int nearest = 16;  // within a millimetre and a half each way
    const bool turned = mm.x > mm.y;
    for (size_t k = 0; wxThePrintPaperDatabase != nullptr && k < wxThePrintPaperDatabase->GetCount(); ++k) {
        const wxSize size = wxThePrintPaperDatabase->Item(k)->GetSize();  // tenths, upright
        const wxSize page = turned == (size.x > size.y) ? size : wxSize(size.y, size.x);
        const int off = std::max(std::abs(page.x - 10 * mm.x), std::abs(page.y - 10 * mm.y));
        if (off < nearest) {
            nearest = off;
            best = page;
        }
    }
    return best;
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

void TabviewPagedPrintout::StartLayout()
{
    m_Cancelled = false;
    m_Printed.clear();
}

void TabviewPagedPrintout::LaidOut()
{
    if (!IsPreview() && !m_Cancelled)
        m_Cancelled = !CheckPagesAsked();
}

bool TabviewPagedPrintout::HasPage(int page) { return page > 0 && page <= PageCount(); }

namespace {

// The desktop's print operation under way for `dc`, the printer's context, if one.
// The desktop's print operation under way, if one: the printer's copies of the viewer's print
// data share its desktop settings, which hold the operation while it runs.
GtkPrintOperation* PrintJob()
{
    TabviewPrinting* printing = TabviewPrinting::Live();
    auto* native = printing != nullptr ? dynamic_cast<wxGtkPrintNativeData*>(printing->GetPrintData()->GetNativeData())
                                       : nullptr;
    return native != nullptr ? native->GetPrintJob() : nullptr;
}

// The page's number and count put into a header or footer text, as the library puts them.
void PageKeywords(wxString& text, const wxString& title, int page, int pages)
{
    text.Replace("@PAGENUM@", wxNumberFormatter::ToString(static_cast<long>(page), wxNumberFormatter::Style_WithThousandsSep));
    text.Replace("@PAGESCNT@", wxNumberFormatter::ToString(static_cast<long>(pages), wxNumberFormatter::Style_WithThousandsSep));
    text.Replace("@TITLE@", title);
}

}  // namespace

void TabviewHeaderAndFooter(wxDC* dc, const wxRichTextHeaderFooterData& hf, const wxString& title, int page, int pages,
                            const wxRect& headerRect, const wxRect& footerRect)
{
    if (page > 1 || hf.GetShowOnFirstPage()) {
        dc->SetFont(hf.GetFont().IsOk() ? hf.GetFont() : *wxNORMAL_FONT);
        dc->SetTextForeground(hf.GetTextColour().IsOk() ? hf.GetTextColour() : *wxBLACK);
        dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        const wxRichTextOddEvenPage oddEven = page % 2 == 1 ? wxRICHTEXT_PAGE_ODD : wxRICHTEXT_PAGE_EVEN;
        for (const wxRichTextPageLocation place : {wxRICHTEXT_PAGE_LEFT, wxRICHTEXT_PAGE_CENTRE, wxRICHTEXT_PAGE_RIGHT})
            for (const bool head : {true, false}) {
                wxString line = head ? hf.GetHeaderText(oddEven, place) : hf.GetFooterText(oddEven, place);
                if (line.empty())
                    continue;
                PageKeywords(line, title, page, pages);
                int tx = 0, ty = 0;
                dc->GetTextExtent(line, &tx, &ty);
                const wxRect& r = head ? headerRect : footerRect;
                const int x = place == wxRICHTEXT_PAGE_LEFT     ? r.GetLeft()
                              : place == wxRICHTEXT_PAGE_CENTRE ? r.GetLeft() + r.GetWidth() / 2 - tx / 2
                                                                : r.GetRight() - tx;
                dc->DrawText(line, x, head ? r.GetY() : r.GetBottom() - ty);
            }
    }
}

bool TabviewPagedPrintout::CheckPagesAsked()
{
    GtkPrintOperation* job = PrintJob();
    const int pages = PageCount();
    m_ToPrint = pages;
    if (job == nullptr)
        return true;
    GtkPrintSettings* settings = gtk_print_operation_get_print_settings(job);
    // The file a print to a file writes, if it is one.
    if (const char* uri = settings != nullptr ? gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI) : nullptr)
        if (gchar* file = g_filename_from_uri(uri, nullptr, nullptr)) {
            m_File = file;
            g_free(file);
        }
    if (settings != nullptr && gtk_print_settings_get_print_pages(settings) == GTK_PRINT_PAGES_RANGES) {
        gint count = 0;
        GtkPageRange* ranges = gtk_print_settings_get_page_ranges(settings, &count);
        std::vector<std::pair<int, int>> asked;
        for (gint k = 0; k < count; ++k)
            asked.emplace_back(ranges[k].start, ranges[k].end);
        g_free(ranges);
        std::vector<int> list;
        int beyond = 0;
        if (!PagesAsked(asked, pages, list, beyond)) {
            // Nothing is printed rather than pages the user did not ask for, and she is told.
            TavrMessageBox(PagesBeyondText(beyond, pages), "Tabview", wxOK | wxICON_WARNING | wxCENTRE, m_BoxParent);
            gtk_print_operation_cancel(job);
            if (TabviewPrinting* printing = TabviewPrinting::Live())
                printing->Printed({}, true, m_File);
            return false;
        }
        m_ToPrint = static_cast<int>(list.size());
    }
    // The library tells the desktop only as many pages as the ranges hold, and the desktop
    // prints no page past that count: "2-3" printed page 2 alone, a range far into the
    // document nothing at all. Told the document's own count once the layout is done, the
    // desktop prints every page of every range asked.
    g_signal_connect(job, "paginate", G_CALLBACK(+[](GtkPrintOperation* op, GtkPrintContext*, gpointer pages) -> gboolean {
                         gtk_print_operation_set_n_pages(op, GPOINTER_TO_INT(pages));
                         return TRUE;
                     }),
                     GINT_TO_POINTER(pages));
    return true;
}

bool TabviewPagedPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (dc == nullptr)
        return false;
    if (!IsPreview()) {
        if (m_Cancelled)
            return false;
        UnroundedTextMetrics(dc);
        // The desktop's printing sets each page's context up as the page comes.
        int ppi = 0, ppiY = 0;
        GetPPIPrinter(&ppi, &ppiY);
        int w = 0, h = 0;
        GetPageSizePixels(&w, &h);
        OriginAtSheetCorner(dc, ppi, wxSize(w, h));
        DrawPage(dc, page);
        m_Printed.push_back(page);
        // A print of thousands of pages takes minutes: a box over the window tells how far it
        // has come, with Cancel, and the windows go on painting meanwhile (the box lets their
        // events through as it is told).
        if (!m_Progress)
            m_Progress = std::make_unique<TabviewProgress>(m_BoxParent, PrintProgressText(0, m_ToPrint));
        const int done = static_cast<int>(m_Printed.size());
        if (!m_Progress->Update(done, m_ToPrint, PrintProgressText(done, m_ToPrint))) {
            m_Cancelled = true;
            if (GtkPrintOperation* job = PrintJob())
                gtk_print_operation_cancel(job);
            if (TabviewPrinting* printing = TabviewPrinting::Live())
                printing->Printed(m_Printed, true, m_File);
            m_Progress.reset();
        }
        return true;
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
    {
        wxMemoryDC mem(large);
        mem.SetBackground(*wxWHITE_BRUSH);
        mem.Clear();
        SetDC(&mem);
        UnroundedTextMetrics(&mem);
        DrawPage(&mem, page);
        SetDC(dc);
    }
    // In the device's own pixels: the layout of the page may have left its scale on the
    // context.
    dc->SetUserScale(1.0, 1.0);
    dc->SetLogicalOrigin(0, 0);
    dc->DrawBitmap(wxBitmap(large.ConvertToImage().Scale(w, h, wxIMAGE_QUALITY_HIGH)), 0, 0);
    return HasPage(page);
}

void TabviewPagedPrintout::OnEndPrinting()
{
    m_Progress.reset();
    if (!IsPreview())
        if (TabviewPrinting* printing = TabviewPrinting::Live())
            printing->Printed(m_Printed, m_Cancelled, m_File);
    wxRichTextPrintout::OnEndPrinting();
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

TabviewLinesPrintout* TabviewPrinting::CreateLinesPrintout(const TabviewLines& lines, const wxFont& font,
                                                           const TabviewLinesStyles* styles)
{
    auto* p = new TabviewLinesPrintout(lines, font, GetTitle(), styles);
    p->SetBoxParent(GetParentWindow());
    Configure(*p);
    return p;
}

bool TabviewPrinting::PreviewLines(const TabviewLines& lines, const wxFont& font, const TabviewLinesStyles* styles)
{
    SetRichTextBufferPreview(nullptr);
    SetRichTextBufferPrinting(nullptr);
    // The preview owns both printouts.
    return DoPreview(CreateLinesPrintout(lines, font, styles), CreateLinesPrintout(lines, font, styles));
}

bool TabviewPrinting::PrintLines(const TabviewLines& lines, const wxFont& font, bool showPrintDialog,
                                 const TabviewLinesStyles* styles)
{
    SetRichTextBufferPrinting(nullptr);
    const std::unique_ptr<TabviewLinesPrintout> print(CreateLinesPrintout(lines, font, styles));
    return DoPrint(print.get(), showPrintDialog);
}

void TabviewPrinting::Configure(wxRichTextPrintout& p)
{
    p.SetHeaderFooterData(GetHeaderFooterData());
    // The library puts the footer (the page number) below the text, into the bottom margin,
    // where it stood a few points from the sheet's edge: the text leaves room for it, so that
    // the footer ends at the margin.
    const wxPageSetupDialogData* setup = GetPageSetupData();
    const int top = 10 * setup->GetMarginTopLeft().y;
    const int bottom = 10 * setup->GetMarginBottomRight().y + FooterRoom(GetHeaderFooterData());
    const int left = 10 * setup->GetMarginTopLeft().x, right = 10 * setup->GetMarginBottomRight().x;
    if (auto* own = dynamic_cast<TabviewPagedPrintout*>(&p))
        own->KeepMargins(top, bottom, left, right);
    else
        p.SetMargins(top, bottom, left, right);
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

void TabviewPrinting::Printed(const std::vector<int>& pages, bool cancelled, const std::string& file)
{
    m_LastPrinted = pages;
    m_LastCancelled = m_LastCancelled || cancelled;
    if (!file.empty())
        m_PrintFile = file;
}

namespace {

// What a print to `file` begun at `started` wrote goes unless the print `ended` well and the
// file holds the whole printout; false when it went. The desktop writes a print to a file as
// its pages come: a print given up, or one whose writing failed (a full disk), left a part
// of a printout that passed for all of it. A failure the desktop reported is told by it; one
// it took for success (its spool could not be written) is told here. Only a file this print
// wrote goes (a printer that prints on paper may keep the name of a file an earlier print
// made).
bool RemoveUnfinishedPrint(const std::string& file, time_t started, bool ended, wxWindow* parent)
{
    struct stat st{};
    if (file.empty() || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_mtime < started)
        return true;
    if (ended) {
        // A whole PDF or PostScript file ends with its end-of-file comment, an SVG file with
        // its closing tag.
        std::ifstream in(file, std::ios::binary);
        const std::streamoff tail = std::min<std::streamoff>(st.st_size, 64);
        std::string end(static_cast<size_t>(tail), '\0');
        if (in.seekg(-tail, std::ios::end) && in.read(end.data(), tail) &&
            (end.find("%%EOF") != std::string::npos || end.find("</svg>") != std::string::npos))
            return true;
    }
    ::unlink(file.c_str());
    if (ended)
        TavrMessageBox(wxString::Format(wxString::FromUTF8("Печать не выполнена: файл %s не удалось записать "
                                                           "целиком, он удалён."),
                                        wxString::FromUTF8(file)),
                       "Tabview", wxOK | wxICON_ERROR | wxCENTRE, parent);
    return false;
}

} // namespace

bool TabviewPrinting::DoPrint(wxRichTextPrintout* printout, bool showPrintDialog)
{
    m_LastPrinted.clear();
    m_LastCancelled = false;
    m_PrintFile.clear();
    const time_t started = ::time(nullptr);
    const bool printed = wxRichTextPrinting::DoPrint(printout, showPrintDialog);
    const bool ended = printed && !m_LastCancelled;
    return RemoveUnfinishedPrint(m_PrintFile, started, ended, GetParentWindow()) && ended;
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
    frame->Initialize();
    pages->RenderPage(pages->GetCurrentPage());
    if (auto* own = dynamic_cast<TabviewPagedPrintout*>(preview); own != nullptr && own->Cancelled()) {
        // As its close box closes it: the other windows are enabled again.
        frame->Close(true);
        return false;
    }
    frame->Show(true);
    return true;
}

TabviewLinesPrintout::TabviewLinesPrintout(const TabviewLines& lines, const wxFont& font, const wxString& title,
                                           const TabviewLinesStyles* styles)
    : TabviewPagedPrintout(title), m_Lines(lines), m_Styles(styles), m_Font(font)
{
    // The library's scaling of the page reads its text's buffer.
    SetRichTextBuffer(&m_NoText);
}

void TabviewLinesPrintout::OnPreparePrinting()
{
    wxDC* dc = GetDC();
    StartLayout();
    m_Pages.clear();
    if (dc == nullptr)
        return;
    UnroundedTextMetrics(dc);
    wxRect text, header, footer;
    CalculateScaling(dc, text, header, footer);
    text = LaidArea(text, header, footer);
    m_Area = text;
    dc->SetFont(m_Font);
    // A run of characters, for the advance between them rather than one's rounded width.
    wxCoord w = 0, h = 0;
    dc->GetTextExtent(wxString(wxUniChar('0'), 100), &w, &h);
    m_Advance = std::max(0.01, w / 100.0);
    m_Measures = TabviewRowMeasures();
    m_Measures.top = text.y;
    m_Measures.lineHeight = std::max(1, h);
    m_Left = 0;
    if (m_Styles != nullptr) {
        // A row of the table's first style laid out here as the rich-text library lays out a
        // paragraph: where it stands in the text area (the text's margin), its height with the
        // line spacing, and the paragraph spacing below it, so that the pages break where those
        // of the laid-out text did.
        wxRichTextBuffer sample;
        // Spacing in millimetres comes out in the units of the page only at the scale the
        // library gives its own buffer for this context: unscaled, a printer's many dots to
        // the inch set the rows half as far apart again as the preview's.
        sample.SetScale(m_NoText.GetScale());
        sample.SetBasicStyle(m_Styles->Basic());
        sample.GetAttributes().GetTextBoxAttr() = m_Styles->Basic().GetTextBoxAttr();
        wxRichTextAttr first;
        m_Styles->At(0, first);
        sample.AddParagraph("0", &first);
        wxRichTextDrawingContext context(&sample);
        sample.Layout(*dc, context, text, text, wxRICHTEXT_FIXED_WIDTH | wxRICHTEXT_VARIABLE_HEIGHT);
        auto* para = sample.GetChildCount() > 0 ? wxDynamicCast(sample.GetChild(0), wxRichTextParagraph) : nullptr;
        if (para != nullptr && !para->GetLines().empty()) {
            const wxRichTextLine* row = para->GetLines()[0];
            m_Measures.top = para->GetPosition().y;
            m_Measures.firstY = row->GetPosition().y;
            m_Measures.lineHeight = std::max(1, row->GetSize().y);
            m_Measures.extra = std::max(0, para->GetCachedSize().y - m_Measures.lineHeight);
            m_Left = para->GetPosition().x + row->GetPosition().x - text.x;
        }
    }
    // A line that the page cannot hold wraps; one that it can is never measured again.
    const long perRow = std::max(1L, static_cast<long>((text.width - 2 * m_Left) / m_Advance));
    m_Measures.perRow = m_Lines.Widest() > perRow ? perRow : 0;
    // The lines with a run in a face or size of their own are measured here, each as tall as
    // its tallest run with the style's spacing, and broken into rows by their width; a table in
    // one style has none, and its lines are never measured.
    wxCoord gw = 0, gh = 0, descent = 0;
    dc->GetTextExtent(wxString(wxUniChar('0'), 100), &gw, &gh, &descent, nullptr, &m_Font);
    m_Measurer = std::make_unique<TabviewDCMeasurer>(*dc);
    m_Layout.Reset(&m_Lines, m_Styles, m_Font, m_Advance, std::max(1, gh), gh - descent, m_Measurer.get());
    m_Apart.clear();
    const int spacing = std::max(0, m_Measures.lineHeight - std::max(1, gh));
    for (const long line : m_Layout.ApartLines())
        m_Apart.push_back({line, m_Layout.Height(line) + spacing, m_Layout.Rows(line, text.width - 2.0 * m_Left)});
    if (IsPreview()) {
        // A preview's pages are counted in a box with Cancel once they take long.
        TabviewProgress progress(m_BoxParent, PagesProgressText(1));
        const long total = m_Lines.Lines();
        m_Pages = m_Lines.Pages(m_Measures, text.y, text.height, [&](long lines, int pages) {
            if (progress.Update(lines, total, PagesProgressText(pages)))
                return true;
            m_Cancelled = true;
            return false;
        }, m_Apart);
    } else {
        m_Pages = m_Lines.Pages(m_Measures, text.y, text.height, {}, m_Apart);
    }
    LaidOut();
}

wxRect TabviewPagedPrintout::LaidArea(const wxRect& scaled, const wxRect& header, const wxRect& footer)
{
    // The preview's pixels of the page and the printer's round its size each their own way
    // (a row's height apart on a long page); its millimetres, which both are told alike, do
    // not. In the units of the screen, as the library scales the page.
    int mmWide = 0, mmHigh = 0;
    GetPageSizeMM(&mmWide, &mmHigh);
    int ppi = 0, ppiY = 0;
    GetPPIScreen(&ppi, &ppiY);
    if (mmWide <= 0 || mmHigh <= 0 || ppi <= 0 || !m_MarginsKept)
        return scaled;
    const wxSize paper = PaperTenths(wxSize(mmWide, mmHigh));
    auto units = [ppi](int tenths) { return static_cast<int>(tenths * static_cast<double>(ppi) / 254.0); };
    // Less the lines of the header and the footer, as the scaling takes them off.
    return wxRect(scaled.x, scaled.y, std::max(1, units(paper.x - m_MarginLeft - m_MarginRight)),
                  std::max(1, units(paper.y - m_MarginTop - m_MarginBottom) - header.height - footer.height));
}

void TabviewPagedPrintout::KeepMargins(int top, int bottom, int left, int right)
{
    SetMargins(top, bottom, left, right);
    m_MarginTop = top;
    m_MarginBottom = bottom;
    m_MarginLeft = left;
    m_MarginRight = right;
    m_MarginsKept = true;
}

void TabviewLinesPrintout::GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo)
{
    const int pages = std::max(1, static_cast<int>(m_Pages.size()));
    *minPage = 1;
    *maxPage = pages;
    *selPageFrom = 1;
    *selPageTo = pages;
}

void TabviewLinesPrintout::DrawPage(wxDC* dc, int page)
{
    if (dc == nullptr || !HasPage(page))
        return;
    wxRect text, header, footer;
    CalculateScaling(dc, text, header, footer);
    // The rows stand where the layout put them, in the area it laid them out in.
    text = m_Area;
    TabviewHeaderAndFooter(dc, GetHeaderFooterData(), GetTitle(), page, static_cast<int>(m_Pages.size()), header, footer);
    const TabviewLines::Page& p = m_Pages[static_cast<size_t>(page - 1)];
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc->SetClippingRegion(text);
    // The rows from the page's first on, each a line below the one before from the top of the
    // page's text: never at its place in the whole text.
    // The first page's first row stands where the text starts; every other page's at the top of
    // its text (the page broke before it).
    int y = page == 1 ? m_Measures.top + m_Measures.firstY : text.y;
    // A line apart is measured on this context if it has to be.
    m_Measurer = std::make_unique<TabviewDCMeasurer>(*dc);
    m_Layout.SetMeasurer(m_Measurer.get());
    auto apart = std::lower_bound(m_Apart.begin(), m_Apart.end(), p.first,
                                  [](const TabviewRowsApart& a, long line) { return a.line < line; });
    for (long line = p.first; line < m_Lines.Lines() && m_Lines.StartOf(line) <= p.end; ++line) {
        const long start = m_Lines.StartOf(line);
        const bool own = apart != m_Apart.end() && apart->line == line;
        const std::vector<long> rows = own ? apart->rows : m_Lines.Rows(line, m_Measures.perRow);
        const int rowHeight = own ? apart->height : m_Measures.lineHeight;
        TabviewLinePlace place;
        place.advance = m_Advance;
        if (own) {
            place = m_Layout.Place(line);
            ++apart;
        }
        const std::string_view bytes = m_Lines.Line(line);
        const wxString row = wxString::FromUTF8(bytes.data(), bytes.size());
        for (size_t k = 0; k < rows.size(); ++k) {
            if (start + rows[k] < p.start)
                continue;
            if (start + rows[k] > p.end)
                break;
            const long to = k + 1 < rows.size() ? rows[k + 1] : static_cast<long>(row.length());
            TabviewDrawColumns(*dc, m_Styles, m_Lines, line, row, rows[k], to, m_Font, *wxBLACK, false, place,
                               text.x + m_Left, y);
            y += rowHeight;
            if (k + 1 == rows.size())
                y += m_Measures.extra;
        }
    }
    dc->DestroyClippingRegion();
}
