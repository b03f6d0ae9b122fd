// The styles of a table held as its lines: the character attributes in runs over positions,
// the paragraph attributes in runs over lines, each run naming one attribute set of a small
// table of the sets in use.
//
// A report is in a handful of styles, a year's table in one: its runs cost a few bytes each,
// however many lines it has. A position's attributes are those the rich-text control gives for
// the character there, so that the style commands, the save and the printouts read the same
// styles whichever of the two holds the table.
#pragma once

#include <wx/dc.h>
#include <wx/richtext/richtextbuffer.h>

#include <functional>
#include <vector>

#include "TabviewLines.h"

// A key for every place (a position, a line) from 0 on, as runs: each run holds from its start
// to the next run's.
class TabviewRuns
{
public:
    explicit TabviewRuns(int key = 0) { Clear(key); }
    // Every place has `key`.
    void Clear(int key) { m_Runs.assign(1, {0, key}); }
    // The places from `from` to the end have `key`.
    void From(long from, int key) { Change(from, -1, [key](int) { return key; }); }
    // The places from `from` to `to` (not included; -1: to the end) take `change` of their keys.
    void Change(long from, long to, const std::function<int(int)>& change);
    int At(long place) const;
    // Where the run that holds `place` ends (the next run's start; past every place for the last).
    long End(long place) const;
    // The places from `from` to `to` (not included) taken out and `length` places of `key` put
    // in their stead: the places after them move by as many.
    void Replace(long from, long to, long length, int key);
    // The runs' parts in `from` to `to` (not included), in order: `each(start, end, key)`.
    void Each(long from, long to, const std::function<void(long, long, int)>& each) const;
    size_t Count() const { return m_Runs.size(); }
    size_t Held() const { return m_Runs.capacity() * sizeof(Run); }

private:
    struct Run
    {
        long start;
        int key;
    };
    // The index of the run that starts at `place`, split there from the one that holds it.
    size_t Split(long place);
    // Neighbours of one key among the runs `lo` to `hi` (not included) made one run.
    void Merge(size_t lo, size_t hi);

    std::vector<Run> m_Runs;
};

// The character and paragraph attributes of a stretch of a table as they are held (not as `At`
// gives them, with the basic style beneath), to be put back where they were or on a copy of
// the stretch's text.
struct TabviewStretch
{
    long length = 0;  // its characters
    // Each run's start (from the stretch's) and attributes.
    std::vector<std::pair<long, wxRichTextAttr>> chars;
    long lines = 0;  // the lines it touches
    // Each run's first line (from the stretch's first) and attributes.
    std::vector<std::pair<long, wxRichTextAttr>> paras;
};

struct TabviewLinePlace;

class TabviewLinesStyles
{
public:
    // The styles of `lines`, which outlives them.
    explicit TabviewLinesStyles(const TabviewLines& lines);

    // The style beneath every paragraph, as a buffer's basic style is.
    void SetBasic(const wxRichTextAttr& basic) { m_Basic = basic; }
    const wxRichTextAttr& Basic() const { return m_Basic; }
    // Nothing styled: the text is to be loaded anew.
    void Clear();

    // A piece of text the .tbl reader handed out, in its attributes (`version` changes whenever
    // they do), just appended to the lines from position `at`. As the control's loaded text
    // has them: the characters take the character attributes, each line the paragraph
    // attributes of every piece in it.
    void Loaded(long at, const wxString& text, const wxRichTextAttr& attr, unsigned version);

    // `style` set on `from` to `to` (not included) as the control sets it on a range: its
    // character attributes on those characters, its paragraph attributes on every line the
    // range touches. False when every character and line had those attributes already.
    bool Apply(long from, long to, const wxRichTextAttr& style);

    // The characters from `from` to `to` (not included) of the lines are to be replaced by `text`:
    // called before the lines change. As the control has it, the new characters take the
    // character attributes of the one before them (of the first, at the text's start) with
    // `typed` applied when given (the style the user chose for what is typed next); a line the
    // edit joins to the one it starts in takes that line's paragraph attributes, and so does
    // each line the new text starts.
    void Replacing(long from, long to, const wxString& text, const wxRichTextAttr* typed = nullptr);

    // The attributes of the character at `pos`, exactly as the control's style query of that one
    // character gives them.
    void At(long pos, wxRichTextAttr& attr) const;
    // The end of the stretch from `pos` on whose characters have the attributes `At` gives the
    // one at `pos` (one character at least): a save asks for each character's in turn.
    long SameUntil(long pos) const;
    // The characters from `from` to `to` (not included) in runs of one style, in order:
    // `each(start, end, attr)` with their attributes as `At` gives them.
    void Runs(long from, long to, const std::function<void(long, long, const wxRichTextAttr&)>& each) const;
    // Whether every character from `from` to `to` (not included) has the character
    // attributes of `style` (a selection all bold, for the bold command to take it off).
    bool AllHave(long from, long to, const wxRichTextAttr& style) const;
    // How line `line` is aligned: its paragraph's alignment, else the basic style's, else left.
    wxTextAttrAlignment AlignmentOf(long line) const;
    // The font of the face and size most of the text is in, each weighed by its characters
    // that are no blank: a title in a face of its own leaves the rows theirs, and so do the
    // blanks a save leaves plain. A pass over the runs; the text is read only where they are in
    // more than one face and size, and only until the rest could not change the answer. The
    // basic style's font for a text of no characters; invalid when no font is set at all.
    wxFont MostFont() const;

    // The attributes of `from` to `to` (not included), and of every line the stretch touches.
    TabviewStretch Keep(long from, long to) const;
    // `kept` put back from `from` on: its characters' attributes on the characters from there,
    // and with `paras` its lines' on the lines from that of `from`.
    void PutBack(long from, const TabviewStretch& kept, bool paras);

    size_t Held() const;

private:
    // The key of `attr` among the sets in use.
    int Key(const wxRichTextAttr& attr);
    // `base` with `style` applied, as the control applies a style to a text object or paragraph.
    static wxRichTextAttr Applied(const wxRichTextAttr& base, const wxRichTextAttr& style);

    const TabviewLines& m_Lines;
    wxRichTextAttr m_Basic;
    std::vector<wxRichTextAttr> m_Sets;  // key 0: nothing set
    TabviewRuns m_Chars;                 // over positions
    TabviewRuns m_Paras;                 // over lines

    // The load's attributes, as they were last handed out.
    unsigned m_Version = ~0u;
    int m_CharKey = 0;
    wxRichTextAttr m_ParaAttr;
    long m_ParaLine = -1;        // the line whose paragraph took the load's attributes last
    unsigned m_ParaVersion = ~0u;  // and the version it took
};

// Draws columns `from` to `to` of line `line` of `lines` (its text `row`) on `dc`, column `from`
// at `x`, the line's top at `y`, each column where `place` puts it: in `font` and `colour`, or
// with `styles` each run in its face, size, weight, slant, lines and colour (`colour` still
// where it is `forced`: a selection).
void TabviewDrawColumns(wxDC& dc, const TabviewLinesStyles* styles, const TabviewLines& lines, long line,
                        const wxString& row, long from, long to, const wxFont& font, const wxColour& colour,
                        bool forced, const TabviewLinePlace& place, double x, int y);

// The characters from `from` to `to` (not included) of `lines` replaced by `text`, and their
// styles with them (see `Replacing`).
void TabviewReplace(TabviewLines& lines, TabviewLinesStyles& styles, long from, long to, const wxString& text,
                    const wxRichTextAttr* typed = nullptr);

// Builds a loaded text into (empty) lines and their styles: text pieces with the attributes in
// force, as the .tbl reader hands them out.
class TabviewLinesBuilder
{
public:
    TabviewLinesBuilder(TabviewLines& lines, TabviewLinesStyles& styles) : m_Lines(lines), m_Styles(styles) {}
    // `version` changes whenever the attributes do.
    void Piece(const wxString& text, const wxRichTextAttr& attr, unsigned version);

private:
    TabviewLines& m_Lines;
    TabviewLinesStyles& m_Styles;
};
