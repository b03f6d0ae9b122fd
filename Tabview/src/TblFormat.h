// The .tbl document format: UTF-8 text with inline records.
//
// "{{" f1;...;fk "}}" is a style code (fields: face, size, flags, colour,
// list style, alignment, sub-indent, right indent, left indent, line
// spacing), "{{*" f1;...;f7 "}}" a header record of page values. Lines that
// begin with ">" are literal. The reader and writer here work on plain
// texts and attribute sets, so they can be checked without a window.
#pragma once

#include <wx/richtext/richtextbuffer.h>
#include <wx/string.h>

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "TabviewLines.h"

class TabviewLinesStyles;

// The page values a header record carries (owned by the application).
struct TblPageValues
{
    int* landscape;
    int* hdrSize;  // two values
};

// Position of the first character of `text` that is in `set`; -1 when there
// is none or the set is empty.
int TblFindOneOf(const wxString& text, const wxString& set);

// `bytes` decoded as UTF-8, each byte that starts no character as U+FFFD (the
// rest kept); `damaged`, if given, set when there was one.
wxString TblDecode(std::string_view bytes, bool* damaged = nullptr);

// One line of a .tbl file: bytes up to LF, decoded as TblDecode does, with an
// LF appended when the read ended cleanly. False when nothing more can be read.
bool TblReadStr(std::istream& in, wxString& line, bool* damaged = nullptr);
void TblWriteStr(std::ostream& out, const wxString& text);

// Reads lines and hands out text pieces with the attributes in force.
class TblReader
{
public:
    using Sink = std::function<void(const wxString& text, const wxRichTextAttr& attr)>;

    TblReader(TblPageValues values, Sink sink) : m_Values(values), m_Sink(std::move(sink)) {}
    void Line(const wxString& line);
    // Changes whenever a style code changes the attributes handed out.
    unsigned Version() const { return m_Version; }

private:
    void StyleField(int field, const wxString& text);
    void HeaderField(int field, const wxString& text);
    void Piece(const wxString& text);

    TblPageValues m_Values;
    Sink m_Sink;
    wxRichTextAttr m_Attr;
    unsigned m_Version = 0;
};

// Writes a text with its attributes as .tbl lines.
class TblWriter
{
public:
    // The effective attributes of the character at a position.
    using AttrAt = std::function<void(long pos, wxRichTextAttr& attr)>;

    // How far a write has come, (characters written, characters in all): false stops it.
    using Progress = std::function<bool(long done, long total)>;

    TblWriter(int landscape, const int* hdrSize) : m_Landscape(landscape), m_HdrSize(hdrSize) {}
    // False when the progress stopped it: what was written is not the whole text.
    bool Write(std::ostream& out, const wxString& text, const AttrAt& attrAt, const Progress& progress = {});
    // The same for a table held as its lines, line by line (never the whole text at four bytes a
    // character).
    bool Write(std::ostream& out, const TabviewLines& lines, const AttrAt& attrAt, const Progress& progress = {});

private:
    // The characters of `text` from `from` to `to`, at positions from `pos` on, written after
    // those before them.
    void Piece(std::ostream& out, const wxString& text, size_t from, size_t to, long pos, const AttrAt& attrAt);
    // What is left of the last line.
    void End(std::ostream& out);

    // How many characters are written between two calls of the progress.
    static constexpr long kStep = 65536;

    // What the writer remembers from one character to the next.
    struct State
    {
        enum class Marker { none, field, hash, at };
        wxRichTextAttr remembered, current;
        int remFlags = 0, curFlags = 0;
        bool headerPending = true, lineStart = true, literal = false;
        Marker marker = Marker::none;
        wxString buf;
    };

    int m_Landscape;
    const int* m_HdrSize;
    State m_State;
};

// The lines of `in` read through a reader of `values`, each piece it hands out given to `piece`
// with the version of its attributes; `progress` (if any) is told (bytes read, bytes in all)
// every 4,096 lines, and false from it cancels the read. False when it was cancelled.
// `damaged`, if given, is set when a line held bytes that are not UTF-8.
bool TblReadPieces(std::istream& in, TblPageValues values,
                   const std::function<void(const wxString& text, const wxRichTextAttr& attr, unsigned version)>& piece,
                   const std::function<bool(long long done, long long total)>& progress = {},
                   bool* damaged = nullptr);

// A table read from `in` into `lines` and their `styles` as the viewer loads a document, the
// page values of its header record into `values`, `progress` as above. False when it was
// cancelled: both are left empty, so that no part of a table passes for all of it.
// `damaged` as above.
bool TblReadLines(std::istream& in, TblPageValues values, TabviewLines& lines, TabviewLinesStyles& styles,
                  const std::function<bool(long long done, long long total)>& progress = {},
                  bool* damaged = nullptr);
// A table held as its lines written to `out` as the viewer saves a document, each character in
// its style; false when `progress` stopped it (what was written is not the whole table).
bool TblWriteLines(std::ostream& out, int landscape, const int* hdrSize, const TabviewLines& lines,
                   const TabviewLinesStyles& styles, const TblWriter::Progress& progress = {});
