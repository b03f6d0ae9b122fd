// Blanks (form templates) of the form generator.
//
// A blank has up to three page files (name.1 first page, name.2 every further
// page, name.3 the end). Text lines are copied to the output with field places
// filled in; command lines (">...") declare labels, jumps, repeat blocks and
// macro symbols. Text lines are not kept in memory: each one is re-read from
// the open page file by its byte position when it is built.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Field.h"
#include "Tbl.h"

// Longest blank line in characters, including its LF.
constexpr int BlankLineMax = 4095;

// The clock of "@D" and "@T"; tests replace it.
extern std::function<std::time_t()> g_BlankgenClock;
// The local time now, formatted with strftime (at most 80 bytes), one
// character per byte.
std::wstring GetCurrentTimeString(const char* format);

class Line
{
public:
    enum typKind : int32_t { kindText = 0, kindLabel = 1, kindJump = 2, kindRepeat = 3, kindMacro = 4 };
    enum typAlign : int { alignLeft = 0, alignCentre = 1, alignRight = 2 };

    int32_t kind = kindText;
    int64_t link = 0;
    uint16_t blockLines = 0;
    int16_t repeats = 0;
    int64_t fieldNum = 0;
    int32_t table = 0;      // 1 record field table, 0 header field table
    int32_t condition = 0;  // 0 none, 1 jump when empty, 2 jump when something is left
    int32_t guard = 0;
    int64_t remSum = 0;
    int64_t position = 0;

    // The output text of this text line.
    std::wstring ConvStr() const;

    static const wchar_t Rasdel[];
    static bool IsRasdel(wchar_t c);
    static void PutPol(wchar_t* line, typAlign align, int start, int end, FieldTab* table, bool cut);
    static void DelTab(const wchar_t* src, wchar_t* dst);
    // Builds a text line given as text (tabs not yet expanded).
    static std::wstring Build(const wchar_t* src);
};

class Blank
{
public:
    Blank(const wchar_t* name, OutputFile& out);
    ~Blank();

    int Load(int n);
    Line* Next(int end);
    void ClrCount();
    static bool FileExist(const std::wstring& dir, const std::wstring& name);

    int Count() const { return m_Count; }
    int Page() const { return m_Page; }
    const Line& At(int i) const { return m_Lines[i]; }

    // The open page file; lines are re-read from it when they are built.
    static InputFile m_File;
    // The widening of the loaded page's number columns, (column, characters), rightmost
    // first: where a record field that holds whole numbers only (Tbl::NumberWidth) has a
    // place narrower than its widest number, the place takes that many blanks more before
    // its last column, and the table's other lines (rules, headings, rows) as many of their
    // own characters at that column (a blank or a rule's character; a heading's word that
    // stands there is widened after it), so that the column stays straight. A record number
    // from 100,000 on went on over two lines of a five-character column.
    static std::vector<std::pair<int, int>> m_Widen;
    // Widens a built line's columns by m_Widen; `w` holds BlankLineMax characters.
    static void Widen(wchar_t* w);

private:
    void Error(int n, const std::wstring& arg);
    bool ParseLine(int i, const wchar_t* text);
    // The number columns of a text line that are narrower than their widest number.
    static void NumberColumns(const wchar_t* text, std::vector<std::pair<int, int>>& widen);
    void Declare(const wchar_t* text);

    std::wstring m_Name;
    OutputFile& m_Out;
    int m_Page = 0;
    int m_Cursor = -1;
    int m_Count = 0;
    std::unique_ptr<Line[]> m_Lines;
};
