// Printing of the report text. The rich-text library lays a page out on the device context
// it is given; a preview's context is a bitmap at the preview's zoom, whose pixels would
// round every character's advance and so decide line breaks by the zoom: a row of a
// fixed-pitch report that fits its page on paper would wrap at one zoom and not at another.
// These printouts lay out and draw with the fonts' own advances, so the preview breaks
// lines where the printer does.
#pragma once

#include <wx/richtext/richtextprint.h>

class TabviewPrintout : public wxRichTextPrintout
{
public:
    using wxRichTextPrintout::wxRichTextPrintout;

    void OnPreparePrinting() override;
    bool OnPrintPage(int page) override;
};

class TabviewPrinting : public wxRichTextPrinting
{
public:
    using wxRichTextPrinting::wxRichTextPrinting;

    // The orientation of both the print data and the page setup's copy of it.
    void SetLandscape(bool landscape);
    // A printout of this printing object's header, footer and margins.
    wxRichTextPrintout* CreatePrintout() override;
};

// Text on `dc` measured with the fonts' own advances (metrics not rounded to its pixels);
// nothing for a context that does not round them.
void UnroundedTextMetrics(wxDC* dc);
