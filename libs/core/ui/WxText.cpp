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
        Wrap(window, text, width);
        return m_Lines;
    }

protected:
    void OnOutputLine(const wxString& line) override { m_Lines += line; }
    void OnNewLine() override { m_Lines += '\n'; }

private:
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
