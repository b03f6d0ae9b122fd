/*
 * Turns messages and Disp packets into log lines. Text goes to the base log first and then, on
 * request, to a message box; a packet becomes one line that is written directly.
 */
#include "QuillonLogs.h"

#include "QuillonUtil.h"

#include "base/DBTime.h"
#include "disp/PackDisp.h"


std::string PathLogs()
{
    return (GetTAVRHomePath() / "logs" / "Quillon").generic_string() + "/";
}

QuillonLog::QuillonLog(int minutes, const char* sub, long icon) : CBaseLog(1000, minutes), m_Sub(sub), m_Icon(icon)
{
    m_KeepFiles = 3;
}

QuillonLog::~QuillonLog()
{
    // Closed here because m_Sub and this class's Dir are gone once the base destructor runs.
    Close();
}

DBString QuillonLog::Dir()
{
    return DBString(PathLogs() + m_Sub);
}

bool QuillonLog::Put(const DBString& text, bool show)
{
    CBaseLog::Put(text.c_str());
    if (!show)
        return true;
    // The program's own box, over the topmost modal window, posted from a worker.
    m_Boxes.Show(wxString(text.c_str()), m_Icon, "Quillon");
    return true;
}

std::string QuillonLog::PacketLine(TypeRecord kind, const in6_addr& address, int port, const CPackDisp& packet)
{
    std::string line = kind == recSent ? ">" : " ";
    line += CBaseLog::ToStr(address, port);
    line += DBTime::CurDateTime().DatTimForLog();
    line += kind == recReceived ? "<" : " ";
    // The two texts differ when the dump withholds something; the line then carries the dump, so
    // the raw bytes stay out of the log.
    const DBString safe = packet.DumpString(L"");
    if (safe != packet.ToString(L""))
        return line + safe.ToStr();
    int n = packet.Len() + 2;
    if (n > CPackDisp::ImageSize)
        n = CPackDisp::ImageSize;
    return line + CBaseLog::StrMes(packet.Data(), n);
}

bool QuillonLog::Put(TypeRecord kind, const in6_addr& address, int port, const CPackDisp& packet)
{
    PutDirect(PacketLine(kind, address, port, packet));
    return true;
}

bool ErrorLogger::PutErr(const wchar_t* text, int code, bool show)
{
    const DBString full = CnvErr(text, code);
    // An empty text counts as success: nothing is written and no box appears.
    if (full.empty())
        return true;
    return QuillonLog::Put(full, show);
}
