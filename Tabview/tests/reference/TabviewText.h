// The rich-text control the viewer once showed its tables in (the tests hold its own table to it)
// and the building of a loaded table into it.
//
// A report of a year holds a few hundred thousand lines. The control measures every
// paragraph it lays out with the toolkit's text layout, a fraction of a millisecond each,
// and inserting text through its editing calls records an undo step per piece: a table of
// 100,000 records took minutes to open. Here a load builds the paragraphs straight into the
// buffer, and a paragraph far from the visible part of the text is laid out from the
// measures of its style (line height, character advance) taken from paragraphs of that style
// that were measured; the text near the visible part is always measured. When the user
// scrolls, the paragraphs that come into view are measured before they are painted.
#pragma once

#include <wx/richtext/richtextctrl.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

class TabviewText;

// Measures of the paragraphs of one style, as the last measured one showed them.
struct TabviewMeasures
{
    int lineHeight = 0;
    int descent = 0;
    int extra = 0;          // paragraph spacing beyond its lines
    double advance = 0.0;  // width of one character
    double widest = 0.0;   // width of one character, the most any measured line showed
    wxPoint first;         // where its first line stands in the paragraph
};

// A paragraph of a loaded table.
class TabviewParagraph : public wxRichTextParagraph
{
public:
    TabviewParagraph(wxRichTextObject* parent, int styleKey) : wxRichTextParagraph(parent), m_StyleKey(styleKey) {}
    // Copies of the text (the printouts', the undo steps', the clipboard's) keep the kind.
    wxRichTextObject* Clone() const override { return new TabviewParagraph(*this); }

    bool LayoutToBestSize(wxDC& dc, wxRichTextDrawingContext& context, wxRichTextBuffer* buffer,
                          const wxRichTextAttr& parentAttr, const wxRichTextAttr& attr,
                          const wxRect& availableParentSpace, const wxRect& availableContainerSpace,
                          int style) override;

    // Laid out by measuring its text (not from its style's measures).
    bool Measured() const { return m_Measured; }
    void SetStyleKey(int key) { m_StyleKey = key; }
    int StyleKey() const { return m_StyleKey; }
    // Its text is in more than one character style: its lines' height is not its first style's.
    void SetMixed() { m_Mixed = true; }

private:
    // From the measures of its style: false when there are none yet.
    bool Estimate(const TabviewText& text, const wxRect& space);
    // On paper, in one line from the measures of its style and paragraph spacing, where the
    // widest characters of the style put in that line still fit it: false when they might not.
    bool EstimateOnPaper(const TabviewText& text, const wxRichTextAttr& attr, const wxRect& space);
    // Its lines as `lines` lines of `m`, in `space`.
    void Lines(const TabviewMeasures& m, long lines, long perLine, const wxRect& space);
    // In one line that takes no room (a layout given up).
    void Nothing(const wxRect& space);

    int m_StyleKey;
    bool m_Mixed = false;
    bool m_Measured = false;
    int m_Natural = 0;  // its width unbroken, as its last layout showed it
};

class TabviewText : public wxRichTextCtrl
{
public:
    TabviewText(wxWindow* parent);

    using Measures = TabviewMeasures;
    const Measures* MeasuresOf(int key) const;
    void Measured(int key, const TabviewParagraph& para);
    // The same on paper, where they are taken anew for each layout of the pages (a printer's
    // context measures otherwise than the preview's) and per paragraph spacing as well.
    const Measures* PaperMeasuresOf(int key, const wxRichTextAttr& attr) const;
    void MeasuredOnPaper(int key, const wxRichTextAttr& attr, const TabviewParagraph& para);
    void StartPaperLayout() { m_PaperMeasures.clear(); }

    // Whether a paragraph at `y` of `height` (buffer units) is in or near the visible part.
    bool NearView(int y, int height) const;
    // A paragraph was laid out; `width` is its width unbroken.
    void Natural(int width) { m_Widest = std::max(m_Widest, width); }
    // The widest paragraph unbroken of those laid out for the window (0: none yet).
    int WidestLaidOut() const { return m_Widest; }

    // The key of a character style among those of this text's paragraphs.
    int StyleKey(const wxRichTextAttr& attr);

    // Every layout of the control passes here. A client area that cannot show a character
    // keeps the layout the text has: a window manager gives the frame such a size for a
    // moment while it maps it, and a year's table wrapped at nothing took gigabytes of lines
    // and seconds, to be laid out again at once.
    void DoLayoutBuffer(wxRichTextBuffer& buffer, wxDC& dc, wxRichTextDrawingContext& context, const wxRect& rect,
                        const wxRect& parentRect, int flags) override;
    // A new size of the width the text is laid out at, or of a width at which none of its
    // lines breaks and none stands by the width, changes none of its lines, only how much of
    // it is seen: the control's layout for the new size (and the whole layout it would do after
    // it) is left out. A window manager sizes the frame several times while it maps and
    // decorates it, and a year's table was laid out whole after each.
    bool LayoutContent(bool onlyVisibleRect = false) override;

    // While a preview or a print lays this text out on its pages (its own text, not a copy:
    // a copy of a year's table took as much memory again as the viewer held), the text is
    // measured whole as the paper shows it, the control neither lays it out nor draws it, and
    // when the pages are done with, it is laid out for the window again.
    void OnPaper(bool on);
    bool IsOnPaper() const { return m_OnPaper; }
    // How often the window was painted while its text was on paper (the tests read it).
    int PaperPaints() const { return m_PaperPaints; }

private:
    // The width of the widest line unbroken, with a character to spare; -1 when a line's place
    // depends on the width (a paragraph centred, right-aligned or indented).
    int Widest() const;
    // The visible part of the text, in buffer units.
    void View(int& top, int& height) const;
    void OnPaintFirst(wxPaintEvent& event);
    // The window as it shows the text now.
    wxBitmap Snapshot();

    std::vector<Measures> m_Measures;
    std::map<std::tuple<wxString, int, int, int>, int> m_Keys;
    std::map<std::tuple<int, int, int, int>, Measures> m_PaperMeasures;
    wxRichTextRange m_PassedBy = wxRICHTEXT_NONE;  // what was due a layout at a size that shows nothing
    int m_LaidOutWidth = -1;                         // the width the whole text is laid out at, if one
    int m_Widest = 0;                                // the widest paragraph unbroken, of those laid out
    bool m_OnPaper = false;
    wxBitmap m_Shown;  // the window as it showed the text, while the text is on paper
    int m_PaperPaints = 0;
    double m_ScreenScale = 1.0;  // the buffer's scale for the window, while the text is on paper
};

// Whether a client area of `client` pixels, less the text's `margin` on each side, holds one
// character of `glyph` (a character's width and a line's height) each way.
bool ShowsText(wxSize client, int margin, wxSize glyph);
// Whether a text laid out whole at `laidOutWidth` (-1: not whole at one width) needs a layout
// for a new size of `width`: `dirty` when a part of it is due a layout anyway, `widest` the width
// of its widest line unbroken (-1 when where a line stands depends on the width), `margin` the
// text's margin on each side.
bool SizeNeedsLayout(bool dirty, int laidOutWidth, int width, int widest, int margin);

// Told of each paragraph laid out in a buffer that is no control's own (a printout's copy of the
// text) while it lives: how far a layout of thousands of pages has come, and whether the user
// has given it up (the paragraphs left then take no room, and no time).
class TabviewLayoutWatch
{
public:
    // `laid` has the count of paragraphs laid out so far and the place of the last one (buffer
    // units); false gives the layout up.
    TabviewLayoutWatch(const wxRichTextBuffer* buffer, std::function<bool(long laid, int y)> laid);
    ~TabviewLayoutWatch();
    TabviewLayoutWatch(const TabviewLayoutWatch&) = delete;
    TabviewLayoutWatch& operator=(const TabviewLayoutWatch&) = delete;

    // The watch of `buffer`, if one.
    static TabviewLayoutWatch* Of(const wxRichTextBuffer* buffer);
    // A paragraph is to be laid out at `y`: false when the layout was given up.
    bool Laying(int y);
    bool GivenUp() const { return m_GivenUp; }

private:
    const wxRichTextBuffer* m_Buffer;
    std::function<bool(long, int)> m_Laid;
    TabviewLayoutWatch* m_Before;
    long m_Count = 0;
    bool m_GivenUp = false;
};

// The attributes of the characters of a buffer taken in order of position, each exactly as the
// control's style query of that one character gives them, without the query's walk over every
// paragraph for each character (a save asks for every character: a year's table would take
// hours).
class TabviewStyleCursor
{
public:
    explicit TabviewStyleCursor(wxRichTextParagraphLayoutBox& box) : m_Box(box) {}
    // False when the position is in no text object of a paragraph (the caller asks the
    // control then).
    bool At(long pos, wxRichTextAttr& attr);

private:
    wxRichTextParagraphLayoutBox& m_Box;
    wxRichTextObjectList::compatibility_iterator m_Para;
    wxRichTextObjectList::compatibility_iterator m_Child;
    const wxRichTextObject* m_ChildOf = nullptr;
    // Every character of one text object has the same attributes: those of the last one
    // asked for, and whose they are.
    const wxRichTextObject* m_StyleOf = nullptr;
    wxRichTextAttr m_Style;
};

// Builds a loaded text into the (empty) buffer of a control: text pieces with the attributes
// in force, as the .tbl reader hands them out; an LF ends a paragraph.
class TabviewTextBuilder
{
public:
    explicit TabviewTextBuilder(TabviewText& ctrl);
    // `version` changes whenever the attributes do.
    void Piece(const wxString& text, const wxRichTextAttr& attr, unsigned version);
    // The text is complete: ranges updated and the layout due.
    void Finish();
    // The load was given up: the buffer is left empty.
    void Abandon();

private:
    void NewParagraph();

    TabviewText& m_Ctrl;
    wxRichTextBuffer& m_Buffer;
    TabviewParagraph* m_Para = nullptr;
    bool m_ParaHasText = false;
    unsigned m_ParaVersion = ~0u;
    unsigned m_Version = ~0u;
    wxRichTextAttr m_CharAttr;
    wxRichTextAttr m_ParaAttr;
    int m_Key = 0;
};
