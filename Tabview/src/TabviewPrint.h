// Printing of the report text. The rich-text library lays a page out on the device context
// it is given; a preview's context is a bitmap at the preview's zoom, whose pixels would
// round every character's advance and so decide line breaks by the zoom: a row of a
// fixed-pitch report that fits its page on paper would wrap at one zoom and not at another.
// These printouts lay out and draw with the fonts' own advances, so the preview breaks
// lines where the printer does.
#pragma once

#include <wx/richtext/richtextprint.h>

#include "TabviewLineLayout.h"
#include "TabviewLines.h"

#include <wx/gdicmn.h>

#include <memory>
#include <string>
#include <vector>

class TabviewLinesStyles;
class TabviewProgress;

// The pages a print was asked for, 1-based, in the order asked (each once), from the desktop's
// ranges (0-based, inclusive, as the print dialog gives them); `pages` is how many the document
// has. False, with `beyond` the first page asked that the document lacks, when a range goes past
// its end.
bool PagesAsked(const std::vector<std::pair<int, int>>& ranges, int pages, std::vector<int>& asked, int& beyond);
// The text told when a range asked for a page the document lacks.
wxString PagesBeyondText(int beyond, int pages);
// Whether a table whose widest row takes `widest` goes on a turned page: its rows do not fit
// the width of the upright page's text (`upright`) and the turned page is wider (`turned`).
// A portrait print of appendix 1 wrapped every row, its columns falling under each other.
bool NeedsLandscape(int widest, int upright, int turned);
// The width of a page's text upright and turned, in the screen's units (those the pages lay
// the text out in), for the paper and margins of `setup`.
void PageTextWidths(const wxPageSetupDialogData& setup, int& upright, int& turned);

// The text of the box of a print under way.
wxString PrintProgressText(int done, int total);

// What the viewer's printouts share: a print checks the pages asked against the document and
// tells the desktop how many it has, shows how far it has come over its window with Cancel, and
// tells the printing object what it printed; a preview's page is drawn large and scaled down.
class TabviewPagedPrintout : public wxRichTextPrintout
{
public:
    using wxRichTextPrintout::wxRichTextPrintout;

    bool OnPrintPage(int page) override;
    bool HasPage(int page) override;
    void OnEndPrinting() override;

    // Draws page `page` (1-based) on `dc`, in the page's own coordinates: a page far down a
    // year's table stands millions of units from the text's top, past what the drawing library
    // places (its lines came out empty or cut).
    virtual void DrawPage(wxDC* dc, int page) = 0;

    void SetBoxParent(wxWindow* parent) { m_BoxParent = parent; }
    // The page's margins, in tenths of a millimetre, set and kept for the layout of its text.
    void KeepMargins(int top, int bottom, int left, int right);
    // The user gave the layout of the pages up.
    bool Cancelled() const { return m_Cancelled; }

    // The pages printed by this printout so far, in order (the tests read what a print took).
    const std::vector<int>& Printed() const { return m_Printed; }

protected:
    // How many pages the last layout made.
    virtual int PageCount() const = 0;
    // A layout of the pages starts.
    void StartLayout();
    // The area of a page's text that its rows are laid out in, in the screen's units, the same
    // for a preview and for a print at any resolution (their pixels of the page round its size
    // each their own way); `scaled`, `header` and `footer` as the context's scaling gives them.
    wxRect LaidArea(const wxRect& scaled, const wxRect& header, const wxRect& footer);
    // The pages are laid out: for a print (not a preview) the pages asked are checked against
    // the document, and the desktop is told how many the document has, so that it prints
    // every range asked.
    void LaidOut();

    wxWindow* m_BoxParent = nullptr;
    bool m_Cancelled = false;
    int m_MarginTop = 0, m_MarginBottom = 0, m_MarginLeft = 0, m_MarginRight = 0;
    bool m_MarginsKept = false;

private:
    bool CheckPagesAsked();

    std::vector<int> m_Printed;
    int m_ToPrint = 0;  // pages the print was asked for
    std::string m_File;  // the file a print to a file writes
    std::unique_ptr<TabviewProgress> m_Progress;
};

// The printout of a table held as its lines: its pages broken as the lines' own rule breaks
// them on the printer's context, each drawn from the lines of that page alone, with the
// header, footer and margins of the viewer's other printouts.
class TabviewLinesPrintout : public TabviewPagedPrintout
{
public:
    // `styles`: the lines' styles, if they have any (else every character is in `font`, black).
    TabviewLinesPrintout(const TabviewLines& lines, const wxFont& font, const wxString& title,
                         const TabviewLinesStyles* styles = nullptr);

    void OnPreparePrinting() override;
    void GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) override;
    void DrawPage(wxDC* dc, int page) override;

    // The pages as laid out by the last OnPreparePrinting, and how their rows stand.
    const std::vector<TabviewLines::Page>& Pages() const { return m_Pages; }
    // The table printed (never a copy of it).
    const TabviewLines& Lines() const { return m_Lines; }
    const TabviewRowMeasures& Measures() const { return m_Measures; }
    // The lines laid out apart from the table's rows (a run in a face or size of its own), in
    // order, as the last OnPreparePrinting laid them out.
    const std::vector<TabviewRowsApart>& Apart() const { return m_Apart; }

protected:
    int PageCount() const override { return static_cast<int>(m_Pages.size()); }

private:
    wxRect m_Area;  // where the last layout laid the rows out
    const TabviewLines& m_Lines;
    const TabviewLinesStyles* m_Styles;
    wxRichTextBuffer m_NoText;
    wxFont m_Font;
    double m_Advance = 1.0;
    int m_Left = 0;  // where a row starts, from the text area's left
    TabviewRowMeasures m_Measures;
    std::vector<TabviewLines::Page> m_Pages;
    // Where the lines in a face or size of their own stand, measured on the context in use.
    std::unique_ptr<TabviewDCMeasurer> m_Measurer;
    TabviewLineLayout m_Layout;
    std::vector<TabviewRowsApart> m_Apart;
};

class TabviewPrinting : public wxRichTextPrinting
{
public:
    static TabviewPrinting* Live() { return s_Live; }
    explicit TabviewPrinting(const wxString& name = "Printing", wxWindow* parent = nullptr);
    ~TabviewPrinting() override;

    // The orientation of both the print data and the page setup's copy of it.
    void SetLandscape(bool landscape);
    // A printout of a table held as its lines, in `font`, with this printing object's header,
    // footer and margins.
    TabviewLinesPrintout* CreateLinesPrintout(const TabviewLines& lines, const wxFont& font,
                                              const TabviewLinesStyles* styles = nullptr);
    // The preview (with its print) and the print of a table held as its lines: both print the
    // table itself, never a copy of it.
    bool PreviewLines(const TabviewLines& lines, const wxFont& font, const TabviewLinesStyles* styles = nullptr);
    bool PrintLines(const TabviewLines& lines, const wxFont& font, bool showPrintDialog,
                    const TabviewLinesStyles* styles = nullptr);

    // The pages the last print printed (a print of no page asked leaves it empty).
    const std::vector<int>& LastPrinted() const { return m_LastPrinted; }
    // Whether the last print was cancelled (by its box, or for pages asked that were not there).
    bool LastCancelled() const { return m_LastCancelled; }

    // A print's printout tells what became of it.
    // `file`: the file it printed into, if it printed into one.
    void Printed(const std::vector<int>& pages, bool cancelled, const std::string& file);

protected:
    // A print through the desktop's print dialog; a print cancelled leaves no part of a file.
    bool DoPrint(wxRichTextPrintout* printout, bool showPrintDialog) override;
    // The preview window opens once its pages are laid out, on its first page with their
    // count, or not at all when the user cancelled the layout.
    bool DoPreview(wxRichTextPrintout* preview, wxRichTextPrintout* print) override;

public:
    // The header, footer and margins of the viewer's printouts.
    void Configure(wxRichTextPrintout& printout);

private:
    std::vector<int> m_LastPrinted;
    bool m_LastCancelled = false;
    std::string m_PrintFile;
    static TabviewPrinting* s_Live;     // the viewer's one printing object, while it lives
};

// The header and footer of page `page` of `pages` on `dc`, in their rectangles of the page,
// their keywords filled in as the library fills them.
void TabviewHeaderAndFooter(wxDC* dc, const wxRichTextHeaderFooterData& hf, const wxString& title, int page, int pages,
                            const wxRect& headerRect, const wxRect& footerRect);

// The text of the box that tells how far the layout of a preview's pages has come, `pages` laid
// out so far.
wxString PagesProgressText(int pages);

// The size, in tenths of a millimetre, of the sheet a page of `mm` millimetres (as a context
// rounds it) is: that of the paper it comes within a millimetre and a half of, turned as the
// page is, else `mm`. The preview and the printer round a letter sheet to 215 and 216.
wxSize PaperTenths(wxSize mm);

// How far the origin of a printer's context (the `xx`, `yx`, `xy`, `yy`, `x0`, `y0` of its
// transformation, in points of the sheet) stands from where the corner of the page belongs, in
// the context's own units at `ppi`, for a page of `sheet` units (as the printout is told it,
// turned for landscape). The desktop's printing moves the origin to the corner of the area the
// printer prints, and for a landscape page turns the page about a height short of the sheet's,
// while the printout lays its pages out on the whole sheet from its corner: the margins (and
// the page number in them) moved by as much, and one ran into the edge where the printer
// cannot print. False when the origin is where it belongs, or the transformation is more than
// that move and a quarter turn (several pages to a sheet, a scaled print).
bool SheetOriginShift(double xx, double yx, double xy, double yy, double x0, double y0, int ppi, wxSize sheet,
                      wxPoint& shift);

// The room, in tenths of a millimetre, that the footer of `data` takes below the text of a page:
// a line of its font and the gap above it; 0 without a footer.
int FooterRoom(const wxRichTextHeaderFooterData& data);

// Text on `dc` measured with the fonts' own advances (metrics not rounded to its pixels);
// nothing for a context that does not round them.
void UnroundedTextMetrics(wxDC* dc);
