// The printout of a table loaded into the rich-text control the viewer once showed its tables
// in: its pages broken as the control's layout breaks them, each drawn from its own paragraphs.
// The print tests hold the printout of the viewer's own table to it.
#pragma once

#include "TabviewPrint.h"

// Where the laid-out text breaks into pages, a page starting in the paragraph named by its node.
using TabviewPageBreaks = TabviewBreaks<wxRichTextObjectList::compatibility_iterator>;

class TabviewPrintout : public TabviewPagedPrintout
{
public:
    using TabviewPagedPrintout::TabviewPagedPrintout;

    // A preview's pages are laid out with a box that tells how many there are so far once it
    // takes long (a year's table takes many seconds), over `boxParent`, with Cancel.
    void OnPreparePrinting() override;
    void GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) override;

    // The pages as laid out by the last OnPreparePrinting.
    const std::vector<TabviewPageBreaks::Page>& Pages() const { return m_Pages; }
    void DrawPage(wxDC* dc, int page) override;

protected:
    int PageCount() const override { return static_cast<int>(m_Pages.size()); }

private:
    std::vector<TabviewPageBreaks::Page> m_Pages;
};

namespace tabviewtest {

// A printout of `printing`'s header, footer and margins for the rich-text buffer it is given.
TabviewPrintout* TextPrintout(TabviewPrinting& printing);

}  // namespace tabviewtest
