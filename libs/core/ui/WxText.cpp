#include "ui/WxText.h"

#include <cstdint>

#include "text/StringTable.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/dcclient.h>

namespace {

// The lines are measured on a device context rather than on a window: a box not shown yet
// has no toolkit widget to measure with (GTK then says so on the standard error and
// measures in no font at all), while a screen context in the box's font measures as the
// box will draw.
class CLines
{
public:
    CLines(const wxDC& dc, int width) : m_Dc(dc), m_Width(width) {}

    wxString Lines(const wxString& text)
    {
        const wxArrayString paragraphs = wxSplit(text, '\n', '\0');
        for (size_t p = 0; p < paragraphs.size(); ++p) {
            if (p > 0)
                m_Lines += '\n';
            Paragraph(paragraphs[p]);
        }
        return m_Lines;
    }

private:
    int Width(const wxString& s) const { return m_Dc.GetTextExtent(s).x; }

    // Between words: as many as fit, the blank at the break dropped.
    void Paragraph(wxString line)
    {
        if (m_Width <= 0) {
            Output(line);
            return;
        }
        for (bool more = false; !line.empty(); more = true) {
            if (more)
                m_Lines += '\n';
            wxArrayInt widths;
            m_Dc.GetPartialTextExtents(line, widths);
            const size_t fits = static_cast<size_t>(std::lower_bound(widths.begin(), widths.end(), m_Width) - widths.begin());
            if (fits >= line.length()) {
                Output(line);
                return;
            }
            size_t blank = fits;
            while (blank > 0 && line[blank] != ' ')
                --blank;
            if (blank == 0) {
                // One word wider than the line: Output breaks it.
                const size_t next = line.find(' ');
                Output(line.substr(0, next));
                if (next == wxString::npos)
                    return;
                line = line.substr(next + 1);
                continue;
            }
            Output(line.substr(0, blank));
            line = line.substr(blank + 1);
        }
    }

    // A line wider than the width is one word longer than a line (a path): it is broken
    // after its slashes, and where a piece is still too wide, between its characters.
    void Output(const wxString& line)
    {
        if (m_Width <= 0 || Width(line) <= m_Width) {
            m_Lines += line;
            return;
        }
        wxString piece;
        for (size_t i = 0; i < line.length(); ++i) {
            const wxString longer = piece + line[i];
            if (!piece.empty() && Width(longer) > m_Width) {
                // After the last slash when what follows it still fits on the next line.
                const int slash = piece.Find('/', true);
                size_t keep = piece.length();
                if (slash > 0 && Width(piece.Mid(static_cast<size_t>(slash) + 1) + line[i]) <= m_Width)
                    keep = static_cast<size_t>(slash) + 1;
                m_Lines += piece.Left(keep) + '\n';
                piece = piece.Mid(keep) + line[i];
                continue;
            }
            piece = longer;
        }
        m_Lines += piece;
    }

    const wxDC& m_Dc;
    int m_Width = 0;
    wxString m_Lines;
};

}  // namespace

wxString WrappedText(wxWindow* window, const wxString& text, int width)
{
    const wxClientDC dc(window);
    return CLines(dc, width).Lines(text);
}

wxString WrappedText(const wxDC& dc, const wxString& text, int width) { return CLines(dc, width).Lines(text); }

wxString _W_(unsigned short id) { return toWxString(_S_(id)); }

wxString toWxString(const DBString& text) { return wxString(text.data(), text.size()); }

DBString toDBString(const wxString& text)
{
    const std::wstring wide = text.ToStdWstring();
    return DBString(wide);
}

wxString IPtoWxString(int address)
{
    const auto a = static_cast<std::uint32_t>(address);
    return wxString::Format("%d.%d.%d.%d", static_cast<int>(a & 0xFF), static_cast<int>((a >> 8) & 0xFF),
                            static_cast<int>((a >> 16) & 0xFF), static_cast<int>(a >> 24));
}
