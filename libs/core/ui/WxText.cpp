#include "ui/WxText.h"

#include <cstdint>

#include "text/StringTable.h"

#include <wx/textwrapper.h>

namespace {

class CLines : public wxTextWrapper
{
public:
    wxString Lines(wxWindow* window, const wxString& text, int width)
    {
        m_Window = window;
        m_Width = width;
        Wrap(window, text, width);
        return m_Lines;
    }

protected:
    // A line wider than the width is one word longer than a line (a path): it is broken
    // after its slashes, and where a piece is still too wide, between its characters.
    void OnOutputLine(const wxString& line) override
    {
        if (m_Width <= 0 || m_Window->GetTextExtent(line).x <= m_Width) {
            m_Lines += line;
            return;
        }
        wxString piece;
        for (size_t i = 0; i < line.length(); ++i) {
            const wxString longer = piece + line[i];
            if (!piece.empty() && m_Window->GetTextExtent(longer).x > m_Width) {
                // After the last slash when what follows it still fits on the next line.
                const int slash = piece.Find('/', true);
                size_t keep = piece.length();
                if (slash > 0 && m_Window->GetTextExtent(piece.Mid(static_cast<size_t>(slash) + 1) + line[i]).x <= m_Width)
                    keep = static_cast<size_t>(slash) + 1;
                m_Lines += piece.Left(keep) + '\n';
                piece = piece.Mid(keep) + line[i];
                continue;
            }
            piece = longer;
        }
        m_Lines += piece;
    }
    void OnNewLine() override { m_Lines += '\n'; }

private:
    wxWindow* m_Window = nullptr;
    int m_Width = 0;
    wxString m_Lines;
};

}  // namespace

wxString WrappedText(wxWindow* window, const wxString& text, int width) { return CLines().Lines(window, text, width); }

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
