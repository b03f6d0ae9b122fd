#include "base/SysErrorText.h"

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
