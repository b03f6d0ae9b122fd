// Printing of the report text. The rich-text library lays a page out on the device context
// it is given; a preview's context is a bitmap at the preview's zoom, whose pixels would
// round every character's advance and so decide line breaks by the zoom: a row of a
// fixed-pitch report that fits its page on paper would wrap at one zoom and not at another.
// These printouts lay out and draw with the fonts' own advances, so the preview breaks
// lines where the printer does.
#pragma once

#include <wx/richtext/richtextprint.h>

#include <wx/gdicmn.h>
#include <wx/weakref.h>

class TabviewText;

class TabviewPrintout : public wxRichTextPrintout
{
public:
    using wxRichTextPrintout::wxRichTextPrintout;

    // A preview's pages are laid out with a box that tells how many there are so far once it
    // takes long (a year's table takes many seconds), over `boxParent`, with Cancel.
    void OnPreparePrinting() override;
    bool OnPrintPage(int page) override;

    void SetBoxParent(wxWindow* parent) { m_BoxParent = parent; }
    // The user gave the layout of the pages up.
    bool Cancelled() const { return m_Cancelled; }

private:
    wxWindow* m_BoxParent = nullptr;
    bool m_Cancelled = false;
};

class TabviewPrinting : public wxRichTextPrinting
{
public:
    explicit TabviewPrinting(const wxString& name = "Printing", wxWindow* parent = nullptr);
    ~TabviewPrinting() override;

    // The orientation of both the print data and the page setup's copy of it.
    void SetLandscape(bool landscape);
    // The preview (with its print) and the print of the viewer's text: both lay the text
    // itself out on the pages, and it is laid out for the window again once the preview has
    // closed or the print is done.
    bool PreviewText(TabviewText& text);
    bool PrintText(TabviewText& text, bool showPrintDialog);
    // A printout of this printing object's header, footer and margins.
    wxRichTextPrintout* CreatePrintout() override;

protected:
    // The preview window opens once its pages are laid out, on its first page with their
    // count, or not at all when the user cancelled the layout.
    bool DoPreview(wxRichTextPrintout* preview, wxRichTextPrintout* print) override;

private:
    // The text is laid out for the window again.
    void EndPaper();

    wxWeakRef<TabviewText> m_OnPaper;  // the text on the pages now, if one
    static TabviewPrinting* s_Live;     // the viewer's one printing object, while it lives
};

// The text of the box that tells how far the layout of a preview's pages has come, `pages` laid
// out so far.
wxString PagesProgressText(int pages);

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
