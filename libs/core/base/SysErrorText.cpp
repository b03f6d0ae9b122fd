#include "base/SysErrorText.h"

#include "base/Utils.h"
#include "text/StringTable.h"

DBString CnvErrShown(const wchar_t* text, int code)
{
    DBString out(text ? text : L"");
    if (code == 0)
        return out;
    out.AppendFormat(L": %d - ", code);
    out += DBString(SysErrorText(code, g_StringENU));
    return out;
}

DBString SendRefusedShown(const in6_addr& to, int port, int code)
{
    DBString out;
    out.Format(_S_(43951).c_str(), DBString(IPv6ToUserStr(to)).c_str(), static_cast<unsigned>(port),
               DBString(SysErrorText(code, g_StringENU)).c_str());
    return out;
}
