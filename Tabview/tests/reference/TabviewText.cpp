#include "TabviewText.h"

#include <algorithm>
#include <tuple>

#include <wx/dcclient.h>

#include <gtk/gtk.h>

// ------------------------------------------------------------------ paragraph

bool TabviewParagraph::LayoutToBestSize(wxDC& dc, wxRichTextDrawingContext& context, wxRichTextBuffer* buffer,
                                        const wxRichTextAttr& parentAttr, const wxRichTextAttr& attr,
                                        const wxRect& availableParentSpace, const wxRect& availableContainerSpace,
                                        int style)
{
    auto* text = dynamic_cast<TabviewText*>(buffer != nullptr ? buffer->GetRichTextCtrl() : nullptr);
    // A copy of the control's text is measured whole; the text itself laid out on pages is
    // measured where paper may break its lines otherwise than its style's measures say.
    if (text != nullptr && &text->GetBuffer() != buffer)
        text = nullptr;
    TabviewText* paper = text != nullptr && text->IsOnPaper() ? text : nullptr;
    if (paper != nullptr)
        text = nullptr;
    if (text == nullptr)
        if (TabviewLayoutWatch* watch = TabviewLayoutWatch::Of(buffer);
            watch != nullptr && !watch->Laying(availableParentSpace.y)) {
            Nothing(availableParentSpace);
            return true;
        }
    // A year's table on thousands of pages: measuring each of its paragraphs on the page's
    // context took a minute before the preview opened.
    if (paper != nullptr && EstimateOnPaper(*paper, attr, availableParentSpace)) {
        m_Measured = false;
        return true;
    }
    if (text != nullptr && !text->NearView(availableParentSpace.y, GetCachedSize().y) &&
        Estimate(*text, availableParentSpace)) {
        m_Measured = false;
        text->Natural(m_Natural);
        return true;
    }
    const bool done = wxRichTextParagraph::LayoutToBestSize(dc, context, buffer, parentAttr, attr, availableParentSpace,
                                                            availableContainerSpace, style);
    m_Measured = true;
    // Unbroken, its lines would stand in one.
    m_Natural = 0;
    for (const wxRichTextLine* line : GetLines())
        m_Natural += line->GetSize().x;
    if (text != nullptr) {
        text->Measured(m_StyleKey, *this);
        text->Natural(m_Natural);
    }
    if (paper != nullptr && !m_Mixed)
        paper->MeasuredOnPaper(m_StyleKey, attr, *this);
    return done;
}

bool TabviewParagraph::Estimate(const TabviewText& text, const wxRect& space)
{
    const TabviewText::Measures* m = text.MeasuresOf(m_StyleKey);
    if (m == nullptr || m->lineHeight <= 0 || m->advance <= 0.0)
        return false;
    // The range holds the paragraph's end as its last position.
    const long chars = std::max(1L, GetRange().GetLength()) - 1;
    const long perLine = std::max(1L, static_cast<long>(space.width / m->advance));
    const long lines = std::max(1L, (chars + perLine - 1) / perLine);
    m_Natural = static_cast<int>(static_cast<double>(chars) * m->advance + 0.5);
    Lines(*m, lines, perLine, space);
    return true;
}

bool TabviewParagraph::EstimateOnPaper(const TabviewText& text, const wxRichTextAttr& attr, const wxRect& space)
{
    if (m_Mixed || (attr.HasLeftIndent() && attr.GetLeftIndent() != 0) ||
        (attr.HasRightIndent() && attr.GetRightIndent() != 0) || attr.HasPageBreak() ||
        (attr.HasAlignment() && attr.GetAlignment() != wxTEXT_ALIGNMENT_LEFT))
        return false;
    const TabviewText::Measures* m = text.PaperMeasuresOf(m_StyleKey, attr);
    if (m == nullptr || m->lineHeight <= 0)
        return false;
    const long chars = std::max(1L, GetRange().GetLength()) - 1;
    // An empty line stands as high as the paragraph's font, not its style's.
    if (chars == 0)
        return false;
    // Room to spare (a character, and a tenth for characters wider than any measured): a line
    // that might just reach the edge is measured.
    if (m->widest <= 0.0 || static_cast<double>(chars + 1) * m->widest * 1.1 > space.width - m->first.x)
        return false;
    Lines(*m, 1, std::max(1L, chars), space);
    return true;
}

void TabviewParagraph::Lines(const TabviewMeasures& m, long lines, long perLine, const wxRect& space)
{
    const long length = std::max(1L, GetRange().GetLength());
    const long chars = length - 1;
    int width = 0;
    for (long k = 0; k < lines; ++k) {
        wxRichTextLine* line = AllocateLine(static_cast<int>(k));
        const long from = k * perLine;
        const long to = k + 1 == lines ? length - 1 : from + perLine - 1;
        line->SetRange(from, to);
        line->SetPosition(wxPoint(m.first.x, m.first.y + static_cast<int>(k) * m.lineHeight));
        const int w = static_cast<int>(static_cast<double>(std::min(chars - from, perLine)) * m.advance + 0.5);
        line->SetSize(wxSize(w, m.lineHeight));
        line->SetDescent(m.descent);
        width = std::max(width, w);
    }
    ClearUnusedLines(static_cast<int>(lines));
    SetPosition(space.GetPosition());
    const wxSize size(width, static_cast<int>(lines) * m.lineHeight + m.extra);
    SetCachedSize(size);
    SetMinSize(size);
    SetMaxSize(size);
}

void TabviewParagraph::Nothing(const wxRect& space)
{
    wxRichTextLine* line = AllocateLine(0);
    line->SetRange(0, std::max(0L, GetRange().GetLength() - 1));
    line->SetPosition(wxPoint(0, 0));
    line->SetSize(wxSize(0, 0));
    line->SetDescent(0);
    ClearUnusedLines(1);
    SetPosition(space.GetPosition());
    SetCachedSize(wxSize(0, 0));
    SetMinSize(wxSize(0, 0));
    SetMaxSize(wxSize(0, 0));
}

// ---------------------------------------------------------------- layout watch

namespace {

TabviewLayoutWatch* s_Watches = nullptr;  // the newest first

} // namespace

TabviewLayoutWatch::TabviewLayoutWatch(const wxRichTextBuffer* buffer, std::function<bool(long, int)> laid)
    : m_Buffer(buffer), m_Laid(std::move(laid)), m_Before(s_Watches)
{
    s_Watches = this;
}

TabviewLayoutWatch::~TabviewLayoutWatch()
{
    for (TabviewLayoutWatch** w = &s_Watches; *w != nullptr; w = &(*w)->m_Before)
        if (*w == this) {
            *w = m_Before;
            break;
        }
}

TabviewLayoutWatch* TabviewLayoutWatch::Of(const wxRichTextBuffer* buffer)
{
    for (TabviewLayoutWatch* w = s_Watches; w != nullptr; w = w->m_Before)
        if (w->m_Buffer == buffer)
            return w;
    return nullptr;
}

bool TabviewLayoutWatch::Laying(int y)
{
    if (!m_GivenUp && m_Laid && !m_Laid(++m_Count, y))
        m_GivenUp = true;
    return !m_GivenUp;
}

// -------------------------------------------------------------------- control

TabviewText::TabviewText(wxWindow* parent)
    : wxRichTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxRE_MULTILINE)
{
    // Ahead of the control's own painting, which lays out what was invalidated.
    Bind(wxEVT_PAINT, &TabviewText::OnPaintFirst, this);
    // Ahead of the control's own sizing: what was due a layout while the control showed
    // nothing is due again once it shows text.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (m_PassedBy != wxRICHTEXT_NONE &&
            ShowsText(GetUnscaledSize(GetClientSize()), GetMargins().x, wxSize(GetCharWidth(), GetCharHeight()))) {
            GetBuffer().Invalidate(m_PassedBy);
            m_PassedBy = wxRICHTEXT_NONE;
        }
    });
}

bool ShowsText(wxSize client, int margin, wxSize glyph)
{
    return client.x - 2 * margin >= std::max(1, glyph.x) && client.y - 2 * margin >= std::max(1, glyph.y);
}

bool SizeNeedsLayout(bool dirty, int laidOutWidth, int width, int widest, int margin)
{
    if (dirty || laidOutWidth < 0)
        return true;
    if (width == laidOutWidth)
        return false;
    // Text that breaks no line at either width and whose lines all start at the left edge
    // stands the same at both.
    return widest < 0 || widest > std::min(width, laidOutWidth) - 2 * margin;
}

int TabviewText::Widest() const
{
    // A line of a centred, right-aligned or indented paragraph stands where the width puts it.
    for (auto node = GetBuffer().GetChildren().GetFirst(); node; node = node->GetNext()) {
        const wxRichTextAttr& a = node->GetData()->GetAttributes();
        if ((a.HasAlignment() && a.GetAlignment() != wxTEXT_ALIGNMENT_LEFT) ||
            (a.HasLeftIndent() && a.GetLeftIndent() != 0) || (a.HasRightIndent() && a.GetRightIndent() != 0))
            return -1;
    }
    // A character's room to spare: the widths of unmeasured lines are estimates.
    return m_Widest + GetCharWidth();
}

void TabviewText::DoLayoutBuffer(wxRichTextBuffer& buffer, wxDC& dc, wxRichTextDrawingContext& context,
                                 const wxRect& rect, const wxRect& parentRect, int flags)
{
    if (!ShowsText(GetUnscaledSize(GetClientSize()), GetMargins().x, wxSize(GetCharWidth(), GetCharHeight()))) {
        const wxRichTextRange due = buffer.GetInvalidRange();
        if (due == wxRICHTEXT_ALL || m_PassedBy == wxRICHTEXT_NONE)
            m_PassedBy = due;
        else if (due != wxRICHTEXT_NONE && m_PassedBy != wxRICHTEXT_ALL)
            m_PassedBy = wxRichTextRange(std::min(m_PassedBy.GetStart(), due.GetStart()),
                                         std::max(m_PassedBy.GetEnd(), due.GetEnd()));
        return;
    }
    // A layout of the visible part at another width leaves the rest at the old one; a whole
    // layout (all of the text due, or what was due at the width the rest has) leaves all of
    // it at one.
    const bool visibleOnly = (flags & wxRICHTEXT_LAYOUT_SPECIFIED_RECT) != 0;
    const bool whole = buffer.GetInvalidRange() == wxRICHTEXT_ALL || rect.width == m_LaidOutWidth;
    // The widest line is taken anew over a layout of all of the text; a part laid out again
    // can only widen it.
    if (!visibleOnly && buffer.GetInvalidRange() == wxRICHTEXT_ALL)
        m_Widest = 0;
    wxRichTextCtrl::DoLayoutBuffer(buffer, dc, context, rect, parentRect, flags);
    if (visibleOnly)
        m_LaidOutWidth = rect.width == m_LaidOutWidth ? m_LaidOutWidth : -1;
    else
        m_LaidOutWidth = whole ? rect.width : -1;
}

void TabviewText::OnPaper(bool on)
{
    if (on == m_OnPaper)
        return;
    m_OnPaper = on;
    StartPaperLayout();
    if (on) {
        // The printouts set the buffer's scale for their own context (a printer's, at its
        // resolution) and leave it so: after a print the window's paragraph spacing (and its
        // indents and margins, in millimetres) came back smaller, 17 pixels a row then 14.
        m_ScreenScale = GetBuffer().GetScale();
        // The window shows the text as it stood until the pages are done with: a picture of
        // it, painted whenever the window needs it (frozen, the window was a grey rectangle
        // wherever the print dialog or a box had stood, for the minutes a print took).
        m_Shown = Snapshot();
        return;
    }
    // The lines are the pages' now: all of them are laid out for the window again, at the
    // window's own scale.
    GetBuffer().SetScale(m_ScreenScale);
    m_LaidOutWidth = -1;
    GetBuffer().Invalidate(wxRICHTEXT_ALL);
    m_Shown = wxBitmap();
    if (GetBuffer().IsDirty())
        LayoutContent();
    Refresh();
}

bool TabviewText::LayoutContent(bool onlyVisibleRect)
{
    // The pages' layout stands until they are done with.
    if (m_OnPaper)
        return true;
    const int width = GetUnscaledSize(GetClientSize()).x;
    if (onlyVisibleRect && !GetBuffer().IsDirty() && m_LaidOutWidth >= 0) {
        const int widest = width == m_LaidOutWidth ? 0 : Widest();
        if (!SizeNeedsLayout(false, m_LaidOutWidth, width, widest, GetMargins().x)) {
            m_LaidOutWidth = width;
            // The sizing that asks for this one would also lay the whole text out a moment later.
            SetFullLayoutRequired(false);
            if (!IsFrozen())
                SetupScrollbars();
            return true;
        }
    }
    return wxRichTextCtrl::LayoutContent(onlyVisibleRect);
}

const TabviewText::Measures* TabviewText::MeasuresOf(int key) const
{
    if (key < 0 || static_cast<size_t>(key) >= m_Measures.size())
        return nullptr;
    return &m_Measures[static_cast<size_t>(key)];
}

namespace {

// What a measured paragraph shows of its style: the height of its lines, the room around
// them, and the width of a character.
void TakeMeasures(TabviewText::Measures& m, const TabviewParagraph& para)
{
    const wxRichTextLineVector& lines = para.GetLines();
    int height = 0;
    long widest = 0;
    int widestWidth = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        const wxRichTextLine* line = lines[k];
        height += line->GetSize().y;
        // The last line holds the paragraph's end, which takes no room.
        const long chars = line->GetRange().GetLength() - (k + 1 == lines.size() ? 1 : 0);
        if (chars > widest) {
            widest = chars;
            widestWidth = line->GetSize().x;
        }
        if (chars > 0)
            m.widest = std::max(m.widest, static_cast<double>(line->GetSize().x) / static_cast<double>(chars));
    }
    m.lineHeight = lines[0]->GetSize().y;
    m.descent = lines[0]->GetDescent();
    m.first = lines[0]->GetPosition();
    m.extra = std::max(0, para.GetCachedSize().y - height);
    // A short line tells the advance poorly; it serves until a longer one is measured.
    if (widest >= 8 || (m.advance <= 0.0 && widest > 0))
        m.advance = static_cast<double>(widestWidth) / static_cast<double>(widest);
}

std::tuple<int, int, int, int> PaperKey(int key, const wxRichTextAttr& attr)
{
    return {key, attr.HasParagraphSpacingBefore() ? attr.GetParagraphSpacingBefore() : 0,
            attr.HasParagraphSpacingAfter() ? attr.GetParagraphSpacingAfter() : 0,
            attr.HasLineSpacing() ? attr.GetLineSpacing() : 0};
}

} // namespace

void TabviewText::Measured(int key, const TabviewParagraph& para)
{
    if (key < 0 || static_cast<size_t>(key) >= m_Measures.size() || para.GetLines().empty())
        return;
    TakeMeasures(m_Measures[static_cast<size_t>(key)], para);
}

const TabviewText::Measures* TabviewText::PaperMeasuresOf(int key, const wxRichTextAttr& attr) const
{
    const auto found = m_PaperMeasures.find(PaperKey(key, attr));
    return found == m_PaperMeasures.end() ? nullptr : &found->second;
}

void TabviewText::MeasuredOnPaper(int key, const wxRichTextAttr& attr, const TabviewParagraph& para)
{
    if (para.GetLines().empty())
        return;
    // Only a paragraph in one line tells how high one line of its kind stands on its own.
    if (para.GetLines().size() != 1)
        return;
    TakeMeasures(m_PaperMeasures[PaperKey(key, attr)], para);
}

void TabviewText::View(int& top, int& height) const
{
    int ppuX = 0, ppuY = 0, startX = 0, startY = 0;
    GetScrollPixelsPerUnit(&ppuX, &ppuY);
    GetViewStart(&startX, &startY);
    const double scale = GetScale() > 0.0 ? GetScale() : 1.0;
    top = static_cast<int>(startY * ppuY / scale);
    height = static_cast<int>(GetClientSize().y / scale) + 1;
}

bool TabviewText::NearView(int y, int height) const
{
    // Half a screen above and below the visible part is measured too, so that scrolling by
    // lines meets measured text (a page's scroll measures its page as it is painted).
    int top = 0, screen = 0;
    View(top, screen);
    return y + height >= top - screen / 2 && y <= top + screen + screen / 2;
}

int TabviewText::StyleKey(const wxRichTextAttr& attr)
{
    const auto key = std::make_tuple(attr.HasFontFaceName() ? attr.GetFontFaceName() : wxString(),
                                     attr.HasFontPointSize() ? attr.GetFontSize() : 0,
                                     attr.HasFontWeight() ? static_cast<int>(attr.GetFontWeight()) : 0,
                                     attr.HasFontItalic() ? static_cast<int>(attr.GetFontStyle()) : 0);
    const auto found = m_Keys.find(key);
    if (found != m_Keys.end())
        return found->second;
    const int k = static_cast<int>(m_Measures.size());
    m_Measures.emplace_back();
    m_Keys.emplace(key, k);
    return k;
}

wxBitmap TabviewText::Snapshot()
{
    // The control drawn as it is now, by the desktop toolkit's own drawing of the widget.
    GtkWidget* widget = GetConnectWidget();
    const wxSize size = GetClientSize();
    if (widget == nullptr || size.x <= 0 || size.y <= 0 || !IsShownOnScreen())
        return wxBitmap();
    GtkAllocation at;
    gtk_widget_get_allocation(widget, &at);
    if (at.width <= 0 || at.height <= 0)
        return wxBitmap();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, at.width, at.height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, at.width, at.height);
    cairo_surface_destroy(surface);
    if (pixbuf == nullptr)
        return wxBitmap();
    wxBitmap shot(pixbuf);
    return shot;
}

void TabviewText::OnPaintFirst(wxPaintEvent& event)
{
    if (m_OnPaper) {
        // The lines are the pages' now: the window shows its picture of the text.
        wxPaintDC dc(this);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        if (m_Shown.IsOk())
            dc.DrawBitmap(m_Shown, 0, 0);
        ++m_PaperPaints;
        return;
    }
    event.Skip();
    if (IsFrozen())
        return;
    // Paragraphs laid out from their style's measures that are now in view are measured
    // before the control paints them.
    int top = 0, screen = 0;
    View(top, screen);
    const int bottom = top + screen;
    long from = -1, to = -1;
    for (auto node = GetBuffer().GetChildren().GetFirst(); node; node = node->GetNext()) {
        const wxRichTextObject* obj = node->GetData();
        const int y = obj->GetPosition().y;
        if (y > bottom)
            break;
        if (y + obj->GetCachedSize().y < top)
            continue;
        const auto* para = dynamic_cast<const TabviewParagraph*>(obj);
        if (para != nullptr && !para->Measured()) {
            if (from < 0)
                from = para->GetRange().GetStart();
            to = para->GetRange().GetEnd();
        }
    }
    if (from < 0)
        return;
    GetBuffer().Invalidate(wxRichTextRange(from, to));
    // The measured lines may stand higher or lower than their estimate: the whole view is
    // painted again once.
    CallAfter([this] { Refresh(false); });
}

// ------------------------------------------------------------------ style cursor

bool TabviewStyleCursor::At(long pos, wxRichTextAttr& attr)
{
    // Positions come in order; one that goes back starts the walk again.
    if (!m_Para || m_Para->GetData()->GetRange().GetStart() > pos)
        m_Para = m_Box.GetChildren().GetFirst();
    while (m_Para && m_Para->GetData()->GetRange().GetEnd() < pos)
        m_Para = m_Para->GetNext();
    if (!m_Para)
        return false;
    auto* para = wxDynamicCast(m_Para->GetData(), wxRichTextParagraph);
    if (para == nullptr || para->GetRange().GetStart() > pos || para->GetChildren().GetCount() == 0)
        return false;
    if (m_ChildOf != para || !m_Child || m_Child->GetData()->GetRange().GetStart() > pos) {
        m_Child = para->GetChildren().GetFirst();
        m_ChildOf = para;
    }
    while (m_Child && m_Child->GetData()->GetRange().GetEnd() < pos)
        m_Child = m_Child->GetNext();
    if (!m_Child || m_Child->GetData()->GetRange().GetStart() > pos)
        return false;
    if (m_Child->GetData() == m_StyleOf) {
        attr = m_Style;
        return true;
    }
    // As the buffer's own style query of a one-character range collects them: the
    // paragraph's attributes, then those of the text object.
    wxRichTextAttr style, clashPara, absentPara, clashChar, absentChar;
    wxRichTextAttr paraStyle = para->GetCombinedAttributes();
    paraStyle.SetFlags(paraStyle.GetFlags() & wxTEXT_ATTR_PARAGRAPH);
    m_Box.CollectStyle(style, paraStyle, clashPara, absentPara);
    wxRichTextAttr charStyle = para->GetCombinedAttributes(m_Child->GetData()->GetAttributes(), true);
    charStyle.SetFlags(charStyle.GetFlags() & wxTEXT_ATTR_CHARACTER);
    m_Box.CollectStyle(style, charStyle, clashChar, absentChar);
    attr = style;
    m_Style = style;
    m_StyleOf = m_Child->GetData();
    return true;
}

// -------------------------------------------------------------------- builder

TabviewTextBuilder::TabviewTextBuilder(TabviewText& ctrl) : m_Ctrl(ctrl), m_Buffer(ctrl.GetBuffer())
{
    m_Buffer.DeleteChildren();
    m_Buffer.GetChildren().Clear();
    NewParagraph();
}

void TabviewTextBuilder::NewParagraph()
{
    m_Para = new TabviewParagraph(&m_Buffer, m_Key);
    m_Buffer.AppendChild(m_Para);
    m_ParaVersion = ~0u;
    m_ParaHasText = false;
}

void TabviewTextBuilder::Piece(const wxString& text, const wxRichTextAttr& attr, unsigned version)
{
    if (version != m_Version) {
        m_Version = version;
        m_CharAttr = attr;
        m_CharAttr.SetFlags(attr.GetFlags() & wxTEXT_ATTR_CHARACTER);
        m_ParaAttr = attr;
        m_ParaAttr.SetFlags(attr.GetFlags() & wxTEXT_ATTR_PARAGRAPH);
        m_Key = m_Ctrl.StyleKey(attr);
    }
    size_t start = 0;
    for (;;) {
        const size_t lf = text.find('\n', start);
        const size_t end = lf == wxString::npos ? text.length() : lf;
        if (end > start || lf != wxString::npos) {
            // The paragraph takes the paragraph attributes of every piece in it.
            if (m_ParaVersion != m_Version && m_ParaAttr.GetFlags() != 0)
                m_Para->GetAttributes().Apply(m_ParaAttr);
            m_ParaVersion = m_Version;
        }
        if (end > start) {
            m_Para->AppendChild(new wxRichTextPlainText(text.substr(start, end - start), m_Para, &m_CharAttr));
            if (!m_ParaHasText)
                m_Para->SetStyleKey(m_Key);
            else if (m_Para->StyleKey() != m_Key)
                m_Para->SetMixed();
            m_ParaHasText = true;
        }
        if (lf == wxString::npos)
            return;
        if (m_Para->GetChildCount() == 0) {
            // An empty line stands as high as the font of its one (empty) piece.
            m_Para->AppendChild(new wxRichTextPlainText(wxEmptyString, m_Para, &m_CharAttr));
            m_Para->SetStyleKey(m_Key);
        }
        NewParagraph();
        start = lf + 1;
    }
}

void TabviewTextBuilder::Finish()
{
    if (m_Para->GetChildCount() == 0) {
        m_Para->AppendChild(new wxRichTextPlainText(wxEmptyString, m_Para, &m_CharAttr));
        m_Para->SetStyleKey(m_Key);
    }
    m_Buffer.UpdateRanges();
    m_Buffer.Invalidate(wxRICHTEXT_ALL);
}

void TabviewTextBuilder::Abandon()
{
    m_Buffer.DeleteChildren();
    m_Buffer.GetChildren().Clear();
    m_Buffer.AddParagraph(wxEmptyString);
    m_Buffer.UpdateRanges();
    m_Buffer.Invalidate(wxRICHTEXT_ALL);
}
