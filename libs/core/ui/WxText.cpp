#include "ui/WxText.h"

#include <cstdint>

#include "text/StringTable.h"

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
