/*
 * Keeps the display's text, bit history and cursor, and turns presses into columns. The setters
 * that return a bool tell the caller whether to repaint. Click relies on ColumnAt, where 0 means
 * no column and leaves the cursor alone.
 */
#include "link/KeypadDisplay.h"

#include <cstdio>

CChartGeom CChartGeom::Make(int width, int height)
{
    CChartGeom g;
    g.W = width;
    g.H = height;
    g.G = 8 * width / 10;
    g.S = width / 40;
    g.L = width / 80;
    g.M = (width - g.G) / 2;
    g.X0 = g.M;
    g.XR = g.X0 + g.G;
    g.B = height;
    return g;
}

int CChartGeom::ColumnAt(int x, int y) const
{
    if (y <= H / 3 || S <= 0)
        return 0;
    // W/120 widens each column a little to the left: at W = 320 (X0 32, S 8), x = 38 gives (6 + 2)
    // / 8 = 1, so column 2, whose dash starts at 40.
    int n = (x - X0 + W / 120) / S;
    if (x - X0 + W / 120 < 0)
        n = 0;
    if (n < 0)
        n = 0;
    if (n > 31)
        n = 31;
    return n + 1;
}

bool CDisplayState::SetLine1(const std::wstring& text)
{
    m_Line1 = text;
    return true;
}

bool CDisplayState::SetLine2(const std::wstring& text)
{
    m_Line2 = text;
    return true;
}

bool CDisplayState::SetGrafic(bool chart)
{
    if (chart == m_Chart)
        return false;
    if (chart) {
        m_Bits.fill(0);
        m_Line2.clear();
    }
    m_Chart = chart;
    return true;
}

void CDisplayState::SetSost(std::int32_t word)
{
    // Runs from the oldest entry down, so each is copied before it is overwritten.
    for (int i = s_History - 1; i >= 4; --i)
        m_Bits[i] = m_Bits[i - 4];
    for (int i = 0; i < 4; ++i)
        m_Bits[i] = word;
}

bool CDisplayState::SetKvalifat(char qualifier)
{
    if (qualifier == m_Qualifier)
        return false;
    m_Qualifier = qualifier;
    m_Bits.fill(0);
    return true;
}

void CDisplayState::SetIncNumBit() { m_NumBit = m_NumBit >= 32 ? 1 : m_NumBit + 1; }

void CDisplayState::SetDecNumBit() { m_NumBit = m_NumBit <= 1 ? 32 : m_NumBit - 1; }

void CDisplayState::SetPosNumBit(int digit)
{
    // With 3 shown, digit 2 gives 32; digit 5 then makes 325, so 5 alone stays.
    const long v = static_cast<long>(m_NumBit) * 10 + digit;
    m_NumBit = v >= 0 && v <= 32 ? static_cast<int>(v) : digit;
}

bool CDisplayState::Click(const CChartGeom& g, int x, int y)
{
    const int n = g.ColumnAt(x, y);
    if (n == 0 || n == m_NumBit)
        return false;
    m_NumBit = n;
    return true;
}

std::string CDisplayState::Header() const
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c: %d", m_Qualifier, m_NumBit);
    return buf;
}

std::array<std::wstring, 2> SplitTwoLines(const std::wstring& text)
{
    constexpr std::size_t width = 16;
    if (text.size() <= width)
        return {text, std::wstring()};
    // The search includes index 16, so a full 16-character first line keeps its last word.
    std::size_t cut = text.rfind(L' ', width);
    if (cut == std::wstring::npos || cut == 0)
        return {text.substr(0, width), text.substr(width)};
    return {text.substr(0, cut), text.substr(cut + 1)};
}
