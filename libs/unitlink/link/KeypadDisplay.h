// The state and geometry of the keypads' character display, without windows.
//
// The display shows two text lines; the lift-unit keypad's display has a second mode, the
// bit chart: a 32-bit state word of the unit plotted over time as 32 columns under a header
// that names the word by a qualifier letter and shows the number of the bit under a
// movable cursor. The widget (ui/KeypadWidgets.h) draws from this state.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Where the chart lies in a display of W × H pixels (integer divisions toward zero).
struct CChartGeom
{
    int W = 0, H = 0;
    int G = 0;   // chart width, 8W/10
    int S = 0;   // column step, W/40
    int L = 0;   // dash length, W/80
    int M = 0;   // left margin, (W − G)/2
    int X0 = 0;  // left edge
    int XR = 0;  // right edge, X0 + G
    int B = 0;   // bottom row, H

    static CChartGeom Make(int width, int height);
    // First x of the dash of column n (1 to 32).
    int DashX(int n) const { return X0 + (n - 1) * S; }
    // Row of history entry i (0 newest): B − 13 − i.
    int HistoryRow(int i) const { return B - 13 - i; }
    // The column a press at (x, y) picks: 0 in the top third, else 1 to 32. A display
    // narrower than 40 pixels has no column step and picks nothing.
    int ColumnAt(int x, int y) const;
};

// A text of the keypad's own on its two lines of 16 characters (the device's lines): what
// fits line 1, cut at its last blank; the rest on line 2. A text without a blank to cut at is
// cut at 16.
std::array<std::wstring, 2> SplitTwoLines(const std::wstring& text);

class CDisplayState
{
public:
    static constexpr int s_History = 32;

    std::wstring m_Line1, m_Line2;
    bool m_Chart = false;
    std::array<std::int32_t, s_History> m_Bits{};  // entry 0 the newest
    char m_Qualifier = 0;
    int m_NumBit = 1;  // 1 to 32 name a column; any other value none

    // True when the picture changes (the widget repaints with erase).
    bool SetLine1(const std::wstring& text);
    bool SetLine2(const std::wstring& text);
    // Text to chart: the history is cleared and line 2 emptied (line 1 stays). True when
    // the mode changed.
    bool SetGrafic(bool chart);
    // Pushes a word: entries 0 to 27 move to 4 to 31, entries 0 to 3 take the word.
    void SetSost(std::int32_t word);
    // A new qualifier clears the history; true when it changed.
    bool SetKvalifat(char qualifier);
    void SetIncNumBit();
    void SetDecNumBit();
    // Digit entry: v = bit number × 10 + digit; v when at most 32, else the digit alone.
    void SetPosNumBit(int digit);
    // A press at (x, y) on a display of the geometry; true when the bit number changed.
    bool Click(const CChartGeom& g, int x, int y);

    // The chart header, "%c: %d".
    std::string Header() const;
    // Whether column n (1 to 32) of history entry i is set: bit n − 1 of the entry.
    bool Bit(int entry, int n) const { return ((static_cast<std::uint32_t>(m_Bits[entry]) >> (n - 1)) & 1u) != 0; }
};
