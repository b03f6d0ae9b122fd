#include "TabviewTextPrintout.h"

#include <wx/richtext/richtextbuffer.h>
#include <wx/utils.h>

#include <algorithm>

#include "TabviewProgress.h"
#include "TabviewText.h"

void TabviewPrintout::OnPreparePrinting()
{
    // A year's table is laid out on its thousands of pages in some seconds: the pointer
    // tells that the viewer is at work, and for a preview a box how many pages there are so
    // far.
    wxBusyCursor busy;
    UnroundedTextMetrics(GetDC());
    StartLayout();
    m_Pages.clear();
    wxRichTextBuffer* buffer = GetRichTextBuffer();
    // Measures taken on another context (the preview's, where this is the printer's) do not hold here.
    if (auto* text = dynamic_cast<TabviewText*>(buffer != nullptr ? buffer->GetRichTextCtrl() : nullptr))
        text->StartPaperLayout();
    if (buffer == nullptr || GetDC() == nullptr) {
        wxRichTextPrintout::OnPreparePrinting();
        return;
    }
    // The page's text area in the units the layout places the paragraphs in.
    wxRect text, header, footer;
    CalculateScaling(GetDC(), text, header, footer);
    text = LaidArea(text, header, footer);
    const int top = text.y;
    const int height = std::max(1, text.height);
    if (IsPreview()) {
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
    } else {
        wxRichTextPrintout::OnPreparePrinting();
    }
    // The pages as the library breaks them, with where each starts: it draws a page by
    // walking every paragraph of the text and offsetting the context by the page's place,
    // which took a year's table minutes to print and lost what lies past some 8 million
    // units on the way.
    TabviewPageBreaks breaks(top, height);
    for (auto node = buffer->GetChildren().GetFirst(); node; node = node->GetNext()) {
        auto* para = wxDynamicCast(node->GetData(), wxRichTextParagraph);
        if (para == nullptr)
            continue;
        bool first = true;
        for (const wxRichTextLine* line : para->GetLines()) {
            breaks.Line(para->GetPosition().y + line->GetPosition().y, line->GetSize().y,
                        line->GetAbsoluteRange().GetStart(), line->GetAbsoluteRange().GetEnd(),
                        first && para->GetAttributes().HasPageBreak(), node);
            first = false;
        }
    }
    m_Pages = breaks.Finish(buffer->GetOwnRange().GetEnd());
    LaidOut();
}

void TabviewPrintout::GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo)
{
    const int pages = m_Pages.empty() ? wxRICHTEXT_PRINT_MAX_PAGES : static_cast<int>(m_Pages.size());
    *minPage = 1;
    *maxPage = pages;
    *selPageFrom = 1;
    *selPageTo = pages;
}

void TabviewPrintout::DrawPage(wxDC* dc, int page)
{
    wxRichTextBuffer* buffer = GetRichTextBuffer();
    if (buffer == nullptr || !HasPage(page))
        return;
    wxRect textRect, headerRect, footerRect;
    CalculateScaling(dc, textRect, headerRect, footerRect);
    TabviewHeaderAndFooter(dc, GetHeaderFooterData(), GetTitle(), page, static_cast<int>(m_Pages.size()), headerRect,
                    footerRect);
    // The page's paragraphs drawn where they stand on the page, each moved up by the page's
    // place for the moment.
    const TabviewPageBreaks::Page& p = m_Pages[static_cast<size_t>(page - 1)];
    const wxRichTextRange range(p.start, p.end);
    dc->SetClippingRegion(textRect);
    wxRichTextDrawingContext context(buffer);
    for (auto node = p.first; node; node = node->GetNext()) {
        auto* para = wxDynamicCast(node->GetData(), wxRichTextParagraph);
        if (para == nullptr)
            continue;
        if (para->GetRange().GetStart() > p.end)
            break;
        if (!para->IsShown() || range.IsOutside(para->GetRange()))
            continue;
        const wxPoint at = para->GetPosition();
        para->SetPosition(wxPoint(at.x, at.y - p.offset));
        para->Draw(*dc, context, range, wxRichTextSelection(), wxRect(para->GetPosition(), para->GetCachedSize()), 0,
                   wxRICHTEXT_DRAW_IGNORE_CACHE | wxRICHTEXT_DRAW_PRINT);
        para->SetPosition(at);
    }
    dc->DestroyClippingRegion();
}

namespace tabviewtest {

TabviewPrintout* TextPrintout(TabviewPrinting& printing)
{
    // As the library makes its own: the header and footer, and the margins of the page
    // setup (millimetres there, tenths of them here).
    auto* p = new TabviewPrintout(printing.GetTitle());
    p->SetBoxParent(printing.GetParentWindow());
    printing.Configure(*p);
    return p;
}

}  // namespace tabviewtest
